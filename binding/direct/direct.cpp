/* QuorvexDirect.node: detection of one request in one call, for DeviceDetector. A
 * Detector owns a Hash engine and, for the thread that made it, one evidence array,
 * one results record and the value buffers, all reused from request to request. A
 * detection reads the request's headers object straight into the evidence array
 * (only the keys the engine reads, looked up in a table made at construction), runs
 * the core detection and writes the typed values into a new plain object whose
 * property names are strings made once per detector. Nothing is wrapped in a proxy and
 * no external memory is reported.
 *
 * Each context that loads the addon gets its own instance data (NODE_MODULE_INIT); the
 * addon keeps no mutable state of its own beyond it, so it serves any number of
 * worker threads, each with its own detectors. A reload goes through the engine's
 * refresh; the results record of the old data set is given back at once, and the
 * next detection makes one on the new. */
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <node.h>
#include <node_object_wrap.h>

#include "EngineHash.hpp"
#include "Exceptions.hpp"
#include "stringRecord.h"

namespace {

using namespace v8;
using Quorvex::Common::RequiredPropertiesConfig;
using Quorvex::DeviceDetection::Hash::ConfigHash;
using Quorvex::DeviceDetection::Hash::EngineHash;

// Values of a property as the results give them.
enum class Kind { String, Bool, Int, Double, List };

// Texts longer than this are not kept in the reused buffers after a detection.
constexpr size_t keepBufferBytes = 64 * 1024;
// No evidence key the engine reads is longer; longer keys are skipped unread.
constexpr size_t maxKeyBytes = 256;
// Value strings kept per detector at most.
constexpr size_t maxCachedStrings = 8192;
// Value arrays kept per detector at most.
constexpr size_t maxCachedDevices = 4096;

// The engine with access to the resource manager its results are made against.
class DirectEngine : public EngineHash {
public:
	using EngineHash::EngineHash;
	quorvexResourceManager *manager() { return resourceManager.get(); }
	std::shared_ptr<quorvexResourceManager> sharedManager() { return resourceManager; }
};

struct EvidenceSlot {
	quorvexEvidencePrefix prefix;
	std::string field;   // key without its prefix, lower case
	std::string key;     // "prefix.field", for error texts
	uint32_t hintBit;    // bit of the hint in the mask, 0 when not a hint
};

struct Property {
	Global<String> name;
	std::string text;    // the name as the data has it
	Kind kind;
	bool hardwareProfile;
	int requiredIndex;   // position in the active data set's available properties
};

class Detector;

// Per context: the detectors still alive when the context goes away are freed then.
struct Instance {
	std::unordered_set<Detector *> detectors;
};

std::string utf8(Isolate *isolate, Local<Value> value) {
	String::Utf8Value text(isolate, value);
	return *text ? std::string(*text, text.length()) : std::string();
}

void throwType(Isolate *isolate, const std::string &text) {
	isolate->ThrowException(Exception::TypeError(
		String::NewFromUtf8(isolate, text.c_str(), NewStringType::kNormal, (int)text.size()).ToLocalChecked()));
}

void throwError(Isolate *isolate, const std::string &text) {
	isolate->ThrowException(Exception::Error(
		String::NewFromUtf8(isolate, text.c_str(), NewStringType::kNormal, (int)text.size()).ToLocalChecked()));
}

Local<String> str(Isolate *isolate, const char *text, size_t length) {
	return String::NewFromUtf8(isolate, text, NewStringType::kNormal, (int)length).ToLocalChecked();
}

Local<String> interned(Isolate *isolate, const char *text) {
	return String::NewFromUtf8(isolate, text, NewStringType::kInternalized).ToLocalChecked();
}

const char *typeName(Local<Value> value) {
	if (value->IsNull()) return "null";
	if (value->IsArray()) return "an array";
	if (value->IsNumber()) return "a number";
	if (value->IsBoolean()) return "a boolean";
	if (value->IsBigInt()) return "a bigint";
	if (value->IsSymbol()) return "a symbol";
	if (value->IsFunction()) return "a function";
	return "an object";
}

int hexDigit(char c) {
	if (c >= '0' && c <= '9') return c - '0';
	if (c >= 'a' && c <= 'f') return c - 'a' + 10;
	if (c >= 'A' && c <= 'F') return c - 'A' + 10;
	return -1;
}

// Percent and '+' decoding of a query string part into the output.
void decodeInto(const char *p, size_t length, std::string &out) {
	out.clear();
	for (size_t i = 0; i < length; i++) {
		char c = p[i];
		if (c == '+') out.push_back(' ');
		else if (c == '%' && i + 2 < length && hexDigit(p[i + 1]) >= 0 && hexDigit(p[i + 2]) >= 0) {
			out.push_back((char)(hexDigit(p[i + 1]) * 16 + hexDigit(p[i + 2])));
			i += 2;
		}
		else out.push_back(c);
	}
}

class Detector : public node::ObjectWrap {
public:
	static void New(const FunctionCallbackInfo<Value> &info);
	static void Detect(const FunctionCallbackInfo<Value> &info);
	static void Explain(const FunctionCallbackInfo<Value> &info);
	static void Refresh(const FunctionCallbackInfo<Value> &info);

