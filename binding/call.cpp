/* Argument and result conversions of a Call, exception translation, and the generic
 * callbacks that check argument counts, choose an overload and run a wrapper. No C++
 * exception leaves a callback: everything a wrapper throws becomes a JavaScript Error. */
#include "call.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <node_buffer.h>

#include "native.hpp"

namespace Quorvex::Binding {
namespace {

// Carries calls from JavaScript into native wrappers and their results back. addMethods and
// createConstructorTemplate give each V8 function a Bound record as its data; the callbacks
// recover it, and runOverloads picks wrappers by argument count. A wrapper reads its arguments
// through Call, whose converters return false after reporting a failure to the sink, and answers
// through the ret functions. The sink decides whether a failure is thrown or merely lets the next
// overload be tried, so a wrapper has to stop at the first false.
constexpr double int64Limit = 9223372036854775808.0; // 2^63

// Reads a V8 string as UTF-8 into `out`, every character kept (embedded zeros too).
// Three bytes per UTF-16 unit bound the encoded form (a pair of units makes four, a lone
// surrogate the three of its replacement), so when that bound fits the capacity `out`
// already has, or a stack buffer, one pass writes it without measuring first and
// without an allocation beyond the text's own.
void utf8Into(v8::Isolate *isolate, v8::Local<v8::String> s, std::string &out) {
	// Without the first flag WriteUtf8 would add a zero where one fits and count it, and the
	// resize below would keep it as part of the text.
	constexpr int flags = v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8;
	const int units = s->Length();
	if (units == 0) {
		out.clear();
		return;
	}
	// WriteUtf8 takes its capacity as an int, so the tripled length has to fit one.
	if (units <= INT32_MAX / 3) {
		const std::size_t bound = static_cast<std::size_t>(units) * 3;
		if (bound <= out.capacity()) {
			out.resize(bound);
			int written = s->WriteUtf8(isolate, out.data(), static_cast<int>(bound), nullptr, flags);
			out.resize(static_cast<std::size_t>(written));
			return;
		}
		// Room for 512 units. A 10-unit ASCII text has a bound of 30 bytes, is written here, and
		// only its 10 bytes are copied out.
		constexpr std::size_t stackBytes = 1536;
		if (bound <= stackBytes) {
			char buffer[stackBytes];
			int written = s->WriteUtf8(isolate, buffer, static_cast<int>(bound), nullptr, flags);
			out.assign(buffer, static_cast<std::size_t>(written));
			return;
		}
	}
	int length = s->Utf8Length(isolate);
	out.resize(static_cast<std::size_t>(length));
	if (length > 0) s->WriteUtf8(isolate, out.data(), length, nullptr, flags);
}

// The descriptor of plain character pointers, looked up once.
TypeInfo *charType() {
	// The first answer is kept even if it is null, which is why the users of this function test it
	// before converting.
	static TypeInfo *t = typeQuery("_p_char");
	return t;
}

// A string, a `_p_char` proxy (its characters up to the first zero byte), or null.
enum class TextResult { Ok, Null, Mismatch };

TextResult readText(Call &c, int index, std::string &out) {
	v8::Local<v8::Value> v = c.info[index];
	if (v->IsString()) {
		utf8Into(c.isolate, v.As<v8::String>(), out);
		return TextResult::Ok;
	}
	void *p = nullptr;
	if (charType() != nullptr && convertPtr(v, &p, charType()) == codeOk) {
		// Tested before the assign, which needs a real character pointer. Null has its own result
		// so that callers can tell it from a wrong type.
		if (p == nullptr) return TextResult::Null;
		out.assign(static_cast<const char *>(p));
		return TextResult::Ok;
	}
	// "std::string *" is not in the type table, so nothing else converts.
	return TextResult::Mismatch;
}

// Truncation toward zero of a number, as the unsigned parameters check it.
bool truncated(v8::Local<v8::Value> v, double &out) {
	double d = v.As<v8::Number>()->Value();
	// NaN has to be refused here: it compares false with everything, so the callers' range tests
	// would let it through.
	if (std::isnan(d)) return false;
	// 3.9 becomes 3, and -0.5 becomes negative zero, which is not below 0 and so passes the
	// callers' tests as 0.
	out = std::trunc(d);
	return true;
}

void throwText(v8::Isolate *isolate, const std::string &text) {
	throwError(isolate, text);
}

// Bound stores its class untyped; the cast relies on bindMethod and bindConstructor putting a
// ClassDef there.
const ClassDef &classOf(const Bound *b) {
	return *static_cast<const ClassDef *>(b->cls);
}

// A single overload demands its exact argument count and reports straight through a PlainSink.
// With several, those of the right count run in table order until one succeeds or throws. With
// candidates of 1, 2 and 2 arguments, a call with two skips the first and tries the third only if
// the second reports a type mismatch. Order in the table therefore decides between candidates that
// accept the same values.
void runOverloads(const v8::FunctionCallbackInfo<v8::Value> &info, Bound *b,
	const std::vector<Overload> &overloads, int firstArg) {
	const std::string &where = b->where;
	v8::Isolate *isolate = info.GetIsolate();
	v8::Local<v8::Context> context = isolate->GetCurrentContext();
	if (overloads.size() == 1) {
		if (info.Length() != overloads[0].argc) {
			throwText(isolate, b->countText);
			return;
		}
		PlainSink sink(isolate);
		Call c{info, isolate, context, *b->state, sink, where, firstArg};
		overloads[0].fn(c);
		return;
	}
	OverloadSink sink(isolate);
	for (const Overload &o : overloads) {
		if (o.argc != info.Length()) continue;
		// The sink is shared by the candidates, so an earlier mismatch must be wiped or the next
		// one would count as failed too.
		sink.clear();
		Call c{info, isolate, context, *b->state, sink, where, firstArg};
		o.fn(c);
		if (!sink.failed()) return;
		// A failure other than a type mismatch was thrown: it is the caller's answer, and
		// no further candidate runs.
		if (sink.thrown()) return;
	}
	// Reached when no candidate has this argument count or each one that has it reported a
	// mismatch.
	throwText(isolate, b->noMatchText);
}

void methodCallback(const v8::FunctionCallbackInfo<v8::Value> &info) {
	auto *b = static_cast<Bound *>(info.Data().As<v8::External>()->Value());
	const auto &m = *static_cast<const MethodDef *>(b->member);
	try {
		// Messages number the receiver as argument 1, so the first JavaScript argument is 2.
		// Constructors have no receiver to count and pass 1.
		runOverloads(info, b, m.overloads, 2);
	} catch (const std::exception &e) {
		throwError(info.GetIsolate(), e.what());
	} catch (...) {
		throwError(info.GetIsolate(), "Unknown native failure");
	}
}

void constructorCallback(const v8::FunctionCallbackInfo<v8::Value> &info) {
	auto *b = static_cast<Bound *>(info.Data().As<v8::External>()->Value());
	const ClassDef &cls = classOf(b);
	try {
		// A call without new, or on an object without an internal field, has nowhere to attach the
		// native object.
		if (!info.IsConstructCall() || info.This()->InternalFieldCount() < 1) {
			throwText(info.GetIsolate(), "Illegal call of constructor _wrap_" + b->where + ".");
			return;
		}
		// Until a native object is attached the field reads as "no record".
		info.This()->SetAlignedPointerInInternalField(0, nullptr);
		runOverloads(info, b, cls.ctor, 1);
	} catch (const std::exception &e) {
		throwError(info.GetIsolate(), e.what());
	} catch (...) {
		throwError(info.GetIsolate(), "Unknown native failure");
	}
}

void refuseCallback(const v8::FunctionCallbackInfo<v8::Value> &info) {
	auto *b = static_cast<Bound *>(info.Data().As<v8::External>()->Value());
	// The object already exists when construction is refused, so its field is still set to a
	// defined value.
	if (info.IsConstructCall() && info.This()->InternalFieldCount() >= 1) {
		info.This()->SetAlignedPointerInInternalField(0, nullptr);
	}
	try {
		// Joining the message can allocate and therefore throw, hence the handler around it.
		throwText(info.GetIsolate(),
			std::string("Class ") + classOf(b).name + " can not be instantiated");
	} catch (...) {
		throwError(info.GetIsolate(), "Unknown native failure");
	}
}

// The message texts are built once here instead of on each call: class Foo and method bar give
// "Foo_bar" and "Illegal number of arguments for _wrap_Foo_bar.".
v8::Local<v8::External> bindMethod(ModuleState &state, const ClassDef &cls, const MethodDef &m) {
	std::string where = std::string(cls.name) + "_" + m.name;
	std::string count = "Illegal number of arguments for _wrap_" + where + ".";
	std::string noMatch = std::string("Illegal arguments for function ") + m.name + ".";
	state.bindings.push_back(Bound{&state, &cls, &m, std::move(where), std::move(count), std::move(noMatch)});
	// V8 keeps this raw address, so entries in bindings must neither move when more are added nor
	// go away while the functions can be called.
	return v8::External::New(state.isolate, &state.bindings.back());
}

v8::Local<v8::External> bindConstructor(ModuleState &state, const ClassDef &cls) {
	std::string where = std::string("new_") + cls.name;
	std::string count = "Illegal number of arguments for _wrap_" + where + ".";
	std::string noMatch = std::string("Illegal arguments for construction of _exports_") + cls.name;
	// The member is null here; the constructor callbacks use only the class.
	state.bindings.push_back(Bound{&state, &cls, nullptr, std::move(where), std::move(count), std::move(noMatch)});
	return v8::External::New(state.isolate, &state.bindings.back());
}

} // namespace

// Turns a position into the number shown to the caller: in a method, index 0 becomes argument 2,
// and a negative index means the receiver, argument 1. The general codeError is reported as a type
// error.
void Call::fail(int code, int index, std::string_view spelling) {
	int argument = index < 0 ? 1 : index + firstArg;
	if (code == codeError) code = codeTypeError;
	sink.report(code, argumentMessage(where, argument, spelling, code == codeNullReference));
}

bool Call::textRef(int index, std::string_view spelling, std::string &out) {
	switch (readText(*this, index, out)) {
	case TextResult::Ok: return true;
	case TextResult::Null: fail(codeNullReference, index, spelling); return false;
	default: fail(codeTypeError, index, spelling); return false;
	}
}

// Unlike textRef, a null pointer counts here as an ordinary type mismatch, not as a null
// reference.
bool Call::textValue(int index, std::string_view spelling, std::string &out) {
	if (readText(*this, index, out) == TextResult::Ok) return true;
	fail(codeTypeError, index, spelling);
	return false;
}

// A string is copied into out.text and chars points into that copy, so out must stay in place
// while chars is used. A proxy's pointer is passed on uncopied, null included.
bool Call::cText(int index, std::string_view spelling, CText &out) {
	v8::Local<v8::Value> v = info[index];
	if (v->IsString()) {
		utf8Into(isolate, v.As<v8::String>(), out.text);
		out.chars = out.text.c_str();
		return true;
	}
	void *p = nullptr;
	if (charType() != nullptr && convertPtr(v, &p, charType()) == codeOk) {
		out.chars = static_cast<const char *>(p);
		return true;
	}
	fail(codeTypeError, index, spelling);
	return false;
}

// Wraps out-of-range numbers instead of refusing them, unlike uint32: 4294967297 gives 1,
// 3000000000 gives -1294967296 and NaN gives 0.
bool Call::int32(int index, std::string_view spelling, int32_t &out) {
	v8::Local<v8::Value> v = info[index];
	if (!v->IsNumber()) {
		fail(codeTypeError, index, spelling);
		return false;
	}
	// Converting a double outside the int64_t range is undefined, so it is clamped first. The
	// bounds differ because -2^63 fits and 2^63 does not.
	double d = v.As<v8::Number>()->Value();
	int64_t wide;
	if (std::isnan(d)) wide = 0;
	else if (d >= int64Limit) wide = std::numeric_limits<int64_t>::max();
	else if (d < -int64Limit) wide = std::numeric_limits<int64_t>::min();
	else wide = static_cast<int64_t>(d);
	// Keeps the low 32 bits; a number clamped to the int64_t maximum, such as 1e30, therefore ends
	// as -1.
	out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
	return true;
}

bool Call::uint32(int index, std::string_view spelling, uint32_t &out, uint32_t max) {
	v8::Local<v8::Value> v = info[index];
	if (!v->IsNumber()) {
		fail(codeTypeError, index, spelling);
		return false;
	}
	double t;
	// The ceiling is INT32_MAX although the result is unsigned, so 3000000000 is an overflow; max
	// can only lower it.
	if (!truncated(v, t) || t < 0 || t > INT32_MAX || t > max) {
		fail(codeOverflow, index, spelling);
		return false;
	}
	out = static_cast<uint32_t>(t);
	return true;
}

bool Call::size(int index, std::string_view spelling, std::size_t &out) {
	v8::Local<v8::Value> v = info[index];
	if (!v->IsNumber()) {
		fail(codeTypeError, index, spelling);
		return false;
	}
	double t;
	// The limit itself is excluded: the largest int64_t has no exact double and would round up to
	// 2^63.
	if (!truncated(v, t) || t < 0 || t >= int64Limit) {
		fail(codeOverflow, index, spelling);
		return false;
	}
	out = static_cast<std::size_t>(t);
	return true;
}

bool Call::boolean(int index, std::string_view spelling, bool &out) {
	v8::Local<v8::Value> v = info[index];
	// Truthy values are not converted: 1 or "true" is a type error.
	if (!v->IsBoolean()) {
		fail(codeTypeError, index, spelling);
		return false;
	}
	out = v->IsTrue();
	return true;
}

// Neither branch copies: out.ptr refers to the caller's memory and is good only as long as that
// is. Only an array has a known length, which sized records for checkLength.
bool Call::bytes(int index, std::string_view spelling, Bytes &out) {
	v8::Local<v8::Value> v = info[index];
	if (v->IsUint8Array()) {
		out.ptr = reinterpret_cast<unsigned char *>(node::Buffer::Data(v));
		out.available = node::Buffer::Length(v);
		out.sized = true;
		return true;
	}
	void *p = nullptr;
	int rc = convertPtr(v, &p, typeOf(T_unsigned_char));
	if (rc != codeOk) {
		fail(rc, index, spelling);
		return false;
	}
	out.ptr = static_cast<unsigned char *>(p);
	return true;
}

bool Call::checkLength(const Bytes &b, int32_t length, int index, std::string_view spelling) {
	// For an array of 10 bytes, a length of 10 passes while 11 and -1 are value errors.
	if (b.sized && (length < 0 || static_cast<std::size_t>(length) > b.available)) {
		fail(codeValueError, index, spelling);
		return false;
	}
	return true;
}

void Call::reportNative(int code, const char *text) {
	sink.report(code, text != nullptr ? text : "");
}

void Call::retSize(std::size_t v) {
	// Larger sizes go out as doubles, which are exact up to 2^53.
	if (v <= UINT32_MAX) info.GetReturnValue().Set(static_cast<uint32_t>(v));
	else info.GetReturnValue().Set(static_cast<double>(v));
}

void Call::retText(std::string_view v) {
	v8::Local<v8::String> s;
	// The length is passed as an int, so it is checked before the cast. A text too long for V8
	// gives undefined, and embedded zeros survive, unlike in the overload for character pointers.
	if (v.size() > static_cast<std::size_t>(INT32_MAX) ||
		!v8::String::NewFromUtf8(isolate, v.data(), v8::NewStringType::kNormal,
			static_cast<int>(v.size())).ToLocal(&s)) {
		info.GetReturnValue().SetUndefined();
		return;
	}
	info.GetReturnValue().Set(s);
}

void Call::retText(const char *v) {
	if (v == nullptr) {
		info.GetReturnValue().SetUndefined();
		return;
	}
	retText(std::string_view(v));
}

void Call::retObject(void *ptr, TypeId type, bool owned, bool keepReceiver,
	void (*destroy)(void *)) {
	v8::Local<v8::Value> obj;
	if (!newPointerObject(state, context, ptr, typeOf(type), owned, destroy).ToLocal(&obj)) {
		return; // an exception is pending
	}
	// Storing the receiver on the result keeps it from being collected while the result is
	// reachable, as a pointer into the receiver's native object needs.
	if (keepReceiver && obj->IsObject()) {
		v8::Local<v8::Value> self = info.This();
		(void)obj.As<v8::Object>()->SetPrivate(context, state.ownerKey.Get(isolate), self);
	}
	info.GetReturnValue().Set(obj);
}

// Ties a value's lifetime to the receiver. The key is looked up by name, so using the same slot
// again replaces the earlier value and lets it go.
void Call::keep(v8::Local<v8::Value> value, const char *slot) {
	v8::Local<v8::Private> key = v8::Private::ForApi(isolate,
		v8::String::NewFromUtf8(isolate, slot).ToLocalChecked());
	(void)info.This()->SetPrivate(context, key, value);
}

void Call::accountReceiver(std::size_t bytes) {
	// Caps the addition so that the base size plus bytes cannot overflow int64_t. The sum passed
	// on is the whole size, not a change to it.
	constexpr auto most = static_cast<std::size_t>(INT64_MAX - proxyExternalBytes);
	setExternalSize(state, recordOf(info.This()),
		proxyExternalBytes + static_cast<int64_t>(bytes < most ? bytes : most));
}

void Call::construct(void *ptr, TypeId type) {
	// The receiver becomes the result only if the pointer was attached to it.
	if (setPrivateData(state, info.This(), ptr, typeOf(type), true)) info.GetReturnValue().Set(info.This());
}

// Call this only from inside a catch block: the bare throw raises the current exception again, and
// with none active it ends the process. Handlers are tried from the top, so the std::exception one
// must stay below invalid_argument, or that would lose its value error code.
void translateCurrentException(Call &c) {
	try {
		throw;
	}
#ifdef QVX_HAVE_EXCEPTIONS
	catch (const Quorvex::Common::FatalException &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (const Quorvex::Common::NotImplementedException &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (const Quorvex::Common::InvalidPropertyException &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (const Quorvex::Common::EvidenceException &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (const Quorvex::Common::TooManyValuesException &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (const Quorvex::Common::NoValuesAvailableException &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (const Quorvex::Common::StatusCodeException &e) { c.reportNative(codeRuntimeError, e.what()); }
#endif
	catch (const std::runtime_error &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (const std::invalid_argument &e) { c.reportNative(codeValueError, e.what()); }
	// Outside the translated family (allocation failures, container length errors):
	// still never crosses into the host.
	catch (const std::exception &e) { c.reportNative(codeRuntimeError, e.what()); }
	catch (...) { c.reportNative(codeRuntimeError, "Unknown native failure"); }
}

void addMethods(ModuleState &state, const ClassDef &cls, v8::Local<v8::FunctionTemplate> tmpl) {
	v8::Isolate *isolate = state.isolate;
	v8::Local<v8::ObjectTemplate> proto = tmpl->PrototypeTemplate();
	for (const MethodDef &m : cls.methods) {
		proto->Set(isolate, m.name,
			v8::FunctionTemplate::New(isolate, methodCallback, bindMethod(state, cls, m)));
	}
}

v8::Local<v8::FunctionTemplate> createConstructorTemplate(ModuleState &state, const ClassDef &cls) {
	v8::Local<v8::FunctionTemplate> tmpl = createClassTemplate(state, cls.name);
	// A class that cannot be constructed still gets a Bound record, because refuseCallback takes
	// the class name from it.
	tmpl->SetCallHandler(cls.constructible ? constructorCallback : refuseCallback,
		bindConstructor(state, cls));
	return tmpl;
}

} // namespace Quorvex::Binding
