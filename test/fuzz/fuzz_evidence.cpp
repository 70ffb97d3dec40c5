// Fuzz target: any request evidence through detection. The fixture data sets are
// loaded once, each under its own configuration; every input is split into evidence
// pairs, detected from with quorvexResultsHashFromEvidence and through the single
// User-Agent path, and every property's values, missing-value reasons, the device ids
// and the all-values JSON are read back. Field and value texts live in allocations
// of exactly their length with no terminator, so AddressSanitizer sees any read past
// the lengths the evidence gives.
//
// Input: byte 0 picks the data set, byte 1 sizes the overrides array (bits 0-2) and
// the first evidence array (bit 3: one slot, so pairs spill into overflow arrays);
// the rest is lines. A line's first byte picks the prefix (header, query, cookie,
// server); the line up to its first '=' is the field, the rest the value. A field
// "@c" is the dictionary entry the byte c picks: the names detection looks for and
// "QVX_" with each property name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "evidence.h"
#include "hash.h"
#include "resultsHash.h"
#include "resultsHashJson.h"
#include "stringRecord.h"

namespace {

struct Engine {
	quorvexResourceManager manager = {};
};

// In static storage, so the data sets stay reachable until the process ends.
Engine engineStore[4];
std::vector<Engine *> engines;
std::vector<std::string> dictionary;

const quorvexEvidencePrefix PREFIXES[] = { EVIDENCE_HEADER, EVIDENCE_QUERY, EVIDENCE_COOKIE, EVIDENCE_SERVER };

const char *const NAMES[] = {
	"user-agent", "User-Agent", "sec-ch-ua", "sec-ch-ua-mobile", "sec-ch-ua-model",
	"sec-ch-ua-platform", "sec-ch-ua-platform-version", "sec-ch-ua-full-version-list",
	"sec-ch-ua-arch", "sec-ch-ua-bitness", "x-one", "x-two", "x-three",
	"QVX_deviceId", "QVX_ProfileIds", "ProfileIds", "QVX_gethighentropyvalues",
	"QVX_structureduseragent", "QVX_", "QVX_x",
};

std::string fixtureDir(const char *argv0) {
	if (const char *dir = getenv("QVX_FIXTURE_DIR")) return dir;
	std::string exe = argv0 == nullptr ? "" : argv0;
	size_t slash = exe.rfind('/');
	std::string base = slash == std::string::npos ? "." : exe.substr(0, slash);
	for (const char *candidate : { "/fixtures", "/../default/fixtures" }) {
		std::string dir = base + candidate;
		if (std::ifstream(dir + "/basic.hash").good()) return dir;
	}
	return base + "/../default/fixtures";
}

quorvexConfigHash configFor(const quorvexConfigHash &preset, bool unmatched, int32_t difference,
	int32_t drift, size_t maxLength, bool performance, bool predictive) {
	quorvexConfigHash config = preset;
	config.allowUnmatched = unmatched;
	config.difference = difference;
	config.drift = drift;
	config.maxMatchedUserAgentLength = maxLength;
	config.updateMatchedUserAgent = true;
	config.useSpecialEvidence = true;
	config.usePerformanceGraph = performance;
	config.usePredictiveGraph = predictive;
	return config;
}

void load(const std::string &dir, const char *stem, quorvexConfigHash config, bool fromFile) {
	std::string path = dir + "/" + stem + ".hash";
	Engine *engine = &engineStore[engines.size()];
	quorvexPropertiesRequired required = { nullptr, 0, nullptr, nullptr };
	QUORVEX_EXCEPTION_CREATE;
	quorvexStatusCode status;
	if (fromFile) {
		status = quorvexHashInitManagerFromFile(&engine->manager, &config, &required, path.c_str(), exception);
	} else {
		std::ifstream in(path, std::ios::binary);
		std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		void *copy = malloc(image.size());
		if (copy == nullptr || image.empty()) status = STATUS_FILE_NOT_FOUND;
		else {
			memcpy(copy, image.data(), image.size());
			config.b.freeData = true;
			status = quorvexHashInitManagerFromMemory(&engine->manager, &config, &required, copy, image.size(), exception);
			if (status != STATUS_SUCCESS) free(copy);
		}
	}
	if (status != STATUS_SUCCESS || QUORVEX_EXCEPTION_FAILED(exception)) {
		fprintf(stderr, "fuzz_evidence: cannot load %s (status %d); set QVX_FIXTURE_DIR\n", path.c_str(), (int)status);
		abort();
	}
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(&engine->manager);
	const quorvexPropertiesAvailable *available = dataSet->b.available;
	for (uint32_t i = 0; available != nullptr && i < available->count; i++) {
		std::string name = quorvexStringText((const quorvexString *)available->items[i].name.data.ptr);
		dictionary.push_back("QVX_" + name);
	}
	quorvexDataSetHashRelease(dataSet);
	engines.push_back(engine);
}

// Texts of exactly their length, without a terminator.
struct Texts {
	std::vector<std::unique_ptr<char, decltype(&free)>> owned;
	const char *add(const char *bytes, size_t length) {
		char *copy = (char *)malloc(length == 0 ? 1 : length);
		if (copy == nullptr) abort();
		if (length > 0) memcpy(copy, bytes, length);
		owned.emplace_back(copy, &free);
		return copy;
	}
};

struct Pair {
	quorvexEvidencePrefix prefix;
	const char *field;
	size_t fieldLength;
	const char *value;
	size_t valueLength;
};

void touch(const char *text, size_t length) {
	volatile char sink = 0;
	for (size_t i = 0; i < length; i++) sink = (char)(sink ^ text[i]);
	(void)sink;
}

void readString(const quorvexString *string) {
	if (string == nullptr || string->size < 1) abort();
	const char *text = quorvexStringText(string);
	if (strlen(text) + 1 > (size_t)string->size) abort();
}

// Reads what a caller can read from the results, checking what must hold: the
// device ids always, every property's values, reasons and JSON when all is set.
void readResults(quorvexResultsHash *results, bool all) {
	const quorvexDataSetHash *dataSet = results->dataSet;
	if (results->count > results->capacity) abort();
	for (uint32_t r = 0; r < results->count; r++) {
		const quorvexResultHash *result = &results->items[r];
		if (result->targetUserAgent != nullptr) touch(result->targetUserAgent, result->targetUserAgentLength);
		if (result->matchedUserAgent != nullptr && strlen(result->matchedUserAgent) > result->matchedUserAgentLength) abort();
		char id[QUORVEX_HASH_DEVICE_ID_SIZE];
		QUORVEX_EXCEPTION_CREATE;
		quorvexHashGetDeviceIdFromResult(dataSet, result, id, sizeof(id), exception);
	}
	const quorvexPropertiesAvailable *available = dataSet->b.available;
	const int count = available == nullptr || !all ? -2 : (int)available->count;
	for (int index = -1; index <= count; index++) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionItem *items = quorvexResultsHashGetValues(results, index, exception);
		if (items != nullptr) {
			if (results->values.count > results->values.capacity) abort();
			for (uint32_t v = 0; v < results->values.count; v++) readString((const quorvexString *)items[v].data.ptr);
		}
		QUORVEX_EXCEPTION_CLEAR(exception);
		quorvexResultsNoValueReason reason = quorvexResultsHashGetNoValueReason(results, index, exception);
		if (quorvexResultsHashGetNoValueReasonMessage(reason) == nullptr) abort();
		QUORVEX_EXCEPTION_CLEAR(exception);
		quorvexHashHasValues(results, index, exception);
	}
	QUORVEX_EXCEPTION_CREATE;
	char id[QUORVEX_HASH_DEVICE_ID_SIZE];
	if (quorvexHashGetDeviceIdFromResults(results, id, sizeof(id), exception) == nullptr) {
		if (strlen(id) != sizeof(id) - 1) abort();
	}
	char small[6];
	quorvexHashGetDeviceIdFromResults(results, small, sizeof(small), exception);
	if (strlen(small) >= sizeof(small)) abort();
	if (!all) return;
	QUORVEX_EXCEPTION_CLEAR(exception);
	// A buffer too small for most outputs: the cut text must still be terminated.
	char json[64];
	size_t needed = quorvexResultsHashWriteAllValuesJson(results, json, sizeof(json), exception);
	if (strlen(json) >= sizeof(json) || (needed <= sizeof(json) && strlen(json) + 1 != needed)) abort();
}

