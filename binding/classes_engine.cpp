/* The engine classes: the base every engine shares, the device-detection tier with its
 * process-wide element data key, and the hash engine built from a file or from memory.
 * An engine keeps pointers to the configuration and property selection it was built
 * from, so its proxy keeps their proxies reachable; the metadata and key list it lends
 * keep the engine's proxy reachable in turn. An engine's proxy reports the memory of
 * its data set to the isolate, renewed by every refresh, so that engines nothing refers
 * to any more are collected while their data sets are still what fills memory. A refresh
 * whose retired data sets are still held by results may ask for a collection
 * (collectRetired). */
#include <algorithm>
#include <mutex>
#include <vector>

#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {
namespace {

using namespace Quorvex::Common;

#ifdef QVX_HAVE_ENGINE_BASE
constexpr const char *engineSelf = "EngineBase *";

// The memory the engine's active data set holds; 0 for an engine of another kind or
// when it cannot be read (the accounting is then the proxy's own).
std::size_t dataBytesOf(EngineBase *e) {
#ifdef QVX_HAVE_HASH
	try {
		if (auto *hash = dynamic_cast<Quorvex::DeviceDetection::Hash::EngineHash *>(e)) {
			return hash->getDataSetMemorySize();
		}
	} catch (...) {
	}
#endif
	(void)e;
	return 0;
}

#ifdef QVX_HAVE_HASH
// The hash engine the constructors make: the same engine, with its resource manager
// lent to the binding so that a refresh can tell whether results still hold the data
// set it retired, and the list of those that results held at their refresh.
class ManagedEngineHash : public Quorvex::DeviceDetection::Hash::EngineHash {
public:
	using EngineHash::EngineHash;
	quorvexResourceManager *manager() { return resourceManager.get(); }

	// A retired data set's handle and the generation of its use then. The manager keeps
	// the memory of freed handles for reuse (resource.h), so the handle stays readable
	// after its data set is freed: freed, its address field is cleared, and reused, its
	// generation moves on.
	struct Retired {
		quorvexResourceHandle *handle;
		uint32_t generation;
	};
	std::vector<Retired> retired;
	// How many of the list outlived the last collection: results still referenced hold
	// them, and another collection would not free them.
	size_t referenced = 0;

	// Forgets the data sets of the list that have been freed.
	void forgetFreed() {
		retired.erase(std::remove_if(retired.begin(), retired.end(), [](const Retired &r) {
			return __atomic_load_n(&r.handle->self, __ATOMIC_ACQUIRE) != r.handle ||
				__atomic_load_n(&r.handle->generation, __ATOMIC_ACQUIRE) != r.generation;
		}), retired.end());
		referenced = std::min(referenced, retired.size());
	}
};

// Retired data sets an engine lets wait for their results to be collected: one more
// makes the refresh ask for a collection.
constexpr size_t waitingRetired = 1;
#endif

// A reference on an engine's active data set, taken before a refresh: afterwards it
// tells whether anything beside it (results not yet collected) holds the data set the
// refresh retired. Holds nothing for an engine of another kind.
class RetiredDataSet {
public:
	explicit RetiredDataSet(EngineBase *e) {
#ifdef QVX_HAVE_HASH
		if (auto *hash = dynamic_cast<ManagedEngineHash *>(e)) {
			engine = hash;
			manager = hash->manager();
			dataSet = quorvexDataSetHashGet(manager);
		}
#endif
		(void)e;
	}
	~RetiredDataSet() { release(); }

#ifdef QVX_HAVE_HASH
	// The engine when it is one the constructors made, else null.
	ManagedEngineHash *engine = nullptr;
	// The handle and generation of the data set, read while it is held.
	ManagedEngineHash::Retired handleOf() const {
		quorvexResourceHandle *handle = dataSet->b.handle;
		return { handle, __atomic_load_n(&handle->generation, __ATOMIC_ACQUIRE) };
	}
#endif
	RetiredDataSet(const RetiredDataSet &) = delete;
	RetiredDataSet &operator=(const RetiredDataSet &) = delete;

	// True when the data set is no longer the active one and another reference than
	// this one holds it.
	bool heldElsewhere() const {
#ifdef QVX_HAVE_HASH
		if (dataSet == nullptr) return false;
		quorvexResourceHandle *handle = dataSet->b.handle;
		return manager->active.load() != handle && __atomic_load_n(&handle->inUse, __ATOMIC_ACQUIRE) > 1;
#else
		return false;
#endif
	}

