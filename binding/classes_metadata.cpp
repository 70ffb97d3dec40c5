/* The metadata of a data set: the date record, the property, component, profile and
 * value records, the value key, the four collections and the metadata object that
 * makes them. Every record and collection handed out is a new object JavaScript owns. */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {
namespace {

using namespace Quorvex::Common;

#ifdef QVX_HAVE_RECORDS
// Builds the argument-free overload that returns a text. Get is passed only for its type: the body
// makes a fresh closure with Get{}, which works for a lambda without captures (C++20), so the
// outer lambda need capture nothing either. A getter that captures a variable would not compile
// here. Self is the address of a named pointer because a string literal cannot be a template
// argument.
template <class R, TypeId Id, const char *const *Self, class Get>
Overload textOf(Get) {
	return {0, [](Call &c) {
		R *r;
		if (c.self(Id, *Self, r)) c.retText(Get{}(*r));
	}};
}

// Same scheme as textOf, for a getter whose result goes out as a JavaScript boolean.
template <class R, TypeId Id, const char *const *Self, class Get>
Overload boolOf(Get) {
	return {0, [](Call &c) {
		R *r;
		if (c.self(Id, *Self, r)) c.retBool(Get{}(*r));
	}};
}

// Same scheme as textOf, but the result is narrowed to a signed 32-bit integer. A figure above
// 2,147,483,647 would change: 3,000,000,000 would come out as -1,294,967,296. Ids that use the
// full unsigned range go through retUint instead, as getProfileId does.
template <class R, TypeId Id, const char *const *Self, class Get>
Overload intOf(Get) {
	return {0, [](Call &c) {
		R *r;
		if (c.self(Id, *Self, r)) c.retInt(static_cast<int32_t>(Get{}(*r)));
	}};
}

// The receiver spellings given to c.self. They are named objects with static storage so that their
// addresses can serve as template arguments of textOf, boolOf and intOf; the hand-written methods
// pass the same names by value.
const char *const dateSelf = "Date *";
const char *const propertySelf = "PropertyMetaData *";
const char *const componentSelf = "ComponentMetaData *";
const char *const profileSelf = "ProfileMetaData *";
const char *const keySelf = "ValueMetaDataKey *";
const char *const valueSelf = "ValueMetaData *";

// No parent class and an empty constructor list: a script does not build a date, it receives one
// from engine calls such as getPublishedTime, which put a copy on the heap and give its ownership
// to the proxy.
ClassDef dateClass() {
	return ClassDef{"Date", T_Date, &deleteAs<Date>, nullptr, false, {},
		{
			{"getYear", {intOf<Date, T_Date, &dateSelf>([](Date &d) { return d.getYear(); })}},
			{"getMonth", {intOf<Date, T_Date, &dateSelf>([](Date &d) { return d.getMonth(); })}},
			{"getDay", {intOf<Date, T_Date, &dateSelf>([](Date &d) { return d.getDay(); })}},
		}};
}

ClassDef propertyClass() {
	using P = PropertyMetaData;
	return ClassDef{"PropertyMetaDataSwig", T_PropertyMetaData, &deleteAs<P>, nullptr, false, {},
		{
			{"getName", {textOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getName(); })}},
			{"getDataFilesWherePresent", {{0, [](Call &c) {
				P *p;
				if (c.self(T_PropertyMetaData, propertySelf, p)) {
					// The list is put in a vector of its own, which the proxy owns, so it does not
					// depend on how long the property record lives. The engine's getKeys does the
					// opposite: it lends its vector and keeps the engine reachable.
					c.retObject(new StringVector(p->getDataFilesWherePresent()), T_VectorString, true);
				}
			}}}},
			{"getType", {textOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getType(); })}},
			{"getCategory", {textOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getCategory(); })}},
			{"getUrl", {textOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getUrl(); })}},
			{"getAvailable", {boolOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getAvailable(); })}},
			{"getDisplayOrder", {intOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getDisplayOrder(); })}},
			{"getIsMandatory", {boolOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getIsMandatory(); })}},
			{"getIsList", {boolOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getIsList(); })}},
			{"getIsObsolete", {boolOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getIsObsolete(); })}},
			{"getShow", {boolOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getShow(); })}},
			{"getShowValues", {boolOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getShowValues(); })}},
			{"getDescription", {textOf<P, T_PropertyMetaData, &propertySelf>([](P &p) { return p.getDescription(); })}},
		}};
}

