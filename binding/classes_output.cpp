/* The output classes: the JSON serializer of all values of hash results, and the
 * transform of client-hints reports into request headers. */
#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {
namespace {

#ifdef QVX_HAVE_SERIALIZER
using Quorvex::DeviceDetection::Hash::ResultsHash;
using Quorvex::DeviceDetection::Hash::ResultsHashSerializer;

// Each handler built here follows one pattern: convert the receiver and the arguments, run the
// library call inside c.native, and give a result back only when that call reports success.
ClassDef serializerClass() {
	return ClassDef{"ResultsHashSerializer", T_ResultsHashSerializer, &deleteAs<ResultsHashSerializer>, nullptr,
		true,
		{
			{0, [](Call &c) {
				ResultsHashSerializer *s = nullptr;
				// The constructor runs inside c.native, and construct is reached only when that
				// reports success, so a null s is not handed over.
				if (c.native([&] { s = new ResultsHashSerializer(); })) c.construct(s, T_ResultsHashSerializer);
			}},
			{1, [](Call &c) {
				std::size_t size;
				if (!c.size(0, "std::size_t", size)) return;
				ResultsHashSerializer *s = nullptr;
				if (c.native([&] { s = new ResultsHashSerializer(size); })) c.construct(s, T_ResultsHashSerializer);
			}},
		},
		{
			{"allValuesJson", {{1, [](Call &c) {
				ResultsHashSerializer *s;
				ResultsHash *results;
				// The || stops at the first failed conversion, so the argument is converted only
				// once the receiver has been.
				if (!c.self(T_ResultsHashSerializer, "ResultsHashSerializer *", s) ||
					!c.object(0, T_ResultsHash, "ResultsHash *", results)) return;
				std::string out;
				if (c.native([&] { out = s->allValuesJson(results); })) c.retText(out);
			}}}},
		}};
}
#endif

#ifdef QVX_HAVE_TRANSFORM
using Quorvex::DeviceDetection::Transform;

template <class F>
Overload transformWith(F) {
	// The unnamed parameter only fixes the type F; the handler builds its own F with F{}, which
	// works for lambdas that capture nothing.
	return {1, [](Call &c) {
		Transform *t;
		std::string input;
		if (!c.self(T_Transform, "Transform *", t) || !c.textRef(0, "std::string const &", input)) return;
		StringMap *out = nullptr;
		// The headers go into a new heap map, which this handler does not touch again after
		// retObject. On failure out stays null and nothing is returned.
		if (c.native([&] { out = new StringMap(F{}(*t, input)); })) c.retObject(out, T_MapStringString, true);
	}};
}

ClassDef transformClass() {
	return ClassDef{"Transform", T_Transform, &deleteAs<Transform>, nullptr, true,
		{
			{0, [](Call &c) {
				Transform *t = nullptr;
				if (c.native([&] { t = new Transform(); })) c.construct(t, T_Transform);
			}},
			{1, [](Call &c) {
				std::size_t size;
				if (!c.size(0, "size_t", size)) return;
				Transform *t = nullptr;
				if (c.native([&] { t = new Transform(size); })) c.construct(t, T_Transform);
			}},
		},
		{
			{"fromJsonGHEV", {transformWith([](Transform &t, const std::string &s) { return t.fromJsonGHEV(s); })}},
			{"fromBase64GHEV", {transformWith([](Transform &t, const std::string &s) { return t.fromBase64GHEV(s); })}},
			{"fromSUA", {transformWith([](Transform &t, const std::string &s) { return t.fromSUA(s); })}},
		}};
}
#endif

} // namespace

// With neither macro defined the body is empty, hence the maybe_unused on the parameter.
void addOutputClasses([[maybe_unused]] std::vector<ClassDef> &out) {
#ifdef QVX_HAVE_SERIALIZER
	out.push_back(serializerClass());
#endif
#ifdef QVX_HAVE_TRANSFORM
	out.push_back(transformClass());
#endif
}

} // namespace Quorvex::Binding
