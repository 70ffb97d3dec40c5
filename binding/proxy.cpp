/* Proxy records, weak callbacks, pointer conversion, the shared prototype methods
 * "equals" and "getCPtr", and the cleanup of a context's state when its environment is
 * torn down (a worker ending while proxies are alive). */
#include "proxy.hpp"

#include <new>

#include "errors.hpp"

namespace Quorvex::Binding {
namespace {

void freeNative(ProxyRecord *r) {
	if (r->destroy != nullptr && r->ptr != nullptr) {
		void *p = r->ptr;
		r->ptr = nullptr;
		try {
			r->destroy(p);
		} catch (...) {
			// A destructor that throws must not unwind into the collector.
		}
	}
	r->destroy = nullptr;
}

// Records are raw storage with a record constructed at its start (an inline proxy's
// object follows it), made by ::operator new and given back the same way.
ProxyRecord *makeRecord(void *storage, bool owned, void *ptr, TypeInfo *type, ModuleState &state) {
	return new (storage) ProxyRecord{proxyMagic, owned, ptr, type, {}, nullptr, &state, false,
		0, nullptr, nullptr};
}

void freeRecord(ProxyRecord *r) {
	r->magic = 0;
	r->~ProxyRecord();
	::operator delete(static_cast<void *>(r));
}

// Second pass: V8 may be called again; the native object goes and the memory is given back.
void secondPass(const v8::WeakCallbackInfo<ProxyRecord> &data) {
	ProxyRecord *r = data.GetParameter();
	if (r->state != nullptr) r->state->unlink(r);
	freeNative(r);
	data.GetIsolate()->AdjustAmountOfExternalAllocatedMemory(-r->external);
	freeRecord(r);
}

// First pass: only the handle may be touched here.
void firstPass(const v8::WeakCallbackInfo<ProxyRecord> &data) {
	ProxyRecord *r = data.GetParameter();
	r->handle.Reset();
	r->dying = true;
	data.SetSecondPassCallback(secondPass);
}

void equalsCallback(const v8::FunctionCallbackInfo<v8::Value> &info) {
	v8::Isolate *isolate = info.GetIsolate();
	if (info.Length() != 1) {
		throwError(isolate, "Illegal number of arguments for equals.");
		return;
	}
	ProxyRecord *self = recordOf(info.This());
	if (self == nullptr) {
		throwError(isolate, "Could not get pointer from 'this' object for equals.");
		return;
	}
	ProxyRecord *other = recordOf(info[0]);
	if (other == nullptr) {
		throwError(isolate, "in method 'equals', argument 1 of type 'void *'");
		return;
	}
	info.GetReturnValue().Set(self->ptr == other->ptr);
}

void getCPtrCallback(const v8::FunctionCallbackInfo<v8::Value> &info) {
	ProxyRecord *self = recordOf(info.This());
	if (self == nullptr) {
		throwError(info.GetIsolate(), "in method 'getCPtr', argument 1 of type 'void *'");
		return;
	}
	info.GetReturnValue().Set(
		static_cast<double>(reinterpret_cast<uintptr_t>(self->ptr)));
}

} // namespace

void ModuleState::link(ProxyRecord *r) {
	r->prev = nullptr;
	r->next = live;
	if (live != nullptr) live->prev = r;
	live = r;
}

void ModuleState::unlink(ProxyRecord *r) {
	if (r->prev != nullptr) r->prev->next = r->next; else live = r->next;
	if (r->next != nullptr) r->next->prev = r->prev;
	r->prev = r->next = nullptr;
}

namespace {

// The record in an object's first internal field, or null when the field holds none
// of this module's records.
ProxyRecord *fieldRecord(v8::Local<v8::Object> obj) {
	if (obj->InternalFieldCount() < 1) return nullptr;
	void *p = obj->GetAlignedPointerFromInternalField(0);
	if (p == nullptr || (reinterpret_cast<uintptr_t>(p) & (alignof(ProxyRecord) - 1)) != 0) return nullptr;
	auto *r = static_cast<ProxyRecord *>(p);
	return r->magic == proxyMagic ? r : nullptr;
}

} // namespace

ProxyRecord *recordOf(v8::Local<v8::Value> value) {
	if (value.IsEmpty() || !value->IsObject()) return nullptr;
	return fieldRecord(value.As<v8::Object>());
}

namespace {

void (*ownedDeleter(TypeInfo *type, bool owned, void (*destroy)(void *)))(void *) {
	if (!owned) return nullptr;
	if (destroy != nullptr) return destroy;
	return type != nullptr && type->clientdata != nullptr ? type->clientdata->destroy : nullptr;
}

} // namespace

namespace {

void attachRecord(ModuleState &state, v8::Local<v8::Object> obj, ProxyRecord *r) {
	state.isolate->AdjustAmountOfExternalAllocatedMemory(proxyExternalBytes);
	r->external = proxyExternalBytes;
	obj->SetAlignedPointerInInternalField(0, r);
	r->handle.Reset(state.isolate, obj);
	r->handle.SetWeak(r, firstPass, v8::WeakCallbackType::kParameter);
	state.link(r);
}

// The instance template of the class of `type`, or of "SwigProxy" when it has none.
v8::Local<v8::ObjectTemplate> instanceTemplateOf(ModuleState &state, TypeInfo *type) {
	v8::Isolate *isolate = state.isolate;
	if (type != nullptr && type->clientdata != nullptr &&
		static_cast<std::size_t>(type->clientdata->index) < state.classTemplates.size() &&
		!state.classTemplates[type->clientdata->index].IsEmpty()) {
		return state.classTemplates[type->clientdata->index].Get(isolate)->InstanceTemplate();
	}
	return state.proxyTemplate.Get(isolate)->InstanceTemplate();
}

} // namespace

void setExternalSize(ModuleState &state, ProxyRecord *r, int64_t bytes) {
	if (r == nullptr || r->dying || bytes == r->external) return;
	state.isolate->AdjustAmountOfExternalAllocatedMemory(bytes - r->external);
	r->external = bytes;
}

bool setPrivateData(ModuleState &state, v8::Local<v8::Object> obj, void *ptr, TypeInfo *type,
	bool owned, void (*destroy)(void *)) {
	void *storage = ::operator new(sizeof(ProxyRecord), std::nothrow);
	void (*del)(void *) = ownedDeleter(type, owned, destroy);
	if (storage == nullptr) {
		// Without a record nothing would ever free the object.
		if (del != nullptr && ptr != nullptr) del(ptr);
		throwError(state.isolate, "Out of memory creating a proxy");
		return false;
	}
	ProxyRecord *r = makeRecord(storage, owned, ptr, type, state);
	r->destroy = del;
	attachRecord(state, obj, r);
	return true;
}

v8::MaybeLocal<v8::Value> newInlineObject(ModuleState &state, v8::Local<v8::Context> context,
	void *storage, void *object, TypeInfo *type, void (*destroyInPlace)(void *)) {
	v8::Local<v8::Object> obj;
	if (!instanceTemplateOf(state, type)->NewInstance(context).ToLocal(&obj)) {
		destroyInPlace(object);
		::operator delete(storage);
		return {};
	}
	ProxyRecord *r = makeRecord(storage, true, object, type, state);
	r->destroy = destroyInPlace;
	attachRecord(state, obj, r);
	return obj;
}

v8::MaybeLocal<v8::Value> newPointerObject(ModuleState &state, v8::Local<v8::Context> context,
	void *ptr, TypeInfo *type, bool owned, void (*destroy)(void *)) {
	if (ptr == nullptr) return v8::Null(state.isolate);
	v8::Local<v8::Object> obj;
	if (!instanceTemplateOf(state, type)->NewInstance(context).ToLocal(&obj)) {
		if (void (*del)(void *) = ownedDeleter(type, owned, destroy)) del(ptr);
		return {};
	}
	if (!setPrivateData(state, obj, ptr, type, owned, destroy)) return {};
	return obj;
}

int convertPtr(v8::Local<v8::Value> value, void **out, TypeInfo *type) {
	if (value->IsNull()) {
		*out = nullptr;
		return codeOk;
	}
	if (!value->IsObject()) return codeTypeError;
	v8::Local<v8::Object> obj = value.As<v8::Object>();
	if (obj->InternalFieldCount() < 1) return codeError;
	ProxyRecord *r = fieldRecord(obj);
	if (r == nullptr) return codeError;
	if (type == nullptr || type == r->type) {
		*out = r->ptr;
		return codeOk;
	}
	CastInfo *cast = typeCheck(r->type, type);
	if (cast == nullptr) return codeTypeError;
	*out = typeCast(cast, r->ptr);
	return codeOk;
}

v8::Local<v8::FunctionTemplate> createClassTemplate(ModuleState &state, const char *name) {
	v8::Isolate *isolate = state.isolate;
	v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
	tmpl->SetClassName(v8::String::NewFromUtf8(isolate, name).ToLocalChecked());
	tmpl->InstanceTemplate()->SetInternalFieldCount(1);
	v8::Local<v8::ObjectTemplate> proto = tmpl->PrototypeTemplate();
	proto->Set(isolate, "equals", v8::FunctionTemplate::New(isolate, equalsCallback));
	proto->Set(isolate, "getCPtr", v8::FunctionTemplate::New(isolate, getCPtrCallback));
	return tmpl;
}

void cleanupState(void *arg) {
	auto *state = static_cast<ModuleState *>(arg);
	ProxyRecord *r = state->live;
	while (r != nullptr) {
		ProxyRecord *next = r->next;
		freeNative(r);
		r->state = nullptr;
		r->prev = r->next = nullptr;
		if (r->dying) {
			// A second-pass callback is queued and will free the record if it ever runs.
		} else {
			r->handle.ClearWeak();
			r->handle.Reset();
			freeRecord(r);
		}
		r = next;
	}
	state->live = nullptr;
	for (auto &t : state->classTemplates) t.Reset();
	state->proxyTemplate.Reset();
	state->ownerKey.Reset();
	delete state;
}

} // namespace Quorvex::Binding