ClassDef componentClass() {
	using C = ComponentMetaData;
	return ClassDef{"ComponentMetaDataSwig", T_ComponentMetaData, &deleteAs<C>, nullptr, false, {},
		{
			{"getComponentIdAsInt", {intOf<C, T_ComponentMetaData, &componentSelf>([](C &x) { return x.getComponentIdAsInt(); })}},
			{"getComponentId", {{0, [](Call &c) {
				C *x;
				// The byte has no class of its own; its proxy frees it when it dies.
				if (c.self(T_ComponentMetaData, componentSelf, x)) {
					// The deleter is passed with the object because no class definition here
					// registers one for T_byte. The proxy is also the key form the component
					// collection takes: Components::key reads a T_byte object, not the number that
					// getComponentIdAsInt returns.
					c.retObject(new byte(x->getComponentId()), T_byte, true, false, &deleteAs<byte>);
				}
			}}}},
			{"getName", {textOf<C, T_ComponentMetaData, &componentSelf>([](C &x) { return x.getName(); })}},
		}};
}

ClassDef profileClass() {
	return ClassDef{"ProfileMetaDataSwig", T_ProfileMetaData, &deleteAs<ProfileMetaData>, nullptr, false, {},
		{
			{"getProfileId", {{0, [](Call &c) {
				ProfileMetaData *p;
				// Returned as unsigned, matching the uint32_t key by which the profile collection
				// looks profiles up.
				if (c.self(T_ProfileMetaData, profileSelf, p)) c.retUint(p->getProfileId());
			}}}},
		}};
}

// The key by which the value collection finds a value: a property name together with a value name.
// The argument count selects the constructor: two for a value given as text, three for a value
// given as bytes with their length.
ClassDef keyClass() {
	using K = ValueMetaDataKey;
	return ClassDef{"ValueMetaDataKeySwig", T_ValueMetaDataKey, &deleteAs<K>, nullptr, true,
		{
			{2, [](Call &c) {
				std::string property, value;
				if (c.textValue(0, "std::string", property) && c.textValue(1, "std::string", value)) {
					c.construct(new K(property, value), T_ValueMetaDataKey);
				}
			}},
			{3, [](Call &c) {
				std::string property;
				Bytes bytes;
				int32_t length;
				// The order matters: checkLength compares the length with the bytes, so both must
				// have been read first. The chain stops at the first failure, so the uninitialised
				// length is never used. Positions count from 0, hence 2 for the third argument.
				if (!c.textValue(0, "std::string", property) || !c.bytes(1, "unsigned char []", bytes) ||
					!c.int32(2, "long", length) || !c.checkLength(bytes, length, 2, "long")) return;
				K *key = nullptr;
				// The proxy takes the key only after the native constructor has succeeded; after a
				// failure key is still null and construct is not called.
				if (c.native([&] { key = new K(property, bytes.ptr, length); })) c.construct(key, T_ValueMetaDataKey);
			}},
		},
		{
			{"getPropertyName", {textOf<K, T_ValueMetaDataKey, &keySelf>([](K &k) { return k.getPropertyName(); })}},
			{"getValueName", {textOf<K, T_ValueMetaDataKey, &keySelf>([](K &k) { return k.getValueName(); })}},
		}};
}

ClassDef valueClass() {
	using V = ValueMetaData;
	return ClassDef{"ValueMetaDataSwig", T_ValueMetaData, &deleteAs<V>, nullptr, false, {},
		{
			{"getName", {textOf<V, T_ValueMetaData, &valueSelf>([](V &v) { return v.getName(); })}},
			{"getDescription", {textOf<V, T_ValueMetaData, &valueSelf>([](V &v) { return v.getDescription(); })}},
			{"getUrl", {textOf<V, T_ValueMetaData, &valueSelf>([](V &v) { return v.getUrl(); })}},
			{"getUtf8ValueName", {{0, [](Call &c) {
				V *v;
				if (c.self(T_ValueMetaData, valueSelf, v)) {
					// The value name as raw bytes, beside the text form of getName. The vector is
					// a separate heap object owned by its proxy.
					c.retObject(new ByteVector(v->getUtf8ValueName()), T_VectorUInt8, true);
				}
			}}}},
		}};
}

