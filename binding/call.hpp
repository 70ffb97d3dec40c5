/* One call from JavaScript into a wrapper: the class and member definitions the
 * wrappers are described by, and the Call context through which a wrapper converts its
 * receiver and arguments, runs the native operation with its exceptions translated and
 * sets its result. A conversion that fails reports to the call's error sink and returns
 * false; the wrapper then returns at once. */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <v8.h>

#include "errors.hpp"
#include "proxy.hpp"
#include "types.hpp"

namespace Quorvex::Binding {

struct Call;
using Wrapper = void (*)(Call &);

struct Overload {
	int argc;
	Wrapper fn;
};

struct MethodDef {
	const char *name;
	std::vector<Overload> overloads; // one: not overloaded; several: tried in order
};

struct ClassDef {
	const char *name;
	TypeId type;
	void (*destroy)(void *);
	const char *base;               // the class whose template this one inherits, or null
	bool constructible;
	std::vector<Overload> ctor;
	std::vector<MethodDef> methods;
	// Extra set-up of the exported function (the static accessor of the engine class).
	void (*decorate)(ModuleState &, v8::Local<v8::Context>, v8::Local<v8::Function>) = nullptr;
};

// A zero-terminated text argument: null stays null.
struct CText {
	std::string text;
	const char *chars = nullptr; // null, into `text`, or a `_p_char` proxy's pointer
	const char *c_str() const { return chars; }
};

// A byte-pointer argument: null, a `_p_unsigned_char` proxy's pointer, or the bytes of
// a Buffer or Uint8Array, whose size is then known.
struct Bytes {
	unsigned char *ptr = nullptr;
	std::size_t available = 0;
	bool sized = false;
};

struct Call {
	const v8::FunctionCallbackInfo<v8::Value> &info;
	v8::Isolate *isolate;
	v8::Local<v8::Context> context;
	ModuleState &state;
	ErrorSink &sink;
	std::string_view where; // the method part of messages: "Class_method" or "new_Class"
	int firstArg;           // message number of the first JavaScript argument

	// Reports a failed conversion of JavaScript argument `index` (-1: the receiver).
	void fail(int code, int index, std::string_view spelling);

	// The receiver as a pointer of the class's type; a null pointer is refused.
	template <class T>
	bool self(TypeId type, std::string_view spelling, T *&out) {
		void *p = nullptr;
		int rc = convertPtr(info.This(), &p, typeOf(type));
		if (rc != codeOk || p == nullptr) {
			fail(rc != codeOk ? rc : codeTypeError, -1, spelling);
			return false;
		}
		out = static_cast<T *>(p);
		return true;
	}

	// An object argument. `nullable` false: null is refused as a null reference.
	template <class T>
	bool object(int index, TypeId type, std::string_view spelling, T *&out, bool nullable = true) {
		void *p = nullptr;
		int rc = convertPtr(info[index], &p, typeOf(type));
		if (rc != codeOk) {
			fail(rc, index, spelling);
			return false;
		}
		if (p == nullptr && !nullable) {
			fail(codeNullReference, index, spelling);
			return false;
		}
		out = static_cast<T *>(p);
		return true;
	}

	// A text passed by reference (null refused as a null reference) or by value (null
	// refused as a type mismatch).
	bool textRef(int index, std::string_view spelling, std::string &out);
	bool textValue(int index, std::string_view spelling, std::string &out);
	bool cText(int index, std::string_view spelling, CText &out);
	bool int32(int index, std::string_view spelling, int32_t &out);
	bool uint32(int index, std::string_view spelling, uint32_t &out, uint32_t max = INT32_MAX);
	bool size(int index, std::string_view spelling, std::size_t &out);
	bool boolean(int index, std::string_view spelling, bool &out);
	bool bytes(int index, std::string_view spelling, Bytes &out);
	// Refuses a length beyond the bytes of a Buffer or Uint8Array, or negative with one.
	bool checkLength(const Bytes &b, int32_t length, int index, std::string_view spelling);

	// Runs the native operation, translating the exceptions of the native layer.
	template <class F>
	bool native(F &&f);
	void reportNative(int code, const char *text);

	void ret(v8::Local<v8::Value> v) { info.GetReturnValue().Set(v); }
	void retBool(bool v) { info.GetReturnValue().Set(v); }
	void retInt(int32_t v) { info.GetReturnValue().Set(v); }
	void retUint(uint32_t v) { info.GetReturnValue().Set(v); }
	void retNumber(double v) { info.GetReturnValue().Set(v); }
	void retSize(std::size_t v);
	void retText(std::string_view v);
	void retText(const char *v);
	// A proxy for a returned pointer. A borrowed object keeps the receiver alive through
	// a private reference, since it points into the receiver's native object.
	void retObject(void *ptr, TypeId type, bool owned, bool keepReceiver = false,
		void (*destroy)(void *) = nullptr);
	// An owning proxy for an object made with InlineObject<T>::make.
	template <class T>
	void retInline(const InlineObject<T> &o, TypeId type) {
		v8::Local<v8::Value> obj;
		if (newInlineObject(state, context, o.storage, o.object, typeOf(type),
				&InlineObject<T>::destroyInPlace).ToLocal(&obj)) {
			info.GetReturnValue().Set(obj);
		}
	}
	// Makes the receiver of a constructor the owning proxy of `ptr`.
	void construct(void *ptr, TypeId type);
	// Tells the isolate that the receiver's native object holds `bytes` beyond its proxy.
	void accountReceiver(std::size_t bytes);
	// Keeps `value` reachable as long as the receiver is.
	void keep(v8::Local<v8::Value> value, const char *slot);
};

// Throws the native exceptions of the translated family (and any other) as reports.
void translateCurrentException(Call &c);

template <class F>
bool Call::native(F &&f) {
	try {
		f();
		return true;
	} catch (...) {
		translateCurrentException(*this);
		return false;
	}
}

// Builds the per-context templates of one class and the callbacks of its members.
void addMethods(ModuleState &state, const ClassDef &cls, v8::Local<v8::FunctionTemplate> tmpl);
v8::Local<v8::FunctionTemplate> createConstructorTemplate(ModuleState &state, const ClassDef &cls);

} // namespace Quorvex::Binding