quorvexEvidenceKeyValuePairArray *makeEvidence(const std::vector<Pair> &pairs, uint32_t capacity) {
	quorvexEvidenceKeyValuePairArray *evidence = quorvexEvidenceCreate(capacity);
	if (evidence == nullptr) abort();
	for (const Pair &p : pairs) {
		quorvexEvidenceAddPair(evidence, p.prefix, p.field, p.fieldLength, p.value, p.valueLength);
	}
	return evidence;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
	std::string dir = fixtureDir(argc != nullptr && *argc > 0 ? (*argv)[0] : nullptr);
	for (const char *name : NAMES) dictionary.push_back(name);
	load(dir, "basic", configFor(quorvexHashInMemoryConfig, true, 10, 5, 500, true, true), false);
	// Small buffers: matched User-Agents, pseudo-headers and transforms all get cut.
	load(dir, "basic", configFor(quorvexHashInMemoryConfig, false, 0, 0, 16, true, false), false);
	// Its profile ids are too far apart for the property-profile index.
	quorvexConfigHash detect = configFor(quorvexHashInMemoryConfig, true, 3, 2, 64, true, true);
	detect.b.propertyValueIndex = false;
	load(dir, "hash-detect", detect, false);
	// Records read through the cache and from the file.
	load(dir, "basic", configFor(quorvexHashBalancedConfig, true, 2, 0, 200, true, true), true);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 2 || size > 8192) return 0;
	Engine *engine = engines[data[0] % engines.size()];
	const uint32_t overridesCapacity = data[1] & 7;
	const bool oneSlot = (data[1] & 8) != 0;

	Texts texts;
	std::vector<Pair> pairs;
	size_t start = 2;
	while (start < size && pairs.size() < 32) {
		size_t end = start;
		while (end < size && data[end] != '\n') end++;
		const char *line = (const char *)data + start;
		size_t length = end - start;
		start = end + 1;
		if (length == 0) continue;
		quorvexEvidencePrefix prefix = PREFIXES[(uint8_t)line[0] % 4];
		line++;
		length--;
		size_t eq = 0;
		while (eq < length && line[eq] != '=') eq++;
		const char *field = line;
		size_t fieldLength = eq;
		std::string entry;
		if (fieldLength == 2 && field[0] == '@') {
			entry = dictionary[(uint8_t)field[1] % dictionary.size()];
			field = entry.data();
			fieldLength = entry.size();
		}
		const char *value = eq < length ? line + eq + 1 : line + length;
		size_t valueLength = eq < length ? length - eq - 1 : 0;
		Pair pair = { prefix, texts.add(field, fieldLength), fieldLength, texts.add(value, valueLength), valueLength };
		pairs.push_back(pair);
	}

	quorvexResultsHash *results = quorvexResultsHashCreate(&engine->manager, overridesCapacity);
	if (results == nullptr) abort();

	quorvexEvidenceKeyValuePairArray *evidence = makeEvidence(pairs, oneSlot ? 1 : (uint32_t)pairs.size());
	QUORVEX_EXCEPTION_CREATE;
	quorvexResultsHashFromEvidence(results, evidence, exception);
	readResults(results, true);
	// The same results again, as a caller reusing them for the next request would.
	QUORVEX_EXCEPTION_CLEAR(exception);
	quorvexResultsHashFromEvidence(results, evidence, exception);
	readResults(results, false);
	quorvexEvidenceFree(evidence);

	// Each value alone as a User-Agent, directly and through the lone-pair shortcut.
	static const char userAgentField[] = "user-agent";
	for (size_t i = 0; i < pairs.size() && i < 3; i++) {
		QUORVEX_EXCEPTION_CLEAR(exception);
		quorvexResultsHashFromUserAgent(results, pairs[i].value, pairs[i].valueLength, exception);
		readResults(results, i == 0);
		Pair lone = { pairs[i].prefix, texts.add(userAgentField, sizeof(userAgentField) - 1),
			sizeof(userAgentField) - 1, pairs[i].value, pairs[i].valueLength };
		quorvexEvidenceKeyValuePairArray *single = makeEvidence({ lone }, oneSlot ? 0 : 1);
		QUORVEX_EXCEPTION_CLEAR(exception);
		quorvexResultsHashFromEvidence(results, single, exception);
		readResults(results, false);
		quorvexEvidenceFree(single);
	}
	quorvexResultsHashFree(results);
	return 0;
}
