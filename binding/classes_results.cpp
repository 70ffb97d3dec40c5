/* Evidence, results and the typed values they answer with: the five value classes,
 * the results of every tier, and the evidence maps (whose map part is reached through
 * the map class's methods by the cast of the type table). */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {
namespace {

using namespace Quorvex::Common;

#ifdef QVX_HAVE_VALUE
// The kind structs feed valueClass: T is the type held, name the class name, self the type text
// passed to c.self, id the type's entry, and ret the way a plain T goes back. A further kind needs
// all five and its own push_back in addResultsClasses.
struct StringValueKind {
	using T = std::string;
	static constexpr const char *name = "StringValueSwig";
	static constexpr const char *self = "Value< std::string > *";
	static constexpr TypeId id = T_ValueString;
	static void ret(Call &c, const T &v) { c.retText(v); }
};
struct BoolValueKind {
	using T = bool;
	static constexpr const char *name = "BoolValueSwig";
	static constexpr const char *self = "Value< bool > *";
	static constexpr TypeId id = T_ValueBool;
	static void ret(Call &c, T v) { c.retBool(v); }
};
struct IntegerValueKind {
	using T = int;
	static constexpr const char *name = "IntegerValueSwig";
	static constexpr const char *self = "Value< int > *";
	static constexpr TypeId id = T_ValueInt;
	static void ret(Call &c, T v) { c.retInt(v); }
};
struct DoubleValueKind {
	using T = double;
	static constexpr const char *name = "DoubleValueSwig";
	static constexpr const char *self = "Value< double > *";
	static constexpr TypeId id = T_ValueDouble;
	static void ret(Call &c, T v) { c.retNumber(v); }
};
struct ListValueKind {
	using T = std::vector<std::string>;
	static constexpr const char *name = "VectorStringValuesSwig";
	static constexpr const char *self = "Value< std::vector< std::string > > *";
	static constexpr TypeId id = T_ValueVectorString;
	// The list goes back as a new vector copied from v, because v is a local of the getValue
	// handler and ends with it.
	static void ret(Call &c, const T &v) { c.retObject(new StringVector(v), T_VectorString, true); }
};

// The handlers capture nothing and reach the kind through K's static members, so each
// instantiation has its own set of handlers bound to one Value type. K::id and K::T must agree:
// the receiver is converted under the id and then used as a Value of T.
template <class K>
ClassDef valueClass() {
	using V = Value<typename K::T>;
	return ClassDef{K::name, K::id, &deleteAs<V>, nullptr, true,
		{{0, [](Call &c) { c.construct(new V(), K::id); }}},
		{
			{"hasValue", {{0, [](Call &c) {
				V *v;
				if (c.self(K::id, K::self, v)) c.retBool(v->hasValue());
			}}}},
			{"getNoValueMessage", {{0, [](Call &c) {
				V *v;
				if (c.self(K::id, K::self, v)) c.retText(v->getNoValueMessage());
			}}}},
			{"getValue", {{0, [](Call &c) {
				V *v;
				if (!c.self(K::id, K::self, v)) return;
				// Declared outside the lambda so that it outlives the native call. It starts as
				// zero, false or empty, and K::ret runs only after success, so that starting
				// content is not mistaken for an answer.
				typename K::T value{};
				if (c.native([&] { value = v->getValue(); })) K::ret(c, value);
			}}}},
		}};
}
#endif

#ifdef QVX_HAVE_RESULTS_BASE
constexpr const char *resultsSelf = "ResultsBase *";
constexpr const char *nameRef = "std::string const &";

// The by-name and by-index forms of a value query, the name form tried first.
template <class Q>
MethodDef valueQuery(const char *name) {
	// Both forms take one argument, so the count alone cannot tell them apart and their order in
	// this list matters.
	return {name, {
		{1, [](Call &c) {
			ResultsBase *r;
			std::string property;
			if (!c.self(T_ResultsBase, resultsSelf, r) || !c.textRef(0, nameRef, property)) return;
			// The holder starts without a result and is filled inside c.native, so that a failed
			// query leaves through the if without reaching retInline.
			InlineObject<typename Q::V> out;
			if (c.native([&] { out = InlineObject<typename Q::V>::make(Q::get(*r, property)); })) c.retInline(out, Q::id);
		}},
		{1, [](Call &c) {
			ResultsBase *r;
			int32_t index;
			if (!c.self(T_ResultsBase, resultsSelf, r) || !c.int32(0, "int", index)) return;
			// For getValueAsInteger with the argument 3, index becomes 3, IntegerQuery::get calls
			// r.getValueAsInteger(3), and the Value<int> goes back under T_ValueInt.
			InlineObject<typename Q::V> out;
			if (c.native([&] { out = InlineObject<typename Q::V>::make(Q::get(*r, index)); })) c.retInline(out, Q::id);
		}},
	}};
}

// The query structs tell valueQuery which getter to call and what it yields. get is a template
// over the key, so one struct serves both the std::string and the int32_t form and the overloads
// of ResultsBase decide the rest. V and id must name the same type, since the object is stored as
// a V and handed over under id.
struct ValuesQuery {
	using V = Value<std::vector<std::string>>;
	static constexpr TypeId id = T_ValueVectorString;
	template <class K> static V get(ResultsBase &r, const K &k) { return r.getValues(k); }
};
struct StringQuery {
	using V = Value<std::string>;
	static constexpr TypeId id = T_ValueString;
	template <class K> static V get(ResultsBase &r, const K &k) { return r.getValueAsString(k); }
};
struct BoolQuery {
	using V = Value<bool>;
	static constexpr TypeId id = T_ValueBool;
	template <class K> static V get(ResultsBase &r, const K &k) { return r.getValueAsBool(k); }
};
struct IntegerQuery {
	using V = Value<int>;
	static constexpr TypeId id = T_ValueInt;
	template <class K> static V get(ResultsBase &r, const K &k) { return r.getValueAsInteger(k); }
};
struct DoubleQuery {
	using V = Value<double>;
	static constexpr TypeId id = T_ValueDouble;
	template <class K> static V get(ResultsBase &r, const K &k) { return r.getValueAsDouble(k); }
};

// The constructor list is empty, so this class offers scripts no way to build one. The handlers
// ask for T_ResultsBase, and the results classes further down name this class, directly or through
// one another, as their base instead of listing these methods again.
ClassDef resultsBaseClass() {
	return ClassDef{"ResultsBaseSwig", T_ResultsBase, &deleteAs<ResultsBase>, nullptr, false, {},
		{
			{"getAvailableProperties", {{0, [](Call &c) {
				ResultsBase *r;
				if (c.self(T_ResultsBase, resultsSelf, r)) c.retInt(r->getAvailableProperties());
			}}}},
			{"containsProperty", {{1, [](Call &c) {
				ResultsBase *r;
				std::string property;
				if (!c.self(T_ResultsBase, resultsSelf, r) || !c.textRef(0, nameRef, property)) return;
				// found is false only as a starting value; a failed lookup returns nothing rather
				// than false.
				bool found = false;
				if (c.native([&] { found = r->containsProperty(property); })) c.retBool(found);
			}}}},
			{"getProperties", {{0, [](Call &c) {
				ResultsBase *r;
				if (!c.self(T_ResultsBase, resultsSelf, r)) return;
				StringVector *out = nullptr;
				// The names are put into a new vector of their own, so the returned object does
				// not refer to a local of this handler.
				if (c.native([&] { out = new StringVector(r->getProperties()); })) {
					c.retObject(out, T_VectorString, true);
				}
			}}}},
			{"getPropertyName", {{1, [](Call &c) {
				ResultsBase *r;
				int32_t index;
				if (!c.self(T_ResultsBase, resultsSelf, r) || !c.int32(0, "int", index)) return;
				std::string out;
				if (c.native([&] { out = r->getPropertyName(index); })) c.retText(out);
			}}}},
			valueQuery<ValuesQuery>("getValues"),
			valueQuery<StringQuery>("getValueAsString"),
			valueQuery<BoolQuery>("getValueAsBool"),
			valueQuery<IntegerQuery>("getValueAsInteger"),
			valueQuery<DoubleQuery>("getValueAsDouble"),
		}};
}
#endif

#ifdef QVX_HAVE_EVIDENCE_BASE
constexpr const char *evidenceSelf = "EvidenceBase *";

// The base is the string map class, so this definition adds only set, get and size to what that
// class lists.
ClassDef evidenceBaseClass() {
	return ClassDef{"EvidenceBaseSwig", T_EvidenceBase, &deleteAs<EvidenceBase>, "MapStringStringSwig", true,
		{{0, [](Call &c) { c.construct(new EvidenceBase(), T_EvidenceBase); }}},
		{
			{"set", {{2, [](Call &c) {
				// A request loop sets the same keys with new values: the texts are read into
				// buffers this thread keeps, and an existing entry's value is overwritten in
				// its own storage, so that a set allocates only for a new key or a longer value.
				thread_local std::string key, value;
				EvidenceBase *e;
				// Receiver, key and value are all converted before the map is touched, so a bad
				// value leaves the evidence as it was.
				if (c.self(T_EvidenceBase, evidenceSelf, e) && c.textRef(0, nameRef, key) &&
					c.textRef(1, nameRef, value)) {
					// emplace is given the two buffers as plain lvalues and copies them. Moving
					// them in instead would give away the storage that the next set on this thread
					// reuses.
					if (auto it = e->find(key); it != e->end()) it->second.assign(value);
					else e->emplace(key, value);
				}
			}}}},
			{"get", {{1, [](Call &c) {
				EvidenceBase *e;
				std::string key;
				// The value is read through operator[], which on a standard map adds an absent key
				// with an empty text. Asking for a key that was not set therefore returns "" and
				// can raise size by one.
				if (c.self(T_EvidenceBase, evidenceSelf, e) && c.textRef(0, nameRef, key)) c.retText((*e)[key]);
			}}}},
			{"size", {{0, [](Call &c) {
				EvidenceBase *e;
				if (c.self(T_EvidenceBase, evidenceSelf, e)) c.retInt(static_cast<int32_t>(e->size()));
			}}}},
		}};
}
#endif

#ifdef QVX_HAVE_DEVICE_DETECTION
using Quorvex::DeviceDetection::EvidenceDeviceDetection;
using Quorvex::DeviceDetection::ResultsDeviceDetection;
constexpr const char *resultsDDSelf = "ResultsDeviceDetection *";

// Only the constructor is new here: the method list is empty, and set, get and size belong to the
// base class named in the definition.
ClassDef evidenceDDClass() {
	return ClassDef{"EvidenceDeviceDetectionSwig", T_EvidenceDeviceDetection, &deleteAs<EvidenceDeviceDetection>,
		"EvidenceBaseSwig", true,
		{{0, [](Call &c) { c.construct(new EvidenceDeviceDetection(), T_EvidenceDeviceDetection); }}},
		{}};
}

// Self is a pointer to a namespace-scope pointer because a string literal cannot be a template
// argument; the handlers read the type text back with *Self. R and Id must describe the same
// class, as the receiver is converted under Id and used as an R.
template <class R, TypeId Id, const char *const *Self>
std::vector<MethodDef> userAgentMethods() {
	return {
		{"getDeviceId", {{0, [](Call &c) {
			R *r;
			if (!c.self(Id, *Self, r)) return;
			std::string out;
			if (c.native([&] { out = r->getDeviceId(); })) c.retText(out);
		}}}},
		{"getUserAgent", {{1, [](Call &c) {
			R *r;
			uint32_t index;
			if (!c.self(Id, *Self, r) || !c.uint32(0, "uint32_t", index)) return;
			// The text is filled inside c.native and returned outside it, so a lookup that fails
			// produces no partial answer.
			std::string out;
			if (c.native([&] { out = r->getUserAgent(static_cast<int>(index)); })) c.retText(out);
		}}}},
		{"getUserAgents", {{0, [](Call &c) {
			R *r;
			if (!c.self(Id, *Self, r)) return;
			int out = 0;
			if (c.native([&] { out = r->getUserAgents(); })) c.retInt(out);
		}}}},
	};
}

// This named object is what the Self argument of userAgentMethods points at for this class.
const char *const resultsDDSelfName = resultsDDSelf;

// All of this class's own methods come from userAgentMethods; the property queries are left to the
// base class it names.
ClassDef resultsDDClass() {
	return ClassDef{"ResultsDeviceDetectionSwig", T_ResultsDeviceDetection, &deleteAs<ResultsDeviceDetection>,
		"ResultsBaseSwig", false, {},
		userAgentMethods<ResultsDeviceDetection, T_ResultsDeviceDetection, &resultsDDSelfName>()};
}
#endif

#ifdef QVX_HAVE_HASH
using Quorvex::DeviceDetection::Hash::ResultsHash;
const char *const resultsHashSelf = "ResultsHash *";

// A diagnostic of all results, or of the result at an index.
template <class Q>
MethodDef diagnostic(const char *name) {
	// Here the argument count does select the form: no argument goes to Q::all, one argument is
	// read as an unsigned index and goes to Q::one.
	return {name, {
		{0, [](Call &c) {
			ResultsHash *r;
			if (!c.self(T_ResultsHash, resultsHashSelf, r)) return;
			// The braces make a numeric result start at 0 and a text start empty, and Q::ret is
			// skipped when the call fails, so a returned 0 is a real answer.
			typename Q::T out{};
			if (c.native([&] { out = Q::all(*r); })) Q::ret(c, out);
		}},
		{1, [](Call &c) {
			ResultsHash *r;
			uint32_t index;
			if (!c.self(T_ResultsHash, resultsHashSelf, r) || !c.uint32(0, "uint32_t", index)) return;
			typename Q::T out{};
			if (c.native([&] { out = Q::one(*r, index); })) Q::ret(c, out);
		}},
	}};
}

// The diagnostic structs give diagnostic its three parts: all for the call without an index, one
// for the call with it, and ret for the way T goes back. T has to fit both calls, because both
// forms store into the same type before returning.
struct DeviceIdDiag {
	using T = std::string;
	static T all(ResultsHash &r) { return r.getDeviceId(); }
	static T one(ResultsHash &r, uint32_t i) { return r.getDeviceId(i); }
	static void ret(Call &c, const T &v) { c.retText(v); }
};
struct DifferenceDiag {
	using T = int;
	static T all(ResultsHash &r) { return r.getDifference(); }
	static T one(ResultsHash &r, uint32_t i) { return r.getDifference(i); }
	static void ret(Call &c, T v) { c.retInt(v); }
};
struct MethodDiag {
	using T = int;
	static T all(ResultsHash &r) { return r.getMethod(); }
	static T one(ResultsHash &r, uint32_t i) { return r.getMethod(i); }
	static void ret(Call &c, T v) { c.retInt(v); }
};
struct DriftDiag {
	using T = int;
	static T all(ResultsHash &r) { return r.getDrift(); }
	static T one(ResultsHash &r, uint32_t i) { return r.getDrift(i); }
	static void ret(Call &c, T v) { c.retInt(v); }
};

// As in transformWith, only the type of the argument counts and the lambda is rebuilt with F{}.
// The lambdas passed in cast the library's count to int, the type that retInt is given here.
template <class F>
Overload hashCount(F) {
	return {0, [](Call &c) {
		ResultsHash *r;
		if (!c.self(T_ResultsHash, resultsHashSelf, r)) return;
		int out = 0;
		if (c.native([&] { out = F{}(*r); })) c.retInt(out);
	}};
}

// The list starts with methods written for this class and is then completed with the shared
// user-agent methods, less the one that would be listed twice.
ClassDef resultsHashClass() {
	std::vector<MethodDef> methods = {
		diagnostic<DeviceIdDiag>("getDeviceId"),
		diagnostic<DifferenceDiag>("getDifference"),
		diagnostic<MethodDiag>("getMethod"),
		diagnostic<DriftDiag>("getDrift"),
		{"getTrace", {{0, [](Call &c) {
			ResultsHash *r;
			if (!c.self(T_ResultsHash, resultsHashSelf, r)) return;
			std::string out;
			if (c.native([&] { out = r->getTrace(); })) c.retText(out);
		}}}},
		{"getMatchedNodes", {hashCount([](ResultsHash &r) { return static_cast<int>(r.getMatchedNodes()); })}},
		{"getIterations", {hashCount([](ResultsHash &r) { return static_cast<int>(r.getIterations()); })}},
	};
	// getDeviceId is left out because the diagnostic above already lists that name with both its
	// forms. Of the three shared methods, getUserAgent and getUserAgents are added, which makes
	// nine in all. The comparison uses string_view so that it looks at the characters and not at
	// the pointers. Moving out of m is fine, as the vector is a temporary that the loop keeps
	// alive until its end.
	for (MethodDef &m : userAgentMethods<ResultsHash, T_ResultsHash, &resultsHashSelf>()) {
		if (std::string_view(m.name) != "getDeviceId") methods.push_back(std::move(m));
	}
	return ClassDef{"ResultsHashSwig", T_ResultsHash, &deleteAs<ResultsHash>, "ResultsDeviceDetectionSwig",
		false, {}, std::move(methods)};
}
#endif

} // namespace

// Within this list a base comes before the classes that name it: ResultsBaseSwig, then
// ResultsDeviceDetectionSwig, then ResultsHashSwig, and EvidenceBaseSwig before
// EvidenceDeviceDetectionSwig. Keep that order when adding a class. With none of the macros
// defined nothing is added.
void addResultsClasses([[maybe_unused]] std::vector<ClassDef> &out) {
#ifdef QVX_HAVE_VALUE
	out.push_back(valueClass<StringValueKind>());
	out.push_back(valueClass<BoolValueKind>());
	out.push_back(valueClass<IntegerValueKind>());
	out.push_back(valueClass<ListValueKind>());
	out.push_back(valueClass<DoubleValueKind>());
#endif
#ifdef QVX_HAVE_RESULTS_BASE
	out.push_back(resultsBaseClass());
#endif
#ifdef QVX_HAVE_EVIDENCE_BASE
	out.push_back(evidenceBaseClass());
#endif
#ifdef QVX_HAVE_DEVICE_DETECTION
	out.push_back(evidenceDDClass());
	out.push_back(resultsDDClass());
#endif
#ifdef QVX_HAVE_HASH
	out.push_back(resultsHashClass());
#endif
}

} // namespace Quorvex::Binding