// The shape the four collections share; K reads the key argument.
template <class Kind>
ClassDef collectionClass() {
	using Coll = typename Kind::Coll;
	// Kind supplies all that differs between the collections: the class name, the receiver
	// spelling, the two type ids, the C++ types and the key reader. They are static members or
	// types, so the lambdas reach them without capturing. A further collection needs such a struct
	// and a line in addMetaDataClasses.
	return ClassDef{Kind::name, Kind::id, &deleteAs<Coll>, nullptr, false, {},
		{
			{"getByKey", {{1, [](Call &c) {
				Coll *coll;
				// Starts as an empty key and is filled by Kind::key, so every Key type must be
				// default constructible.
				typename Kind::Key key{};
				if (!c.self(Kind::id, Kind::self, coll) || !Kind::key(c, key)) return;
				typename Kind::Item *item = nullptr;
				// release() takes the record out of its smart pointer, which would otherwise
				// delete it at the end of the call; the true then makes the proxy its owner. An
				// empty result leaves item null and still reaches retObject, whereas a failed call
				// skips it.
				if (c.native([&] { item = coll->getByKey(key).release(); })) c.retObject(item, Kind::item, true);
			}}}},
			{"getByIndex", {{1, [](Call &c) {
				Coll *coll;
				uint32_t index;
				if (!c.self(Kind::id, Kind::self, coll) || !c.uint32(0, "uint32_t", index)) return;
				typename Kind::Item *item = nullptr;
				// The index is not compared with the size here: what happens past the end is up to
				// the collection, and the call runs inside c.native so that a failure skips the
				// return.
				if (c.native([&] { item = coll->getByIndex(index).release(); })) c.retObject(item, Kind::item, true);
			}}}},
			{"getSize", {{0, [](Call &c) {
				Coll *coll;
				if (!c.self(Kind::id, Kind::self, coll)) return;
				uint32_t size = 0;
				// The initial 0 is not reported for a failed call, since retUint runs only when
				// getSize has succeeded.
				if (c.native([&] { size = coll->getSize(); })) c.retUint(size);
			}}}},
		}};
}

struct Components {
	using Key = byte;
	using Item = ComponentMetaData;
	using Coll = Collection<byte, ComponentMetaData>;
	static constexpr const char *name = "ComponentMetaDataCollectionSwig";
	static constexpr const char *self = "Collection< byte,ComponentMetaData > *";
	static constexpr TypeId id = T_CollectionComponentMetaData;
	static constexpr TypeId item = T_ComponentMetaData;
	static bool key(Call &c, Key &out) {
		byte *p;
		// The key is taken by value, so the spelling has no asterisk and the last argument is
		// false. The object is dereferenced right after, so a null must not get past this check,
		// unlike the record arguments in relation, where null is passed on.
		if (!c.object(0, T_byte, "byte", p, false)) return false;
		out = *p;
		return true;
	}
};
struct Properties {
	using Key = std::string;
	using Item = PropertyMetaData;
	using Coll = Collection<std::string, PropertyMetaData>;
	static constexpr const char *name = "PropertyMetaDataCollectionSwig";
	static constexpr const char *self = "Collection< std::string,PropertyMetaData > *";
	static constexpr TypeId id = T_CollectionPropertyMetaData;
	static constexpr TypeId item = T_PropertyMetaData;
	static bool key(Call &c, Key &out) { return c.textValue(0, "std::string", out); }
};
struct Profiles {
	using Key = uint32_t;
	using Item = ProfileMetaData;
	using Coll = Collection<uint32_t, ProfileMetaData>;
	static constexpr const char *name = "ProfileMetaDataCollectionSwig";
	static constexpr const char *self = "Collection< uint32_t,ProfileMetaData > *";
	static constexpr TypeId id = T_CollectionProfileMetaData;
	static constexpr TypeId item = T_ProfileMetaData;
	// Read by the same c.uint32 as the index of getByIndex, but under another type spelling. Only
	// the spelling differs, not the conversion.
	static bool key(Call &c, Key &out) { return c.uint32(0, "unsigned int", out); }
};
struct Values {
	using Key = ValueMetaDataKey;
	using Item = ValueMetaData;
	using Coll = Collection<ValueMetaDataKey, ValueMetaData>;
	static constexpr const char *name = "ValueMetaDataCollectionSwig";
	static constexpr const char *self = "Collection< ValueMetaDataKey,ValueMetaData > *";
	static constexpr TypeId id = T_CollectionValueMetaData;
	static constexpr TypeId item = T_ValueMetaData;
	static bool key(Call &c, Key &out) {
		ValueMetaDataKey *p;
		// As for the component key, the argument is a by-value object and must not be null. The
		// copy below leaves the script's key object untouched and usable for further lookups.
		if (!c.object(0, T_ValueMetaDataKey, "ValueMetaDataKey", p, false)) return false;
		out = *p;
		return true;
	}
};
#endif

#ifdef QVX_HAVE_METADATA
constexpr const char *metaSelf = "MetaData *";

// A query of the metadata object without argument, a new owned collection.
template <TypeId Out, class F>
Overload collectionOf(F) {
	return {0, [](Call &c) {
		MetaData *m;
		if (!c.self(T_MetaData, metaSelf, m)) return;
		// The queries return pointers to different types, so the result is held as void and Out
		// alone says what it is. The compiler cannot check this pairing: Out must be the id of
		// exactly the type the query returns, or the proxy would treat and delete the object as
		// another type.
		void *out = nullptr;
		if (c.native([&] { out = F{}(*m).release(); })) c.retObject(out, Out, true);
	}};
}