	void release() {
#ifdef QVX_HAVE_HASH
		if (dataSet != nullptr) quorvexDataSetHashRelease(dataSet);
		dataSet = nullptr;
#endif
	}

private:
#ifdef QVX_HAVE_HASH
	quorvexResourceManager *manager = nullptr;
	quorvexDataSetHash *dataSet = nullptr;
#endif
};

// Results report a proxy's 1,000 bytes, so V8 has no reason to collect the ones that
// hold a retired data set, however large it is: they would keep one data set each
// resident until V8 collects for its own reasons. A refresh is rare and its data set
// large, so when a second retired data set of the engine is still held it asks for a
// full collection; results still referenced keep theirs, as they must.
void collectRetired(v8::Isolate *isolate) {
	isolate->MemoryPressureNotification(v8::MemoryPressureLevel::kCritical);
}

// The receiver as an engine of class E; the shared wrappers below run for EngineBase
// (on the base class) and for EngineHash (whose class defines them again).
template <class E>
struct EngineOf;
template <>
struct EngineOf<EngineBase> {
	static constexpr TypeId id = T_EngineBase;
	static constexpr const char *self = "EngineBase *";
};

template <class E, class F>
Overload engineText(F) {
	return {0, [](Call &c) {
		E *e;
		if (!c.self(EngineOf<E>::id, EngineOf<E>::self, e)) return;
		std::string out;
		if (c.native([&] { out = F{}(*e); })) c.retText(out);
	}};
}

template <class E, class F>
Overload engineDate(F) {
	return {0, [](Call &c) {
		E *e;
		if (!c.self(EngineOf<E>::id, EngineOf<E>::self, e)) return;
		Date *out = nullptr;
		if (c.native([&] { out = new Date(F{}(*e)); })) c.retObject(out, T_Date, true);
	}};
}

// A refresh, then the new figure for the proxy. A retired data set that results still
// hold joins the engine's list of those; when the list holds more than one beyond those
// that referenced results keep, a collection, so that the garbage among their results
// gives them back now (a busy isolate's young collections usually have by the next
// refresh). The freed heap is not trimmed here, as the direct addon does: it is not
// what the object interface's reloads grow by, and a trim walks every thread's arena
// while the other threads allocate.
template <class F>
void refreshWith(Call &c, EngineBase *e, F refresh) {
	RetiredDataSet retired(e);
	if (!c.native(refresh)) return;
#ifdef QVX_HAVE_HASH
	ManagedEngineHash *engine = retired.engine;
	if (engine != nullptr) {
		engine->forgetFreed();
		if (retired.heldElsewhere()) engine->retired.push_back(retired.handleOf());
		retired.release();
		if (engine->retired.size() > engine->referenced + waitingRetired) {
			// The collection goes with the engine reporting only its proxy: V8 counts the
			// external memory reported as garbage it might free, and with the served data
			// set in that figure it followed every such collection with a second one, as
			// long again, that could free nothing of it.
			c.accountReceiver(0);
			collectRetired(c.state.isolate);
			engine->forgetFreed();
			engine->referenced = engine->retired.size();
		}
	}
#endif
	c.accountReceiver(dataBytesOf(e));
}

template <class E>
MethodDef refreshData() {
	return {"refreshData", {
		{0, [](Call &c) {
			E *e;
			if (c.self(EngineOf<E>::id, EngineOf<E>::self, e)) refreshWith(c, e, [&] { e->refreshData(); });
		}},
		{1, [](Call &c) {
			E *e;
			CText file;
			if (c.self(EngineOf<E>::id, EngineOf<E>::self, e) && c.cText(0, "char const *", file)) {
				refreshWith(c, e, [&] { e->refreshData(file.c_str()); });
			}
		}},
		{2, [](Call &c) {
			E *e;
			Bytes data;
			int32_t length;
			if (!c.self(EngineOf<E>::id, EngineOf<E>::self, e) || !c.bytes(0, "unsigned char []", data) ||
				!c.int32(1, "long", length) || !c.checkLength(data, length, 1, "long")) return;
			refreshWith(c, e, [&] { e->refreshData(static_cast<const unsigned char *>(data.ptr), length); });
		}},
	}};
}

template <class E>
MethodDef processBase() {
	return {"processBase", {{1, [](Call &c) {
		E *e;
		EvidenceBase *evidence;
		if (!c.self(EngineOf<E>::id, EngineOf<E>::self, e) ||
			!c.object(0, T_EvidenceBase, "EvidenceBase *", evidence)) return;
		ResultsBase *out = nullptr;
		if (c.native([&] { out = e->processBase(evidence).release(); })) c.retObject(out, T_ResultsBase, true);
	}}}};
}

ClassDef engineBaseClass() {
	return ClassDef{"EngineBaseSwig", T_EngineBase, &deleteAs<EngineBase>, nullptr, false, {},
		{
			{"setDataUpdateUrl", {{1, [](Call &c) {
				EngineBase *e;
				std::string url;
				if (c.self(T_EngineBase, engineSelf, e) && c.textRef(0, "std::string const &", url)) {
					c.native([&] { e->setDataUpdateUrl(url); });
				}
			}}}},
			{"getMetaData", {{0, [](Call &c) {
				EngineBase *e;
				if (c.self(T_EngineBase, engineSelf, e)) c.retObject(e->getMetaData(), T_MetaData, false, true);
			}}}},
			{"getAutomaticUpdatesEnabled", {{0, [](Call &c) {
				EngineBase *e;
				if (!c.self(T_EngineBase, engineSelf, e)) return;
				bool out = false;
				if (c.native([&] { out = e->getAutomaticUpdatesEnabled(); })) c.retBool(out);
			}}}},
			processBase<EngineBase>(),
			refreshData<EngineBase>(),
			{"getDataUpdateUrl", {engineText<EngineBase>([](EngineBase &e) { return e.getDataUpdateUrl(); })}},
			{"getPublishedTime", {engineDate<EngineBase>([](EngineBase &e) { return e.getPublishedTime(); })}},
			{"getUpdateAvailableTime", {engineDate<EngineBase>([](EngineBase &e) { return e.getUpdateAvailableTime(); })}},
			{"getDataFilePath", {engineText<EngineBase>([](EngineBase &e) { return e.getDataFilePath(); })}},
			{"getDataFileTempPath", {engineText<EngineBase>([](EngineBase &e) { return e.getDataFileTempPath(); })}},
			{"getProduct", {engineText<EngineBase>([](EngineBase &e) { return e.getProduct(); })}},
			{"getType", {engineText<EngineBase>([](EngineBase &e) { return e.getType(); })}},
			{"getKeys", {{0, [](Call &c) {
				EngineBase *e;
				if (!c.self(T_EngineBase, engineSelf, e)) return;
				auto *keys = const_cast<StringVector *>(e->getKeys());
				c.retObject(keys, T_VectorString, false, true);
			}}}},
			{"getIsThreadSafe", {{0, [](Call &c) {
				EngineBase *e;
				if (c.self(T_EngineBase, engineSelf, e)) c.retBool(e->getIsThreadSafe());
			}}}},
		}};
}
#endif

#ifdef QVX_HAVE_DEVICE_DETECTION
using Quorvex::DeviceDetection::EngineDeviceDetection;
using Quorvex::DeviceDetection::EvidenceDeviceDetection;
using Quorvex::DeviceDetection::ResultsDeviceDetection;

template <>
struct EngineOf<EngineDeviceDetection> {
	static constexpr TypeId id = T_EngineDeviceDetection;
	static constexpr const char *self = "EngineDeviceDetection *";
};

// The evidence form first, then the User-Agent text; R is the result type, Out its id.
template <class E, class R, TypeId Out, class F>
MethodDef processBy(const char *name, F) {
	return {name, {
		{1, [](Call &c) {
			E *e;
			EvidenceDeviceDetection *evidence;
			if (!c.self(EngineOf<E>::id, EngineOf<E>::self, e) ||
				!c.object(0, T_EvidenceDeviceDetection, "EvidenceDeviceDetection *", evidence)) return;
			R *out = nullptr;
			if (c.native([&] { out = F{}(*e, evidence).release(); })) c.retObject(out, Out, true);
		}},
		{1, [](Call &c) {
			E *e;
			CText userAgent;
			if (!c.self(EngineOf<E>::id, EngineOf<E>::self, e) || !c.cText(0, "char const *", userAgent)) return;
			R *out = nullptr;
			if (c.native([&] { out = F{}(*e, userAgent.c_str()).release(); })) c.retObject(out, Out, true);
		}},
	}};
}

// The element data key is one text for the process; workers read and replace it on
// their own threads.
std::mutex elementKeyLock;

void getElementKey(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value> &info) {
	try {
		std::string key;
		{
			std::lock_guard<std::mutex> lock(elementKeyLock);
			key = EngineDeviceDetection::defaultElementDataKey;
		}
		v8::Local<v8::String> s;
		if (v8::String::NewFromUtf8(info.GetIsolate(), key.data(), v8::NewStringType::kNormal,
				static_cast<int>(key.size())).ToLocal(&s)) {
			info.GetReturnValue().Set(s);
		}
	} catch (...) {
		throwError(info.GetIsolate(), "Unknown native failure");
	}
}

void setElementKey(v8::Local<v8::Name>, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<void> &info) {
	v8::Isolate *isolate = info.GetIsolate();
	constexpr std::string_view where = "EngineDeviceDetectionSwig_defaultElementDataKey_set";
	try {
		if (value->IsNull()) {
			throwError(isolate, argumentMessage(where, 1, "std::string const &", true));
			return;
		}
		if (!value->IsString()) {
			throwError(isolate, argumentMessage(where, 1, "std::string const &"));
			return;
		}
		v8::String::Utf8Value text(isolate, value);
		std::string key(*text != nullptr ? *text : "", static_cast<std::size_t>(text.length()));
		std::lock_guard<std::mutex> lock(elementKeyLock);
		EngineDeviceDetection::defaultElementDataKey = std::move(key);
	} catch (const std::exception &e) {
		throwError(isolate, e.what());
	} catch (...) {
		throwError(isolate, "Unknown native failure");
	}
}

void decorateEngineDD(ModuleState &, v8::Local<v8::Context> context, v8::Local<v8::Function> fn) {
	v8::Isolate *isolate = context->GetIsolate();
	fn->SetAccessor(context, v8::String::NewFromUtf8Literal(isolate, "defaultElementDataKey"),
		getElementKey, setElementKey).Check();
}

ClassDef engineDDClass() {
	ClassDef def{"EngineDeviceDetectionSwig", T_EngineDeviceDetection, &deleteAs<EngineDeviceDetection>,
		"EngineBaseSwig", false, {},
		{processBy<EngineDeviceDetection, ResultsDeviceDetection, T_ResultsDeviceDetection>("processDeviceDetection",
			[](EngineDeviceDetection &e, auto arg) { return e.processDeviceDetection(arg); })}};
	def.decorate = &decorateEngineDD;
	return def;
}
#endif

#ifdef QVX_HAVE_HASH
using Quorvex::DeviceDetection::Hash::ConfigHash;
using Quorvex::DeviceDetection::Hash::EngineHash;
using Quorvex::DeviceDetection::Hash::ResultsHash;

template <>
struct EngineOf<EngineHash> {
	static constexpr TypeId id = T_EngineHash;
	static constexpr const char *self = "EngineHash *";
};

ClassDef engineHashClass() {
	return ClassDef{"EngineHashSwig", T_EngineHash, &deleteAs<EngineHash>, "EngineDeviceDetectionSwig", true,
		{
			{3, [](Call &c) {
				std::string file;
				ConfigHash *config;
				RequiredPropertiesConfig *properties;
				if (!c.textRef(0, "std::string const &", file) ||
					!c.object(1, T_ConfigHash, "ConfigHash *", config) ||
					!c.object(2, T_RequiredPropertiesConfig, "RequiredPropertiesConfig *", properties)) return;
				EngineHash *engine = nullptr;
				if (!c.native([&] { engine = new ManagedEngineHash(file, config, properties); })) return;
				c.keep(c.info[1], "config");
				c.keep(c.info[2], "properties");
				const std::size_t bytes = dataBytesOf(engine);
				c.construct(engine, T_EngineHash);
				c.accountReceiver(bytes);
			}},
			{4, [](Call &c) {
				Bytes data;
				int32_t length;
				ConfigHash *config;
				RequiredPropertiesConfig *properties;
				if (!c.bytes(0, "unsigned char []", data) || !c.int32(1, "long", length) ||
					!c.checkLength(data, length, 1, "long") ||
					!c.object(2, T_ConfigHash, "ConfigHash *", config) ||
					!c.object(3, T_RequiredPropertiesConfig, "RequiredPropertiesConfig *", properties)) return;
				EngineHash *engine = nullptr;
				if (!c.native([&] { engine = new ManagedEngineHash(data.ptr, length, config, properties); })) return;
				c.keep(c.info[2], "config");
				c.keep(c.info[3], "properties");
				const std::size_t bytes = dataBytesOf(engine);
				c.construct(engine, T_EngineHash);
				c.accountReceiver(bytes);
			}},
		},
		{
			{"getPublishedTime", {engineDate<EngineHash>([](EngineHash &e) { return e.getPublishedTime(); })}},
			{"getUpdateAvailableTime", {engineDate<EngineHash>([](EngineHash &e) { return e.getUpdateAvailableTime(); })}},
			{"getDataFilePath", {engineText<EngineHash>([](EngineHash &e) { return e.getDataFilePath(); })}},
			{"getDataFileTempPath", {engineText<EngineHash>([](EngineHash &e) { return e.getDataFileTempPath(); })}},
			refreshData<EngineHash>(),
			processBy<EngineHash, ResultsHash, T_ResultsHash>("process",
				[](EngineHash &e, auto arg) { return e.process(arg); }),
			processBase<EngineHash>(),
			processBy<EngineHash, ResultsDeviceDetection, T_ResultsDeviceDetection>("processDeviceDetection",
				[](EngineHash &e, auto arg) { return e.processDeviceDetection(arg); }),
		}};
}
#endif

} // namespace

void addEngineClasses([[maybe_unused]] std::vector<ClassDef> &out) {
#ifdef QVX_HAVE_ENGINE_BASE
	out.push_back(engineBaseClass());
#endif
#ifdef QVX_HAVE_DEVICE_DETECTION
	out.push_back(engineDDClass());
#endif
#ifdef QVX_HAVE_HASH
	out.push_back(engineHashClass());
#endif
}

} // namespace Quorvex::Binding
