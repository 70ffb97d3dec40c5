/* The 49 descriptors, their cast lists and the registry that links them. The initial
 * tables are constant data; linking (once per process) chooses for each descriptor
 * either this module's or one with the same mangled name from another registry, and
 * builds the cast lists. Move-to-front of a cast entry is the only later change, and it
 * happens under a lock because workers convert pointers on their own threads. */
#include "types.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "native.hpp"

namespace Quorvex::Binding {
namespace {

// Gives a descriptor its two names and leaves the other fields empty. The null cast field is the
// end of list that addCast builds on, and the null clientdata lets attachClassRecord tell that no
// class record is set yet.
#define QVX_TYPE(mangled, readable) \
	TypeInfo { mangled, readable, nullptr, nullptr, nullptr, 0 }

// The position of an entry is its TypeId, since typeOf and chooseDescriptors index this table with
// it, so the enum and the table must change together. The order must also be that of the mangled
// names, because findMangled searches the resulting array by halving. In the second string '|'
// separates the readable spellings that readableMatches accepts.
TypeInfo initialTypes[TypeCount] = {
	QVX_TYPE("_p_CollectionConfig", "p_CollectionConfig|CollectionConfig *"),
	QVX_TYPE("_p_CollectionT_ValueMetaDataKey_ValueMetaData_t",
		"Collection< ValueMetaDataKey,ValueMetaData > *|p_CollectionT_ValueMetaDataKey_ValueMetaData_t"),
	QVX_TYPE("_p_CollectionT_byte_ComponentMetaData_t",
		"Collection< byte,ComponentMetaData > *|p_CollectionT_byte_ComponentMetaData_t"),
	QVX_TYPE("_p_CollectionT_std__string_PropertyMetaData_t",
		"Collection< std::string,PropertyMetaData > *|p_CollectionT_std__string_PropertyMetaData_t"),
	QVX_TYPE("_p_CollectionT_uint32_t_ProfileMetaData_t",
		"Collection< uint32_t,ProfileMetaData > *|Collection< unsigned int,ProfileMetaData > *|"
		"p_CollectionT_uint32_t_ProfileMetaData_t"),
	QVX_TYPE("_p_ComponentMetaData", "p_ComponentMetaData|ComponentMetaData *"),
	QVX_TYPE("_p_ConfigBase", "p_ConfigBase|ConfigBase *"),
	QVX_TYPE("_p_ConfigDeviceDetection", "p_ConfigDeviceDetection|ConfigDeviceDetection *"),
	QVX_TYPE("_p_ConfigHash", "ConfigHash *|p_ConfigHash"),
	QVX_TYPE("_p_Date", "p_Date|Date *"),
	QVX_TYPE("_p_EngineBase", "p_EngineBase|EngineBase *"),
	QVX_TYPE("_p_EngineDeviceDetection", "EngineDeviceDetection *|p_EngineDeviceDetection"),
	QVX_TYPE("_p_EngineHash", "EngineHash *|p_EngineHash"),
	QVX_TYPE("_p_EvidenceBase", "p_EvidenceBase|EvidenceBase *"),
	QVX_TYPE("_p_EvidenceDeviceDetection", "EvidenceDeviceDetection *|p_EvidenceDeviceDetection"),
	QVX_TYPE("_p_MetaData", "p_MetaData|MetaData *"),
	QVX_TYPE("_p_ProfileMetaData", "p_ProfileMetaData|ProfileMetaData *"),
	QVX_TYPE("_p_PropertyMetaData", "p_PropertyMetaData|PropertyMetaData *"),
	QVX_TYPE("_p_RequiredPropertiesConfig", "p_RequiredPropertiesConfig|RequiredPropertiesConfig *"),
	QVX_TYPE("_p_ResultsBase", "ResultsBase *|p_ResultsBase"),
	QVX_TYPE("_p_ResultsDeviceDetection", "p_ResultsDeviceDetection|ResultsDeviceDetection *"),
	QVX_TYPE("_p_ResultsHash", "ResultsHash *|p_ResultsHash"),
	QVX_TYPE("_p_ResultsHashSerializer", "ResultsHashSerializer *|p_ResultsHashSerializer"),
	QVX_TYPE("_p_Transform", "p_Transform|Transform *"),
	QVX_TYPE("_p_ValueMetaData", "ValueMetaData *|p_ValueMetaData"),
	QVX_TYPE("_p_ValueMetaDataKey", "ValueMetaDataKey *|p_ValueMetaDataKey"),
	QVX_TYPE("_p_ValueT_bool_t", "p_ValueT_bool_t|Value< bool > *"),
	QVX_TYPE("_p_ValueT_double_t", "Value< double > *|p_ValueT_double_t"),
	QVX_TYPE("_p_ValueT_int_t", "p_ValueT_int_t|Value< int > *"),
	QVX_TYPE("_p_ValueT_std__string_t", "Value< std::string > *|p_ValueT_std__string_t"),
	QVX_TYPE("_p_ValueT_std__vectorT_std__string_t_t",
		"Value< std::vector< std::string > > *|p_ValueT_std__vectorT_std__string_t_t"),
	QVX_TYPE("_p_byte", "byte *"),
	QVX_TYPE("_p_char", "char *"),
	QVX_TYPE("_p_difference_type", "difference_type *"),
	QVX_TYPE("_p_int", "int32_t *|int_fast16_t *|int_fast32_t *|int_least32_t *|intptr_t *|int *"),
	QVX_TYPE("_p_key_type", "key_type *"),
	QVX_TYPE("_p_long_long", "int64_t *|int_fast64_t *|int_least64_t *|intmax_t *|long long *"),
	QVX_TYPE("_p_mapped_type", "mapped_type *"),
	QVX_TYPE("_p_short", "int16_t *|int_least16_t *|short *"),
	QVX_TYPE("_p_signed_char", "int8_t *|int_fast8_t *|int_least8_t *|signed char *"),
	QVX_TYPE("_p_size_type", "size_type *"),
	QVX_TYPE("_p_std__mapT_std__string_std__string_t",
		"std::map< std::string,std::string > *|std::map< std::string,std::string,std::less< std::string > > *|"
		"p_std__mapT_std__string_std__string_t"),
	QVX_TYPE("_p_std__vectorT_std__string_t", "p_std__vectorT_std__string_t|std::vector< std::string > *"),
	QVX_TYPE("_p_std__vectorT_uint8_t_t",
		"std::vector< uint8_t > *|std::vector< unsigned char > *|p_std__vectorT_uint8_t_t"),
	QVX_TYPE("_p_unsigned_char", "uint8_t *|uint_fast8_t *|uint_least8_t *|unsigned char *"),
	QVX_TYPE("_p_unsigned_int",
		"uint32_t *|uint_fast16_t *|uint_fast32_t *|uint_least32_t *|uintptr_t *|unsigned int *"),
	QVX_TYPE("_p_unsigned_long_long",
		"uint64_t *|uint_fast64_t *|uint_least64_t *|uintmax_t *|unsigned long long *"),
	QVX_TYPE("_p_unsigned_short", "uint16_t *|uint_least16_t *|unsigned short *"),
	QVX_TYPE("_p_value_type", "value_type *"),
};
#undef QVX_TYPE

// The compiler checks the order on this list of names, because initialTypes is writable data that
// a constant expression cannot read. A descriptor added to the table therefore has to be added
// here at the same position. The order is by character code, so capitals come before small
// letters: "_p_Transform" stands before "_p_byte".
constexpr bool sortedByName() {
	const char *names[] = {"_p_CollectionConfig", "_p_CollectionT_ValueMetaDataKey_ValueMetaData_t",
		"_p_CollectionT_byte_ComponentMetaData_t", "_p_CollectionT_std__string_PropertyMetaData_t",
		"_p_CollectionT_uint32_t_ProfileMetaData_t", "_p_ComponentMetaData", "_p_ConfigBase",
		"_p_ConfigDeviceDetection", "_p_ConfigHash", "_p_Date", "_p_EngineBase",
		"_p_EngineDeviceDetection", "_p_EngineHash", "_p_EvidenceBase", "_p_EvidenceDeviceDetection",
		"_p_MetaData", "_p_ProfileMetaData", "_p_PropertyMetaData", "_p_RequiredPropertiesConfig",
		"_p_ResultsBase", "_p_ResultsDeviceDetection", "_p_ResultsHash", "_p_ResultsHashSerializer",
		"_p_Transform", "_p_ValueMetaData", "_p_ValueMetaDataKey", "_p_ValueT_bool_t",
		"_p_ValueT_double_t", "_p_ValueT_int_t", "_p_ValueT_std__string_t",
		"_p_ValueT_std__vectorT_std__string_t_t", "_p_byte", "_p_char", "_p_difference_type", "_p_int",
		"_p_key_type", "_p_long_long", "_p_mapped_type", "_p_short", "_p_signed_char", "_p_size_type",
		"_p_std__mapT_std__string_std__string_t", "_p_std__vectorT_std__string_t",
		"_p_std__vectorT_uint8_t_t", "_p_unsigned_char", "_p_unsigned_int", "_p_unsigned_long_long",
		"_p_unsigned_short", "_p_value_type"};
	static_assert(std::size(names) == TypeCount);
	for (std::size_t i = 1; i < std::size(names); i++) {
		// The comparison is strict, so a name listed twice fails the check as well as one out of
		// order.
		if (!(std::string_view(names[i - 1]) < std::string_view(names[i]))) return false;
	}
	return true;
}
static_assert(sortedByName(), "descriptors must be sorted by mangled name for the binary search");

// Initial cast entries: every type converts to itself; derived classes to their bases.
struct CastSpec {
	// The descriptor whose cast list receives the entry; typeCheck searches the list of the wanted
	// type, not that of the object's type.
	TypeId to;
	TypeId from;
	Converter converter;
};

// Entries whose classes are not built yet keep a null converter; they are never used,
// since no object of such a class can exist.
#define QVX_UPCAST(F, T) &upcast<F, T>
// Drops both arguments, so the names of classes that are not declared never reach the compiler.
#define QVX_NONE(F, T) nullptr

#ifdef QVX_HAVE_DEVICE_DETECTION
using Quorvex::DeviceDetection::ConfigDeviceDetection;
using Quorvex::DeviceDetection::EngineDeviceDetection;
using Quorvex::DeviceDetection::EvidenceDeviceDetection;
using Quorvex::DeviceDetection::ResultsDeviceDetection;
#define QVX_DD QVX_UPCAST
#else
#define QVX_DD QVX_NONE
#endif
#ifdef QVX_HAVE_HASH
using Quorvex::DeviceDetection::Hash::ConfigHash;
using Quorvex::DeviceDetection::Hash::EngineHash;
using Quorvex::DeviceDetection::Hash::ResultsHash;
#define QVX_H QVX_UPCAST
#else
#define QVX_H QVX_NONE
#endif
#ifdef QVX_HAVE_EVIDENCE_BASE
using Quorvex::Common::EvidenceBase;
#define QVX_EB QVX_UPCAST
#else
#define QVX_EB QVX_NONE
#endif

// A class needs an entry for each ancestor it may be passed as, because typeCheck looks at one
// list and does not chain casts. ConfigHash is therefore listed under ConfigDeviceDetection and
// again under ConfigBase.
const CastSpec castSpecs[] = {
	{T_ConfigBase, T_ConfigDeviceDetection, QVX_DD(ConfigDeviceDetection, Quorvex::Common::ConfigBase)},
	{T_ConfigBase, T_ConfigHash, QVX_H(ConfigHash, Quorvex::Common::ConfigBase)},
	{T_ConfigDeviceDetection, T_ConfigHash, QVX_H(ConfigHash, ConfigDeviceDetection)},
	{T_EngineBase, T_EngineDeviceDetection, QVX_DD(EngineDeviceDetection, Quorvex::Common::EngineBase)},
	{T_EngineBase, T_EngineHash, QVX_H(EngineHash, Quorvex::Common::EngineBase)},
	{T_EngineDeviceDetection, T_EngineHash, QVX_H(EngineHash, EngineDeviceDetection)},
	{T_EvidenceBase, T_EvidenceDeviceDetection, QVX_DD(EvidenceDeviceDetection, EvidenceBase)},
	{T_ResultsBase, T_ResultsDeviceDetection, QVX_DD(ResultsDeviceDetection, Quorvex::Common::ResultsBase)},
	{T_ResultsBase, T_ResultsHash, QVX_H(ResultsHash, Quorvex::Common::ResultsBase)},
	{T_ResultsDeviceDetection, T_ResultsHash, QVX_H(ResultsHash, ResultsDeviceDetection)},
	// The map part of an evidence object follows its virtual table.
	{T_MapStringString, T_EvidenceBase, QVX_EB(EvidenceBase, StringMap)},
	{T_MapStringString, T_EvidenceDeviceDetection, QVX_DD(EvidenceDeviceDetection, StringMap)},
};
#undef QVX_UPCAST
#undef QVX_NONE
#undef QVX_DD
#undef QVX_H
#undef QVX_EB

// Room for one self entry per descriptor and one per row of castSpecs, here 49 + 12 = 61. That is
// the most chooseDescriptors can take, and addCast does not check the limit, so new casts belong
// in castSpecs.
constexpr std::size_t castCount = TypeCount + std::size(castSpecs);
// Static storage, because descriptors of other registries may come to point at these entries and
// typeCheck hands out their addresses.
CastInfo castPool[castCount];
std::size_t castUsed = 0;

// The descriptors in use, which may belong to other registries, while initialTable keeps this
// module's own. The extra slot in each array holds a closing null.
TypeInfo *chosen[TypeCount + 1];
TypeInfo *initialTable[TypeCount + 1];
CastInfo *initialCasts[TypeCount + 1];

// The types array is still full of nulls until linking, which findMangled and typeQuery take as
// nothing found. The next pointer is set by linkTypeTable.
ModuleInfo registry = {chosen, TypeCount, nullptr, initialTable, initialCasts, nullptr};

// Guards the circle, the class records and the cast lists. It is not recursive, so functions
// called with it held, such as typeOf and findInOthers, must not take it.
std::mutex registryLock;
// Set only after the chosen array is complete, so typeOf can read it without the lock and never
// sees a half-filled array.
std::atomic<bool> linked{false};

// Binary search of one registry's sorted array.
TypeInfo *findMangled(const ModuleInfo *module, std::string_view name) {
	// The range still to search is lo up to but not including hi. With 49 entries, "_p_Date" at
	// index 9 is found by probing 24, 12, 6 and then 9.
	std::size_t lo = 0, hi = module->size;
	while (lo < hi) {
		std::size_t mid = (lo + hi) / 2;
		const TypeInfo *t = module->types[mid];
		// A null entry means the array has not been filled yet, so there is nothing to compare.
		if (t == nullptr) return nullptr;
		int c = name.compare(t->name);
		if (c == 0) return module->types[mid];
		if (c < 0) hi = mid; else lo = mid + 1;
	}
	return nullptr;
}

// Compares two names ignoring blanks.
bool sameIgnoringBlanks(std::string_view a, std::string_view b) {
	std::size_t i = 0, j = 0;
	for (;;) {
		while (i < a.size() && a[i] == ' ') i++;
		while (j < b.size() && b[j] == ' ') j++;
		// Blanks are skipped before this test, so trailing ones do not count: "Value<int>*" equals
		// "Value< int > * ". Both names must end together, or one would match as a mere prefix of
		// the other.
		if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
		if (a[i] != b[j]) return false;
		i++;
		j++;
	}
}

bool readableMatches(const TypeInfo *t, std::string_view name) {
	std::string_view all = t->str != nullptr ? t->str : "";
	while (true) {
		std::size_t bar = all.find('|');
		// For the last spelling bar is npos and substr takes the whole rest, so it is compared
		// before the loop gives up.
		if (sameIgnoringBlanks(all.substr(0, bar), name)) return true;
		if (bar == std::string_view::npos) return false;
		all.remove_prefix(bar + 1);
	}
}

// A descriptor of another registry of the circle with this mangled name, or null.
TypeInfo *findInOthers(std::string_view name) {
	// A registry alone in its circle points at itself, so the loop then ends without a step.
	for (ModuleInfo *m = registry.next; m != nullptr && m != &registry; m = m->next) {
		if (TypeInfo *t = findMangled(m, name)) return t;
	}
	return nullptr;
}

void addCast(TypeInfo *to, TypeInfo *from, Converter converter) {
	// Compares names and not addresses, since a descriptor shared with another registry may
	// already list this type through a different descriptor. The existing entry and its converter
	// then stay.
	for (CastInfo *c = to->cast; c != nullptr; c = c->next) {
		if (std::strcmp(c->type->name, from->name) == 0) return;
	}
	CastInfo *entry = &castPool[castUsed++];
	*entry = CastInfo{from, converter, to->cast, nullptr};
	if (to->cast != nullptr) to->cast->prev = entry;
	// New entries go to the front, so the list of ConfigBase, when this module's own descriptor is
	// used, starts as ConfigHash, ConfigDeviceDetection, ConfigBase.
	to->cast = entry;
}

// Chooses every descriptor and builds the cast lists; runs once, under the lock.
void chooseDescriptors() {
	for (int i = 0; i < TypeCount; i++) {
		initialTable[i] = &initialTypes[i];
		TypeInfo *other = findInOthers(initialTypes[i].name);
		TypeInfo *use = other != nullptr ? other : &initialTypes[i];
		// A class record attached before linking sits on this module's own descriptor and has to
		// move to the shared one, where typeOf will look from now on.
		if (other != nullptr && initialTypes[i].clientdata != nullptr) {
			other->clientdata = initialTypes[i].clientdata;
		}
		chosen[i] = use;
	}
	// A second pass, because a cast may refer to a descriptor further down the table: ConfigBase
	// needs the one chosen for ConfigHash.
	for (int i = 0; i < TypeCount; i++) {
		addCast(chosen[i], chosen[i], nullptr);
		for (const CastSpec &spec : castSpecs) {
			if (spec.to == i) addCast(chosen[i], chosen[spec.from], spec.converter);
		}
		// Keeps the head as it is at linking; typeCheck later reorders the list without updating
		// this.
		initialCasts[i] = chosen[i]->cast;
	}
	chosen[TypeCount] = nullptr;
	initialTable[TypeCount] = nullptr;
	initialCasts[TypeCount] = nullptr;
}

// Tests the start before looking for the end, so a registry counts as a member of its own circle.
// A null next also ends the walk, for a chain that was never closed.
bool inCircle(ModuleInfo *start, ModuleInfo *module) {
	ModuleInfo *m = start;
	do {
		if (m == module) return true;
		m = m->next;
	} while (m != nullptr && m != start);
	return false;
}

} // namespace

// Before linking this yields the module's own descriptor, afterwards the chosen one, so an address
// kept from before may differ.
TypeInfo *typeOf(TypeId id) {
	return linked ? chosen[id] : &initialTypes[id];
}

ModuleInfo *moduleInfo() {
	return &registry;
}

// Runs for each context that loads the module: the registry is published on, or joined through,
// that context's global object, while descriptors are chosen only the first time.
void linkTypeTable(v8::Isolate *isolate, v8::Local<v8::Context> context) {
	std::lock_guard<std::mutex> lock(registryLock);
	if (registry.next == nullptr) registry.next = &registry;

	// ForApi returns the same private symbol for the same text throughout the isolate, which is
	// how separately built modules find each other. Changing the text would cut that link.
	v8::Local<v8::Private> key = v8::Private::ForApi(isolate,
		v8::String::NewFromUtf8Literal(isolate, "swig_module_info_data"));
	v8::Local<v8::Object> global = context->Global();
	v8::Local<v8::Value> found;
	if (global->GetPrivate(context, key).ToLocal(&found) && found->IsExternal()) {
		auto *other = static_cast<ModuleInfo *>(found.As<v8::External>()->Value());
		if (other != &registry && !inCircle(other, &registry)) {
			// Join the other circle just after `other`; a registry alone points at itself.
			ModuleInfo *oldNext = other->next != nullptr ? other->next : other;
			// Joins only while this registry is alone, as rewriting its next pointer later would
			// cut off its neighbours. With a circle A, B and this registry R, the result is A, R,
			// B and back to A.
			if (registry.next == &registry) {
				registry.next = oldNext;
				other->next = &registry;
			}
		}
	} else {
		(void)global->SetPrivate(context, key, v8::External::New(isolate, &registry));
	}

	// Must follow the joining above, since chooseDescriptors finds shared descriptors by walking
	// the circle.
	if (!linked) {
		chooseDescriptors();
		linked = true;
	}
}

// The first record stays: a later call for the same type, or one for a shared descriptor that
// already has a record, changes nothing.
void attachClassRecord(TypeId id, ClassRecord *record) {
	std::lock_guard<std::mutex> lock(registryLock);
	TypeInfo *t = typeOf(id);
	if (t->clientdata == nullptr) t->clientdata = record;
}

TypeInfo *typeQuery(std::string_view name) {
	ModuleInfo *m = &registry;
	do {
		if (TypeInfo *t = findMangled(m, name)) return t;
		m = m->next;
	} while (m != nullptr && m != &registry);
	// Readable names are tried only after no registry knows the text as a mangled name. They are
	// not sorted, so this pass is linear: "Value<int>*" is found here through the spelling "Value<
	// int > *".
	m = &registry;
	do {
		for (std::size_t i = 0; i < m->size && m->types[i] != nullptr; i++) {
			if (readableMatches(m->types[i], name)) return m->types[i];
		}
		m = m->next;
	} while (m != nullptr && m != &registry);
	return nullptr;
}

// Returns the entry that converts `from` to `to`, or null when there is none. Even a lookup may
// relink the list, hence the lock. The entry stays valid after the lock is released, as moving it
// changes only its links.
CastInfo *typeCheck(TypeInfo *from, TypeInfo *to) {
	std::lock_guard<std::mutex> lock(registryLock);
	CastInfo *found = nullptr;
	for (CastInfo *c = to->cast; c != nullptr; c = c->next) {
		if (c->type == from) { found = c; break; }
	}
	if (found == nullptr) {
		// The same type may be described by another registry under a different address, so names
		// decide when no address matches.
		for (CastInfo *c = to->cast; c != nullptr; c = c->next) {
			if (std::strcmp(c->type->name, from->name) == 0) { found = c; break; }
		}
	}
	// The first entry is left alone; any other has a predecessor, which the unlinking below relies
	// on. Finding B in A, B, C gives B, A, C.
	if (found != nullptr && found != to->cast) {
		// Move to the front: a conversion used once is likely used again.
		found->prev->next = found->next;
		if (found->next != nullptr) found->next->prev = found->prev;
		found->next = to->cast;
		found->prev = nullptr;
		to->cast->prev = found;
		to->cast = found;
	}
	return found;
}

} // namespace Quorvex::Binding