// A relation query: one record argument (null passed on), a new owned result.
template <class Arg, TypeId ArgId, const char *const *Spelling, TypeId Out, class F>
Overload relation(F) {
	// Arg and ArgId must name the same record type, as the id is what the argument is checked
	// against before the query uses it as an Arg. Out carries the same obligation as in
	// collectionOf; here it may be a single record or a collection.
	return {1, [](Call &c) {
		MetaData *m;
		Arg *arg;
		if (!c.self(T_MetaData, metaSelf, m) || !c.object(0, ArgId, *Spelling, arg)) return;
		void *out = nullptr;
		if (c.native([&] { out = F{}(*m, arg).release(); })) c.retObject(out, Out, true);
	}};
}

// These repeat the texts of the receiver spellings above because those are declared only under
// QVX_HAVE_RECORDS, while this section depends on QVX_HAVE_METADATA.
const char *const propertyArg = "PropertyMetaData *";
const char *const profileArg = "ProfileMetaData *";
const char *const componentArg = "ComponentMetaData *";
const char *const valueArg = "ValueMetaData *";

// A relation goes from one record to what belongs to it: a profile passed to
// getComponentForProfile gives one component, and that component passed to
// getPropertiesForComponent gives a collection. The engine lends its metadata object without
// ownership, so the deleter named here is not meant for that one.
ClassDef metaDataClass() {
	return ClassDef{"MetaDataSwig", T_MetaData, &deleteAs<MetaData>, nullptr, false, {},
		{
			{"getComponents", {collectionOf<T_CollectionComponentMetaData>([](MetaData &m) { return m.getComponents(); })}},
			{"getProperties", {collectionOf<T_CollectionPropertyMetaData>([](MetaData &m) { return m.getProperties(); })}},
			{"getProfiles", {collectionOf<T_CollectionProfileMetaData>([](MetaData &m) { return m.getProfiles(); })}},
			{"getValues", {collectionOf<T_CollectionValueMetaData>([](MetaData &m) { return m.getValues(); })}},
			{"getValuesForProperty", {relation<PropertyMetaData, T_PropertyMetaData, &propertyArg, T_CollectionValueMetaData>(
				[](MetaData &m, PropertyMetaData *p) { return m.getValuesForProperty(p); })}},
			{"getValuesForProfile", {relation<ProfileMetaData, T_ProfileMetaData, &profileArg, T_CollectionValueMetaData>(
				[](MetaData &m, ProfileMetaData *p) { return m.getValuesForProfile(p); })}},
			{"getComponentForProfile", {relation<ProfileMetaData, T_ProfileMetaData, &profileArg, T_ComponentMetaData>(
				[](MetaData &m, ProfileMetaData *p) { return m.getComponentForProfile(p); })}},
			{"getComponentForProperty", {relation<PropertyMetaData, T_PropertyMetaData, &propertyArg, T_ComponentMetaData>(
				[](MetaData &m, PropertyMetaData *p) { return m.getComponentForProperty(p); })}},
			{"getDefaultProfileForComponent", {relation<ComponentMetaData, T_ComponentMetaData, &componentArg, T_ProfileMetaData>(
				[](MetaData &m, ComponentMetaData *p) { return m.getDefaultProfileForComponent(p); })}},
			{"getDefaultValueForProperty", {relation<PropertyMetaData, T_PropertyMetaData, &propertyArg, T_ValueMetaData>(
				[](MetaData &m, PropertyMetaData *p) { return m.getDefaultValueForProperty(p); })}},
			{"getPropertiesForComponent", {relation<ComponentMetaData, T_ComponentMetaData, &componentArg, T_CollectionPropertyMetaData>(
				[](MetaData &m, ComponentMetaData *p) { return m.getPropertiesForComponent(p); })}},
			{"getPropertyForValue", {relation<ValueMetaData, T_ValueMetaData, &valueArg, T_PropertyMetaData>(
				[](MetaData &m, ValueMetaData *p) { return m.getPropertyForValue(p); })}},
		}};
}
#endif

} // namespace

// Adds the definitions that the build's macros enable; with neither defined, out is not used,
// hence the attribute. No class here names a parent, so their order expresses no inheritance.
void addMetaDataClasses([[maybe_unused]] std::vector<ClassDef> &out) {
#ifdef QVX_HAVE_RECORDS
	out.push_back(dateClass());
	out.push_back(propertyClass());
	out.push_back(componentClass());
	out.push_back(profileClass());
	out.push_back(keyClass());
	out.push_back(valueClass());
	out.push_back(collectionClass<Components>());
	out.push_back(collectionClass<Properties>());
	out.push_back(collectionClass<Profiles>());
	out.push_back(collectionClass<Values>());
#endif
#ifdef QVX_HAVE_METADATA
	// Its methods hand out objects under the record and collection ids defined in the block above,
	// so a type added to its results needs a class definition there as well.
	out.push_back(metaDataClass());
#endif
}

} // namespace Quorvex::Binding
