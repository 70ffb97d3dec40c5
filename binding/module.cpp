/* Registration of DeviceDetectionHashEngineModule and its initialisation. A static
 * initialiser hands the module record to the host when the library is loaded; the
 * context-aware register function then runs once for every context (the main thread and
 * each worker) that requires the module: it links the type table, builds this context's
 * templates for the classes in export order and sets their functions on the exports.
 * An environment cleanup hook frees what the context still owns when it goes away. */
#include <array>
#include <mutex>
#include <string>

#include <node.h>

#include "classes.hpp"

namespace Quorvex::Binding {
namespace {

// The export order of the module.
constexpr std::array<const char *, 34> exportOrder = {
	"MapStringStringSwig", "VectorStringSwig", "RequiredPropertiesConfigSwig", "StringValueSwig",
	"BoolValueSwig", "IntegerValueSwig", "VectorStringValuesSwig", "DoubleValueSwig",
	"ResultsBaseSwig", "Date", "PropertyMetaDataSwig", "ComponentMetaDataSwig",
	"ProfileMetaDataSwig", "UTF8StringSwig", "ValueMetaDataKeySwig", "ValueMetaDataSwig",
	"ComponentMetaDataCollectionSwig", "PropertyMetaDataCollectionSwig",
	"ProfileMetaDataCollectionSwig", "ValueMetaDataCollectionSwig", "MetaDataSwig",
	"EngineBaseSwig", "ConfigBaseSwig", "ConfigDeviceDetectionSwig", "EvidenceBaseSwig",
	"EvidenceDeviceDetectionSwig", "EngineDeviceDetectionSwig", "ResultsDeviceDetectionSwig",
	"ResultsHashSwig", "CollectionConfigSwig", "ConfigHashSwig", "EngineHashSwig",
	"ResultsHashSerializer", "Transform"};

struct Classes {
	std::array<const ClassDef *, exportOrder.size()> byIndex{};
	std::vector<ClassDef> defs;
	std::array<ClassRecord, exportOrder.size()> records{};
};

// The class definitions and records, process-wide and built once.
Classes &classes() {
	static Classes all;
	static std::once_flag once;
	std::call_once(once, [] {
		addContainerClasses(all.defs);
		addConfigClasses(all.defs);
		addResultsClasses(all.defs);
		addMetaDataClasses(all.defs);
		addEngineClasses(all.defs);
		addOutputClasses(all.defs);
		for (const ClassDef &def : all.defs) {
			for (std::size_t i = 0; i < exportOrder.size(); i++) {
				if (std::string_view(exportOrder[i]) == def.name) {
					all.byIndex[i] = &def;
					all.records[i] = ClassRecord{static_cast<int>(i), def.destroy};
				}
			}
		}
	});
	return all;
}

int indexOf(const char *name) {
	for (std::size_t i = 0; i < exportOrder.size(); i++) {
		if (std::string_view(exportOrder[i]) == name) return static_cast<int>(i);
	}
	return -1;
}

void initializeContext(v8::Local<v8::Object> exports, v8::Local<v8::Context> context) {
	v8::Isolate *isolate = context->GetIsolate();
	v8::HandleScope scope(isolate);
	Classes &all = classes();

	linkTypeTable(isolate, context);

	auto *state = new ModuleState(isolate);
	state->classTemplates.resize(exportOrder.size());
	state->proxyTemplate.Reset(isolate, createClassTemplate(*state, "SwigProxy"));
	state->ownerKey.Reset(isolate, v8::Private::New(isolate,
		v8::String::NewFromUtf8Literal(isolate, "owner")));

	for (std::size_t i = 0; i < exportOrder.size(); i++) {
		const ClassDef *def = all.byIndex[i];
		if (def == nullptr) continue;
		std::string name = std::string("_exports_") + def->name;
		state->classTemplates[i].Reset(isolate, createClassTemplate(*state, name.c_str()));
		attachClassRecord(def->type, &all.records[i]);
	}
	for (std::size_t i = 0; i < exportOrder.size(); i++) {
		if (const ClassDef *def = all.byIndex[i]) {
			addMethods(*state, *def, state->classTemplates[i].Get(isolate));
		}
	}
	for (std::size_t i = 0; i < exportOrder.size(); i++) {
		const ClassDef *def = all.byIndex[i];
		if (def == nullptr || def->base == nullptr) continue;
		int base = indexOf(def->base);
		if (base < 0 || all.byIndex[base] == nullptr) continue;
		ClassRecord *baseRecord = typeOf(all.byIndex[base]->type)->clientdata;
		if (baseRecord == nullptr || state->classTemplates[baseRecord->index].IsEmpty()) continue;
		state->classTemplates[i].Get(isolate)->Inherit(
			state->classTemplates[baseRecord->index].Get(isolate));
	}
	for (std::size_t i = 0; i < exportOrder.size(); i++) {
		const ClassDef *def = all.byIndex[i];
		if (def == nullptr) continue;
		v8::Local<v8::FunctionTemplate> ctor = createConstructorTemplate(*state, *def);
		ctor->Inherit(state->classTemplates[i].Get(isolate));
		v8::Local<v8::Function> fn = ctor->GetFunction(context).ToLocalChecked();
		if (def->decorate != nullptr) def->decorate(*state, context, fn);
		exports->Set(context, v8::String::NewFromUtf8(isolate, def->name).ToLocalChecked(), fn).Check();
	}

	node::AddEnvironmentCleanupHook(isolate, cleanupState, state);
}

void initialize(v8::Local<v8::Object> exports, v8::Local<v8::Value>, v8::Local<v8::Context> context,
	void *) {
	try {
		initializeContext(exports, context);
	} catch (const std::exception &e) {
		throwError(context->GetIsolate(), e.what());
	}
}

node::node_module moduleRecord = {
	NODE_MODULE_VERSION,
	0,
	nullptr,
	QVX_BINDING_FILE,
	nullptr,
	initialize,
	"DeviceDetectionHashEngineModule",
	nullptr,
	nullptr,
};

// Runs when the library is loaded, before the host looks for the module it registered.
[[gnu::constructor]] void registerModule() {
	node_module_register(&moduleRecord);
}

} // namespace
} // namespace Quorvex::Binding