	Detector(Instance *instance) : instance(instance) { instance->detectors.insert(this); }
	~Detector() override {
		freeResults();
		if (evidence != nullptr) quorvexEvidenceFree(evidence);
		if (instance != nullptr) instance->detectors.erase(this);
	}
	// Called when the context goes away with the detector still alive.
	void orphan() { instance = nullptr; }

private:
	bool init(Isolate *isolate, Local<Context> context, const FunctionCallbackInfo<Value> &info);
	bool mapProperties(Isolate *isolate);
	void freeResults() {
		if (results != nullptr) {
			quorvexResultsHashFree(results);
			results = nullptr;
		}
	}
	bool fill(Isolate *isolate, Local<Context> context, Local<Value> input, Local<Value> query, Local<Value> keys);
	bool setSlot(Isolate *isolate, int slot, Local<Value> value, bool allowArray, Local<String> name);
	void addCookies(const std::string &header);
	void addQuery(Isolate *isolate, Local<Value> query);
	bool run(Isolate *isolate);
	static Detector *detectCall(const FunctionCallbackInfo<Value> &info);
	Local<Value> valueOf(Isolate *isolate, const Property &property, const char **reason);
	void afterRequest();

	Instance *instance;
	std::unique_ptr<ConfigHash> config;
	std::unique_ptr<RequiredPropertiesConfig> required;
	std::unique_ptr<DirectEngine> engine;
	std::vector<Property> properties;

	// Lower-case "prefix.name" keys the engine reads, to their slots.
	std::unordered_map<std::string, int> accepted;
	std::vector<EvidenceSlot> slots;
	int cookieSlot = -1; // the Cookie header when the engine reads it as a header too

	// Reused from request to request.
	std::vector<std::string> values;     // per slot
	std::vector<uint8_t> filled;         // per slot
	std::vector<int> filledList;
	std::vector<Local<Value>> out;       // handles of the current call only
	std::string key;
	std::string scratch;
	std::string scratch2;
	quorvexEvidenceKeyValuePairArray *evidence = nullptr;
	quorvexResultsHash *results = nullptr;
	uint32_t resultsCapacity = 0;

