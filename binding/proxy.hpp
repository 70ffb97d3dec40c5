/* Proxies: the JavaScript objects that stand for native objects. Each proxy's single
 * internal field points to a ProxyRecord holding the native pointer, the descriptor it
 * was wrapped as, whether JavaScript owns it, and a weak handle through which the
 * collector's notice frees it. Templates are per context (an isolate's templates cannot
 * serve another isolate), so each context that loads the module gets a ModuleState,
 * which also keeps the list of its live records for the environment cleanup hook. */
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <v8.h>

#include "types.hpp"

namespace Quorvex::Binding {

struct ModuleState;

// What a callback of this context needs: the state, the definition it serves and its
// message texts, made once.
struct Bound {
	ModuleState *state;
	const void *cls;
	const void *member;
	std::string where;       // "Class_method" or "new_Class"
	std::string countText;   // the wrong-count message
	std::string noMatchText; // the message when no overload accepts the arguments
};

// Marks a record of this module: objects of other native code may also carry an
// internal field, and must not be taken for proxies.
constexpr uint64_t proxyMagic = 0x51564b50524f5859ull;

struct ProxyRecord {
	uint64_t magic;
	bool owned;
	void *ptr;
	TypeInfo *type;
	v8::Global<v8::Object> handle;
	void (*destroy)(void *); // set when the native object is to be deleted with the proxy
	ModuleState *state;      // null once the state was torn down
	bool dying;              // the first-pass weak callback ran
	int64_t external;        // bytes reported to the isolate for this proxy, given back with it
	ProxyRecord *prev;
	ProxyRecord *next;
};

// What every proxy reports to the isolate; an engine adds the memory of its data set
// (setExternalSize), which the collector could not see otherwise.
constexpr int64_t proxyExternalBytes = 1000;

struct ModuleState {
	v8::Isolate *isolate;
	std::vector<v8::Global<v8::FunctionTemplate>> classTemplates; // by export index
	v8::Global<v8::FunctionTemplate> proxyTemplate;               // "SwigProxy"
	v8::Global<v8::Private> ownerKey; // keeps the owner of a borrowed object alive
	ProxyRecord *live = nullptr;      // every record of this context not yet freed
	std::deque<Bound> bindings;       // callback data, stable addresses

	explicit ModuleState(v8::Isolate *iso) : isolate(iso) {}
	void link(ProxyRecord *r);
	void unlink(ProxyRecord *r);
};

// Creates a record for `ptr` and attaches it to the object (internal field 0), with a
// weak handle; reports 1000 bytes of external memory. `destroy` overrides the class
// record's deleter for owned objects whose type has no class (the component byte).
// When no record can be made, an owned object is deleted, an Error thrown and false
// returned.
bool setPrivateData(ModuleState &state, v8::Local<v8::Object> obj, void *ptr, TypeInfo *type,
	bool owned, void (*destroy)(void *) = nullptr);

// An owned native object made in one allocation with the record of its proxy: results
// hand out several small value objects per request, each living exactly as long as its
// proxy. The record is built at the start of the storage when the proxy is made, and
// freeing the record frees the object's storage with it.
template <class T>
struct InlineObject {
	void *storage = nullptr; // where the record goes
	T *object = nullptr;

	static constexpr std::size_t offset =
		(sizeof(ProxyRecord) + alignof(T) - 1) / alignof(T) * alignof(T);
	static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

	// Throws as `new T(args...)` would, and then leaves nothing allocated.
	template <class... A>
	static InlineObject make(A &&...args) {
		void *storage = ::operator new(offset + sizeof(T));
		try {
			T *object = new (static_cast<char *>(storage) + offset) T(std::forward<A>(args)...);
			return {storage, object};
		} catch (...) {
			::operator delete(storage);
			throw;
		}
	}
	static void destroyInPlace(void *p) { static_cast<T *>(p)->~T(); }
};

// A new owning proxy for an inline object (see InlineObject), of the class of `type`. When
// the instance cannot be made, the object is destroyed, its storage freed and an empty
// handle returned.
v8::MaybeLocal<v8::Value> newInlineObject(ModuleState &state, v8::Local<v8::Context> context,
	void *storage, void *object, TypeInfo *type, void (*destroyInPlace)(void *));

// Reports `bytes` in place of what the record reported so far (the difference goes to
// the isolate now); the record gives back the whole amount when it is freed.
void setExternalSize(ModuleState &state, ProxyRecord *r, int64_t bytes);

// A new proxy for `ptr` of the class of `type` (or "SwigProxy" when it has none);
// JavaScript null for a null pointer. When the instance cannot be made and the object
// was owned, it is deleted and an empty handle returned.
v8::MaybeLocal<v8::Value> newPointerObject(ModuleState &state, v8::Local<v8::Context> context,
	void *ptr, TypeInfo *type, bool owned, void (*destroy)(void *) = nullptr);

// The record behind a proxy, or null when `value` is not one.
ProxyRecord *recordOf(v8::Local<v8::Value> value);

// Conversion result codes.
constexpr int codeOk = 0;
constexpr int codeError = -1;
constexpr int codeRuntimeError = -3;
constexpr int codeTypeError = -5;
constexpr int codeOverflow = -7;
constexpr int codeValueError = -9;
constexpr int codeNullReference = -13;

// Converts a JavaScript value to a pointer of `type` (null: any type). Null converts
// to a null pointer with success.
int convertPtr(v8::Local<v8::Value> value, void **out, TypeInfo *type);

// A class template: no call handler, the class name, one internal field, and the
// "equals" and "getCPtr" prototype methods.
v8::Local<v8::FunctionTemplate> createClassTemplate(ModuleState &state, const char *name);

// The environment cleanup hook: frees what the context still owns, clears its weak
// handles and its templates, and deletes the state.
void cleanupState(void *state);

} // namespace Quorvex::Binding