	// Strings of value records, by record address, while the data set keeps its
	// records in memory at fixed addresses; emptied when the data is replaced.
	std::unordered_map<const void *, Global<String>> strings;
	bool cacheStrings = false;
	// The value arrays of detections without overrides, by the profile offsets that
	// answer for each component: values come from those profiles.
	std::unordered_map<std::string, Global<Array>> byDevice;
	std::string deviceKey;
	// The hint mask of the last detection, read by the JavaScript side.
	std::shared_ptr<BackingStore> maskStore;
	uint32_t *mask = nullptr;
	Local<String> textOf(Isolate *isolate, const Property &p, const void *record);
};

bool Detector::init(Isolate *isolate, Local<Context> context, const FunctionCallbackInfo<Value> &info) {
	// (source, settings, names, kinds, acceptedKeys, hintHeaders, maskArray)
	if (info.Length() < 7 || !info[1]->IsObject() || !info[2]->IsArray() || !info[3]->IsArray() ||
		!info[4]->IsArray() || !info[5]->IsArray() || !info[6]->IsUint32Array() ||
		info[6].As<Uint32Array>()->Length() < 1) {
		throwType(isolate, "Detector(source, settings, names, kinds, acceptedKeys, hintHeaders, maskArray)");
		return false;
	}
	{
		Local<Uint32Array> m = info[6].As<Uint32Array>();
		maskStore = m->Buffer()->GetBackingStore();
		mask = reinterpret_cast<uint32_t *>(static_cast<char *>(maskStore->Data()) + m->ByteOffset());
	}
	Local<Object> settings = info[1].As<Object>();
	auto setting = [&](const char *name) {
		return settings->Get(context, interned(isolate, name)).FromMaybe(Local<Value>());
	};
	config = std::make_unique<ConfigHash>();
	std::string preset = utf8(isolate, setting("preset"));
	if (preset == "MaxPerformance") config->setMaxPerformance();
	else if (preset == "HighPerformance") config->setHighPerformance();
	else if (preset == "LowMemory") config->setLowMemory();
	else if (preset == "Balanced") config->setBalanced();
	else if (preset == "BalancedTemp") config->setBalancedTemp();
	else {
		throwError(isolate, "unknown preset \"" + preset + "\"");
		return false;
	}
	Local<Value> v;
	if ((v = setting("performanceGraph"))->IsBoolean()) config->setUsePerformanceGraph(v->IsTrue());
	if ((v = setting("predictiveGraph"))->IsBoolean()) config->setUsePredictiveGraph(v->IsTrue());
	if ((v = setting("drift"))->IsInt32()) config->setDrift(v.As<Int32>()->Value());
	if ((v = setting("difference"))->IsInt32()) config->setDifference(v.As<Int32>()->Value());
	if ((v = setting("concurrency"))->IsUint32()) config->setConcurrency((uint16_t)v.As<Uint32>()->Value());

	Local<Array> names = info[2].As<Array>();
	Local<Array> kinds = info[3].As<Array>();
	std::vector<std::string> selection;
	for (uint32_t i = 0; i < names->Length(); i++) {
		Local<Value> name = names->Get(context, i).ToLocalChecked();
		std::string kind = utf8(isolate, kinds->Get(context, i).ToLocalChecked());
		Property p;
		p.text = utf8(isolate, name);
		p.name.Reset(isolate, String::NewFromUtf8(isolate, p.text.c_str(), NewStringType::kInternalized,
			(int)p.text.size()).ToLocalChecked());
		p.kind = kind == "bool" ? Kind::Bool : kind == "int" ? Kind::Int : kind == "double" ? Kind::Double
			: kind == "list" ? Kind::List : Kind::String;
		std::string lower = p.text;
		for (char &c : lower) c = (char)std::tolower((unsigned char)c);
		p.hardwareProfile = lower == "javascripthardwareprofile";
		p.requiredIndex = -1;
		selection.push_back(p.text);
		properties.push_back(std::move(p));
	}

	std::unordered_map<std::string, uint32_t> hintBits;
	Local<Array> hints = info[5].As<Array>();
	for (uint32_t i = 0; i < hints->Length() && i < 31; i++) {
		hintBits["header." + utf8(isolate, hints->Get(context, i).ToLocalChecked())] = 1u << i;
	}
	Local<Array> keys = info[4].As<Array>();
	for (uint32_t i = 0; i < keys->Length(); i++) {
		std::string k = utf8(isolate, keys->Get(context, i).ToLocalChecked());
		size_t dot = k.find('.');
		if (dot == std::string::npos || accepted.count(k)) continue;
		std::string prefix = k.substr(0, dot);
		EvidenceSlot slot;
		slot.prefix = prefix == "header" ? EVIDENCE_HEADER : prefix == "cookie" ? EVIDENCE_COOKIE
			: prefix == "query" ? EVIDENCE_QUERY : EVIDENCE_EMPTY;
		if (slot.prefix == EVIDENCE_EMPTY) continue;
		slot.field = k.substr(dot + 1);
		slot.key = k;
		auto bit = hintBits.find(k);
		slot.hintBit = bit == hintBits.end() ? 0 : bit->second;
		accepted.emplace(k, (int)slots.size());
		if (k == "header.cookie") cookieSlot = (int)slots.size();
		slots.push_back(std::move(slot));
	}
	values.resize(slots.size());
	filled.assign(slots.size(), 0);
	filledList.reserve(slots.size());

	try {
		std::vector<std::string> list(selection);
		required = std::make_unique<RequiredPropertiesConfig>(&list);
		if (info[0]->IsString()) {
			std::string file = utf8(isolate, info[0]);
			engine = std::make_unique<DirectEngine>(file, config.get(), required.get());
		}
		else if (info[0]->IsUint8Array()) {
			Local<Uint8Array> bytes = info[0].As<Uint8Array>();
			const char *data = static_cast<const char *>(bytes->Buffer()->Data()) + bytes->ByteOffset();
			engine = std::make_unique<DirectEngine>(static_cast<const void *>(data), (long)bytes->ByteLength(),
				config.get(), required.get());
		}
		else {
			throwType(isolate, "the data source must be a path or a Uint8Array");
			return false;
		}
	}
	catch (const std::exception &e) {
		throwError(isolate, e.what());
		return false;
	}
	// Room for every key the engine reads and pairs the detection adds.
	evidence = quorvexEvidenceCreate((uint32_t)slots.size() + 16);
	if (evidence == nullptr) {
		throwError(isolate, "insufficient memory for the evidence");
		return false;
	}
	return mapProperties(isolate);
}

// Finds each property's position in the active data set's available properties.
bool Detector::mapProperties(Isolate *isolate) {
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(engine->manager());
	if (dataSet == nullptr) {
		throwError(isolate, "the engine has no data set");
		return false;
	}
	// A property the data lacks (the caller decides whether that is allowed) reads as
	// no value.
	for (Property &p : properties) {
		p.requiredIndex = quorvexPropertiesGetRequiredPropertyIndexFromName(dataSet->b.available, p.text.c_str());
	}
	resultsCapacity = std::max<uint32_t>((uint32_t)slots.size() + 16, dataSet->componentsCount);
	strings.clear();
	byDevice.clear();
	cacheStrings = dataSet->config.b.allInMemory || dataSet->config.strings.loaded;
	quorvexDataSetHashRelease(dataSet);
	return true;
}

void Detector::New(const FunctionCallbackInfo<Value> &info) {
	Isolate *isolate = info.GetIsolate();
	if (!info.IsConstructCall()) {
		throwType(isolate, "Detector must be called with new");
		return;
	}
	auto *instance = static_cast<Instance *>(info.Data().As<External>()->Value());
	auto *detector = new (std::nothrow) Detector(instance);
	if (detector == nullptr) {
		throwError(isolate, "insufficient memory for the detector");
		return;
	}
	bool ok = false;
	try {
		ok = detector->init(isolate, isolate->GetCurrentContext(), info);
	}
	catch (const std::exception &e) {
		if (!isolate->IsExecutionTerminating()) throwError(isolate, e.what());
	}
	if (!ok) {
		delete detector;
		return;
	}
	detector->Wrap(info.This());
	info.GetReturnValue().Set(info.This());
}

// Stores the text of the value in the slot: a string, or for a header an array of
// strings joined as HTTP joins repeated headers. Anything else is a TypeError.
bool Detector::setSlot(Isolate *isolate, int slot, Local<Value> value, bool allowArray, Local<String> name) {
	std::string &out = values[slot];
	// Texts are nearly always ASCII: copied as bytes when they are, encoded otherwise
	// (at most three bytes per UTF-16 unit).
	auto write = [&](Local<String> s, bool append) {
		const size_t at = append ? out.size() : 0;
		const size_t units = (size_t)s->Length();
		if (s->IsOneByte()) {
			out.resize(at + units);
			s->WriteOneByte(isolate, reinterpret_cast<uint8_t *>(out.data() + at), 0, (int)units,
				String::NO_NULL_TERMINATION);
			unsigned char high = 0;
			for (size_t i = at; i < at + units; i++) high |= (unsigned char)out[i];
			if (high < 0x80) return;
		}
		out.resize(at + units * 3);
		int written = units == 0 ? 0 : s->WriteUtf8(isolate, out.data() + at, (int)(units * 3), nullptr,
			String::NO_NULL_TERMINATION | String::REPLACE_INVALID_UTF8);
		out.resize(at + (size_t)written);
	};
	if (value->IsString()) {
		write(value.As<String>(), false);
	}
	else if (allowArray && value->IsArray()) {
		Local<Array> parts = value.As<Array>();
		Local<Context> context = isolate->GetCurrentContext();
		const char *separator = slots[slot].field == "cookie" ? "; " : ", ";
		out.clear();
		for (uint32_t i = 0, n = parts->Length(); i < n; i++) {
			Local<Value> part;
			if (!parts->Get(context, i).ToLocal(&part)) return false;
			if (!part->IsString()) {
				throwType(isolate, "evidence \"" + utf8(isolate, name) +
					"\" must be text or an array of text, not an array holding " + typeName(part));
				return false;
			}
			if (i > 0) out.append(separator);
			write(part.As<String>(), true);
		}
	}
	else {
		throwType(isolate, "evidence \"" + utf8(isolate, name) + "\" must be text" +
			(allowArray ? " or an array of text" : "") + ", not " + typeName(value));
		return false;
	}
	// The core reads texts up to their first zero byte, as the object interface does.
	size_t zero = std::strlen(out.c_str());
	if (zero < out.size()) out.resize(zero);
	if (!filled[slot]) {
		filled[slot] = 1;
		filledList.push_back(slot);
	}
	return true;
}

// Adds the cookies of a Cookie header that the engine reads.
void Detector::addCookies(const std::string &header) {
	size_t start = 0;
	const size_t n = header.size();
	while (start < n) {
		size_t end = header.find(';', start);
		if (end == std::string::npos) end = n;
		size_t eq = header.find('=', start);
		if (eq != std::string::npos && eq < end) {
			size_t a = start, b = eq;
			while (a < b && header[a] == ' ') a++;
			while (b > a && header[b - 1] == ' ') b--;
			if (b > a && b - a <= maxKeyBytes) {
				key.assign("cookie.");
				for (size_t i = a; i < b; i++) key.push_back((char)std::tolower((unsigned char)header[i]));
				auto found = accepted.find(key);
				if (found != accepted.end()) {
					size_t va = eq + 1, vb = end;
					while (va < vb && header[va] == ' ') va++;
					while (vb > va && header[vb - 1] == ' ') vb--;
					int slot = found->second;
					values[slot].assign(header, va, vb - va);
					size_t zero = std::strlen(values[slot].c_str());
					if (zero < values[slot].size()) values[slot].resize(zero);
					if (!filled[slot]) {
						filled[slot] = 1;
						filledList.push_back(slot);
					}
				}
			}
		}
		start = end + 1;
	}
}

// Adds the parameters of a query string (without "?") that the engine reads.
void Detector::addQuery(Isolate *isolate, Local<Value> query) {
	if (!query->IsString()) return;
	std::string q = utf8(isolate, query);
	size_t start = 0;
	const size_t n = q.size();
	while (start < n) {
		size_t end = q.find('&', start);
		if (end == std::string::npos) end = n;
		size_t eq = q.find('=', start);
		if (eq == std::string::npos || eq > end) eq = end;
		if (eq > start && eq - start <= maxKeyBytes * 3) {
			decodeInto(q.data() + start, eq - start, scratch);
			key.assign("query.");
			for (char c : scratch) key.push_back((char)std::tolower((unsigned char)c));
			auto found = accepted.find(key);
			if (found != accepted.end()) {
				int slot = found->second;
				if (eq < end) decodeInto(q.data() + eq + 1, end - eq - 1, scratch2);
				else scratch2.clear();
				values[slot].assign(scratch2.c_str());
				if (!filled[slot]) {
					filled[slot] = 1;
					filledList.push_back(slot);
				}
			}
		}
		start = end + 1;
	}
}

// Reads the input object into the slots. Returns false with an exception pending.
bool Detector::fill(Isolate *isolate, Local<Context> context, Local<Value> input, Local<Value> query, Local<Value> keys) {
	for (int slot : filledList) filled[slot] = 0;
	filledList.clear();
	if (!input->IsObject() || input->IsArray() || input->IsFunction()) {
		throwType(isolate, std::string("detection input must be a headers object, a request or an evidence object, not ") +
			(input->IsUndefined() ? "undefined" : input->IsString() ? "a string" : typeName(input)));
		return false;
	}
	Local<Object> object = input.As<Object>();
	Local<Array> names;
	if (!keys.IsEmpty() && keys->IsArray()) {
		// Object.keys of the input, taken by the caller (V8's fastest way to them).
		names = keys.As<Array>();
	}
	// Own enumerable string keys; integer keys are never header names.
	else if (!object->GetPropertyNames(context, KeyCollectionMode::kOwnOnly,
			static_cast<PropertyFilter>(ONLY_ENUMERABLE | SKIP_SYMBOLS), IndexFilter::kSkipIndices,
			KeyConversionMode::kNoNumbers).ToLocal(&names)) {
		return false;
	}
	std::string cookieHeader;
	bool haveCookieHeader = false;
	char small[maxKeyBytes + 8];
	for (uint32_t i = 0, n = names->Length(); i < n; i++) {
		Local<Value> nameValue;
		if (!names->Get(context, i).ToLocal(&nameValue) || !nameValue->IsString()) continue;
		Local<String> name = nameValue.As<String>();
		if (name->Length() > (int)maxKeyBytes) continue;
		int written = name->WriteUtf8(isolate, small, (int)maxKeyBytes, nullptr,
			String::NO_NULL_TERMINATION | String::REPLACE_INVALID_UTF8);
		key.clear();
		bool prefixed = false;
		for (int c = 0; c < written; c++) small[c] = (char)std::tolower((unsigned char)small[c]);
		if ((written > 7 && std::memcmp(small, "header.", 7) == 0) ||
			(written > 7 && std::memcmp(small, "cookie.", 7) == 0) ||
			(written > 6 && std::memcmp(small, "query.", 6) == 0)) {
			prefixed = true;
		}
		if (!prefixed) key.assign("header.");
		key.append(small, (size_t)written);
		bool isCookieHeader = key == "header.cookie";
		auto found = accepted.find(key);
		if (found == accepted.end() && !isCookieHeader) continue;
		Local<Value> value;
		if (!object->Get(context, name).ToLocal(&value)) return false;
		if (value->IsUndefined() || value->IsNull()) continue;
		bool isHeader = key.compare(0, 7, "header.") == 0;
		if (isCookieHeader) {
			// Cookies come from the Cookie header, and it is evidence itself when the
			// engine reads it.
			int slot = cookieSlot;
			if (slot < 0) {
				if (!value->IsString() && !value->IsArray()) {
					throwType(isolate, "evidence \"" + utf8(isolate, name) + "\" must be text or an array of text, not " +
						typeName(value));
					return false;
				}
				if (value->IsString()) cookieHeader = utf8(isolate, value);
				else {
					Local<Array> parts = value.As<Array>();
					for (uint32_t j = 0; j < parts->Length(); j++) {
						Local<Value> part = parts->Get(context, j).ToLocalChecked();
						if (!part->IsString()) {
							throwType(isolate, "evidence \"" + utf8(isolate, name) +
								"\" must be text or an array of text, not an array holding " + typeName(part));
							return false;
						}
						if (j > 0) cookieHeader.append("; ");
						cookieHeader.append(utf8(isolate, part));
					}
				}
			}
			else {
				if (!setSlot(isolate, slot, value, true, name)) return false;
				cookieHeader = values[slot];
			}
			haveCookieHeader = true;
			continue;
		}
		if (!setSlot(isolate, found->second, value, isHeader, name)) return false;
	}
	if (haveCookieHeader) addCookies(cookieHeader);
	if (!query.IsEmpty() && !query->IsUndefined()) addQuery(isolate, query);
	return true;
}

// Detects from the filled slots into the reused results. False with an exception
// pending on failure.
bool Detector::run(Isolate *isolate) {
	if (results == nullptr) {
		results = quorvexResultsHashCreate(engine->manager(), resultsCapacity);
		if (results == nullptr) {
			throwError(isolate, "insufficient memory for the results");
			return false;
		}
	}
	if (evidence->next != nullptr) {
		// Pairs added beyond the room of the array last time: start from a fresh one.
		quorvexEvidenceFree(evidence);
		evidence = quorvexEvidenceCreate((uint32_t)slots.size() + 16);
		if (evidence == nullptr) {
			throwError(isolate, "insufficient memory for the evidence");
			return false;
		}
	}
	evidence->count = 0;
	for (int slot : filledList) {
		const EvidenceSlot &s = slots[slot];
		if (quorvexEvidenceAddPair(evidence, s.prefix, s.field.c_str(), s.field.size(),
				values[slot].c_str(), values[slot].size()) == nullptr) {
			throwError(isolate, "insufficient memory for the evidence");
			return false;
		}
	}
	QUORVEX_EXCEPTION_CREATE;
	quorvexResultsHashFromEvidence(results, evidence, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		Quorvex::Common::FatalException failure(exception);
		throwError(isolate, failure.what());
		return false;
	}
	return true;
}

// The string of a value record; the hardware profile's snippet is wrapped in the code
// that stores the profile ids in their cookie, as the object interface gives it.
Local<String> Detector::textOf(Isolate *isolate, const Property &p, const void *record) {
	// Override values live in the results, not in the data set: never cached.
	bool fromData = cacheStrings;
	if (fromData && results->overrides != nullptr) {
		for (uint32_t i = 0; i < results->overrides->count; i++) {
			if (results->overrides->items[i].requiredPropertyIndex == p.requiredIndex) fromData = false;
		}
	}
	const bool cache = fromData && strings.size() < maxCachedStrings;
	if (fromData) {
		auto found = strings.find(record);
		if (found != strings.end()) return found->second.Get(isolate);
	}
	const char *t = quorvexStringText(static_cast<const quorvexString *>(record));
	Local<String> out;
	if (p.hardwareProfile) {
		scratch.assign("var profileIds = []\n").append(t).append("\ndocument.cookie = \"QVX_ProfileIds=\" + profileIds.join(\"|\")");
		out = str(isolate, scratch.data(), scratch.size());
	}
	else out = str(isolate, t, std::strlen(t));
	if (cache) strings.emplace(record, Global<String>(isolate, out));
	return out;
}

// The typed value of the property, or null with the reason's text.
Local<Value> Detector::valueOf(Isolate *isolate, const Property &p, const char **reason) {
	*reason = nullptr;
	if (p.requiredIndex < 0) {
		*reason = quorvexResultsHashGetNoValueReasonMessage(NO_VALUE_REASON_INVALID_PROPERTY);
		return Null(isolate);
	}
	QUORVEX_EXCEPTION_CREATE;
	const quorvexCollectionItem *items = quorvexResultsHashGetValues(results, p.requiredIndex, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		Quorvex::Common::FatalException failure(exception);
		throwError(isolate, failure.what());
		return Local<Value>();
	}
	if (items == nullptr) {
		quorvexResultsNoValueReason why = quorvexResultsHashGetNoValueReason(results, p.requiredIndex, exception);
		*reason = quorvexResultsHashGetNoValueReasonMessage(why);
		return Null(isolate);
	}
	const uint32_t count = results->values.count;
	auto text = [&](uint32_t i) -> Local<String> { return textOf(isolate, p, items[i].data.ptr); };
	if (count == 0) {
		*reason = quorvexResultsHashGetNoValueReasonMessage(NO_VALUE_REASON_UNKNOWN);
		return Null(isolate);
	}
	switch (p.kind) {
	case Kind::List: {
		Local<Array> list = Array::New(isolate, (int)count);
		Local<Context> context = isolate->GetCurrentContext();
		for (uint32_t i = 0; i < count; i++) list->Set(context, i, text(i)).Check();
		return list;
	}
	case Kind::String: {
		if (count == 1) return text(0);
		scratch2.clear();
		for (uint32_t i = 0; i < count; i++) {
			if (i > 0) scratch2.push_back('|');
			scratch2.append(quorvexStringText((const quorvexString *)items[i].data.ptr));
		}
		return str(isolate, scratch2.data(), scratch2.size());
	}
	default:
		break;
	}
	if (count > 1) {
		*reason = "Type conversation only available for properties with a single value";
		return Null(isolate);
	}
	const char *t = quorvexStringText((const quorvexString *)items[0].data.ptr);
	if (p.kind == Kind::Bool) return Boolean::New(isolate, std::strcmp(t, "True") == 0);
	if (p.kind == Kind::Int) return Integer::New(isolate, Quorvex::Common::integerFromText(t));
	return Number::New(isolate, std::strtod(t, nullptr));
}

void Detector::afterRequest() {
	for (int slot : filledList) {
		if (values[slot].capacity() > keepBufferBytes) std::string().swap(values[slot]);
	}
	if (scratch.capacity() > keepBufferBytes) std::string().swap(scratch);
	if (scratch2.capacity() > keepBufferBytes) std::string().swap(scratch2);
	// The results keep pointers into the evidence texts; clear them with the texts.
	evidence->count = 0;
}

// The detector of a detect or explain call, with the call's request filled in and
// detected; null (the exception thrown, the buffers released) when either failed.
Detector *Detector::detectCall(const FunctionCallbackInfo<Value> &info) {
	Isolate *isolate = info.GetIsolate();
	Detector *self = ObjectWrap::Unwrap<Detector>(info.This());
	Local<Value> query = info.Length() > 1 ? info[1] : Local<Value>();
	Local<Value> keys = info.Length() > 2 ? info[2] : Local<Value>();
	if (!self->fill(isolate, isolate->GetCurrentContext(), info[0], query, keys) || !self->run(isolate)) {
		self->afterRequest();
		return nullptr;
	}
	return self;
}

void Detector::Detect(const FunctionCallbackInfo<Value> &info) {
	Isolate *isolate = info.GetIsolate();
	Local<Context> context = isolate->GetCurrentContext();
	Detector *self = detectCall(info);
	if (self == nullptr) {
		return;
	}
	// The values in property order, then the device id: one array, which the
	// detector's own object literal turns into the result with the names it made once.
	// The mask of the hints the request carried goes to the shared mask array.
	uint32_t hintMask = 0;
	for (int slot : self->filledList) hintMask |= self->slots[slot].hintBit;
	*self->mask = hintMask;
	// Without overrides the values are those of the profile that answers for each
	// component, so the profile offsets are the key of the cached values.
	const quorvexResultsHash *r = self->results;
	const bool cacheable = r->overrides != nullptr && r->overrides->count == 0;
	if (cacheable) {
		self->deviceKey.clear();
		for (uint32_t c = 0; c < r->dataSet->componentsCount; c++) {
			const quorvexResultHash *answer = quorvexResultsHashGetResultForComponent(r->dataSet, r, c);
			int32_t offset = answer == nullptr || answer->profileOffsets == nullptr ? -2 : answer->profileOffsets[c];
			self->deviceKey.append(reinterpret_cast<const char *>(&offset), sizeof(offset));
		}
		auto found = self->byDevice.find(self->deviceKey);
		if (found != self->byDevice.end()) {
			self->afterRequest();
			info.GetReturnValue().Set(found->second.Get(isolate));
			return;
		}
	}
	char id[QUORVEX_HASH_DEVICE_ID_SIZE] = { 0 };
	QUORVEX_EXCEPTION_CREATE;
	quorvexHashGetDeviceIdFromResults(self->results, id, sizeof(id), exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		Quorvex::Common::FatalException failure(exception);
		throwError(isolate, failure.what());
		self->afterRequest();
		return;
	}
	const size_t idLength = strnlen(id, sizeof(id));
	const size_t n = self->properties.size();
	self->out.resize(n + 1);
	const char *reason;
	for (size_t i = 0; i < n; i++) {
		Local<Value> v = self->valueOf(isolate, self->properties[i], &reason);
		if (v.IsEmpty()) {
			self->afterRequest();
			return;
		}
		if (v->IsArray()) v.As<Object>()->SetIntegrityLevel(context, IntegrityLevel::kFrozen).Check();
		self->out[i] = v;
	}
	self->out[n] = str(isolate, id, idLength);
	Local<Array> list = Array::New(isolate, self->out.data(), n + 1);
	// The array itself only passes the values to the detector's object literal; the
	// list values in it are what results share, and they are frozen above.
	if (cacheable && self->byDevice.size() < maxCachedDevices) {
		self->byDevice.emplace(self->deviceKey, Global<Array>(isolate, list));
	}
	self->afterRequest();
	info.GetReturnValue().Set(list);
}

const char *methodName(int method) {
	switch (method) {
	case MATCH_METHOD_NONE: return "NONE";
	case MATCH_METHOD_PERFORMANCE: return "PERFORMANCE";
	case MATCH_METHOD_COMBINED: return "COMBINED";
	case MATCH_METHOD_PREDICTIVE: return "PREDICTIVE";
	default: return "UNKNOWN";
	}
}

void Detector::Explain(const FunctionCallbackInfo<Value> &info) {
	Isolate *isolate = info.GetIsolate();
	Local<Context> context = isolate->GetCurrentContext();
	Detector *self = detectCall(info);
	if (self == nullptr) {
		return;
	}
	auto set = [&](Local<Object> o, const char *name, Local<Value> v) {
		o->CreateDataProperty(context, interned(isolate, name), v).Check();
	};
	Local<Object> out = Object::New(isolate);
	Local<Object> valuesOut = Object::New(isolate);
	Local<Object> reasons = Object::New(isolate);
	const char *reason;
	for (const Property &p : self->properties) {
		Local<Value> v = self->valueOf(isolate, p, &reason);
		if (v.IsEmpty()) {
			self->afterRequest();
			return;
		}
		valuesOut->CreateDataProperty(context, p.name.Get(isolate), v).Check();
		if (reason != nullptr) reasons->CreateDataProperty(context, p.name.Get(isolate), str(isolate, reason, std::strlen(reason))).Check();
	}
	set(out, "values", valuesOut);
	char id[QUORVEX_HASH_DEVICE_ID_SIZE] = { 0 };
	QUORVEX_EXCEPTION_CREATE;
	quorvexHashGetDeviceIdFromResults(self->results, id, sizeof(id), exception);
	set(out, "deviceId", str(isolate, id, strnlen(id, sizeof(id))));
	set(out, "noValueReasons", reasons);

	const quorvexResultsHash *r = self->results;
	const quorvexDataSetHash *dataSet = r->dataSet;
	int method = 0;
	int64_t difference = 0, drift = 0, iterations = 0, matchedNodes = 0;
	for (uint32_t i = 0; i < r->count; i++) {
		method = std::max(method, (int)r->items[i].method);
		difference += r->items[i].difference;
		drift += r->items[i].drift;
		iterations += r->items[i].iterations;
		matchedNodes += r->items[i].matchedNodes;
	}
	set(out, "method", interned(isolate, methodName(method)));
	set(out, "difference", Number::New(isolate, (double)difference));
	set(out, "drift", Number::New(isolate, (double)drift));
	set(out, "iterations", Number::New(isolate, (double)iterations));
	set(out, "matchedNodes", Number::New(isolate, (double)matchedNodes));

	// Per component, the result that answers for it.
	Local<Array> components = Array::New(isolate, (int)dataSet->componentsCount);
	for (uint32_t c = 0; c < dataSet->componentsCount; c++) {
		Local<Object> item = Object::New(isolate);
		set(item, "index", Integer::NewFromUnsigned(isolate, c));
		const quorvexResultHash *result = quorvexResultsHashGetResultForComponent(dataSet, r, c);
		if (result == nullptr) {
			set(item, "method", interned(isolate, "NONE"));
			set(item, "header", Null(isolate));
		}
		else {
			set(item, "method", interned(isolate, methodName((int)result->method)));
			set(item, "difference", Integer::New(isolate, result->difference));
			set(item, "drift", Integer::New(isolate, result->drift));
			set(item, "iterations", Integer::New(isolate, result->iterations));
			set(item, "matchedNodes", Integer::New(isolate, result->matchedNodes));
			const quorvexHeaders *headers = dataSet->b.uniqueHeaders;
			if (result->headerIndex >= 0 && headers != nullptr && (uint32_t)result->headerIndex < headers->count) {
				const quorvexHeader &h = headers->items[result->headerIndex];
				set(item, "header", str(isolate, h.name, h.nameLength));
			}
			else set(item, "header", Null(isolate));
			if (result->matchedUserAgent != nullptr) {
				set(item, "matchedUserAgent", str(isolate, result->matchedUserAgent,
					strnlen(result->matchedUserAgent, result->matchedUserAgentLength)));
			}
			else set(item, "matchedUserAgent", Null(isolate));
		}
		components->Set(context, c, item).Check();
	}
	set(out, "components", components);

	Local<Object> used = Object::New(isolate);
	for (int slot : self->filledList) {
		const std::string &k = self->slots[slot].key;
		used->CreateDataProperty(context, str(isolate, k.data(), k.size()),
			str(isolate, self->values[slot].data(), self->values[slot].size())).Check();
	}
	set(out, "evidence", used);
	self->afterRequest();
	info.GetReturnValue().Set(out);
}

// refresh() from the engine's file, refresh(path) or refresh(bytes). The results of the
// old data set are given back; on failure the old data goes on serving.
void Detector::Refresh(const FunctionCallbackInfo<Value> &info) {
	Isolate *isolate = info.GetIsolate();
	Detector *self = ObjectWrap::Unwrap<Detector>(info.This());
	try {
		if (info.Length() == 0 || info[0]->IsUndefined()) self->engine->refreshData();
		else if (info[0]->IsString()) {
			std::string file = utf8(isolate, info[0]);
			self->engine->refreshData(file.c_str());
		}
		else if (info[0]->IsUint8Array()) {
			Local<Uint8Array> bytes = info[0].As<Uint8Array>();
			if (bytes->ByteLength() > (size_t)INT32_MAX) {
				throwError(isolate, "the data image is too large");
				return;
			}
			const char *data = static_cast<const char *>(bytes->Buffer()->Data()) + bytes->ByteOffset();
			self->engine->refreshData(static_cast<const void *>(data), (int32_t)bytes->ByteLength());
		}
		else {
			throwType(isolate, "refresh takes a path or a Uint8Array");
			return;
		}
	}
	catch (const std::exception &e) {
		throwError(isolate, e.what());
		return;
	}
	self->freeResults();
	self->mapProperties(isolate);
}

// A method whose C++ failures (memory) become JavaScript errors instead of ending the
// process; the detector's buffers are rebuilt by the next call.
template <void (*Method)(const FunctionCallbackInfo<Value> &)>
void guarded(const FunctionCallbackInfo<Value> &info) {
	try {
		Method(info);
	}
	catch (const std::exception &e) {
		throwError(info.GetIsolate(), e.what());
	}
}

void cleanup(void *data) {
	auto *instance = static_cast<Instance *>(data);
	// Detectors the collector has not freed yet go with their context.
	std::vector<Detector *> left(instance->detectors.begin(), instance->detectors.end());
	for (Detector *d : left) {
		d->orphan();
		delete d;
	}
	delete instance;
}

}  // namespace

NODE_MODULE_INIT(/* exports, module, context */) {
	Isolate *isolate = context->GetIsolate();
	auto *instance = new Instance();
	node::AddEnvironmentCleanupHook(isolate, cleanup, instance);
	Local<External> data = External::New(isolate, instance);
	Local<FunctionTemplate> tpl = FunctionTemplate::New(isolate, Detector::New, data);
	tpl->SetClassName(interned(isolate, "Detector"));
	tpl->InstanceTemplate()->SetInternalFieldCount(1);
	Local<Signature> signature = Signature::New(isolate, tpl);
	tpl->PrototypeTemplate()->Set(isolate, "detect",
		FunctionTemplate::New(isolate, guarded<Detector::Detect>, Local<Value>(), signature));
	tpl->PrototypeTemplate()->Set(isolate, "explain",
		FunctionTemplate::New(isolate, guarded<Detector::Explain>, Local<Value>(), signature));
	tpl->PrototypeTemplate()->Set(isolate, "refresh",
		FunctionTemplate::New(isolate, guarded<Detector::Refresh>, Local<Value>(), signature));
	exports->Set(context, interned(isolate, "Detector"), tpl->GetFunction(context).ToLocalChecked()).Check();
}
