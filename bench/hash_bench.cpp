// Detection from a User-Agent and from a full evidence set, per configuration
// preset, over the benchmark fixture (test/fixtures/hash-bench.json: 1,204 profiles,
// hash-table, sorted-list and single-hash nodes). The User-Agents follow the token
// rule of tools/fixtures/make-hash-bench.js.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "evidence.h"
#include "hash.h"
#include "resultsHash.h"

namespace {

// Times whole detections against one fixture file, once per configuration preset. The helpers
// build 256 repeatable User-Agents from numbered tokens, and Engine loads the fixture under the
// chosen preset. Both benchmarks then follow the same cycle: create results, detect, read the
// values of the available properties, free. Engine owns the manager, so it has to outlive the
// results made from it.
std::string pad(unsigned n, int width) {
	char text[16];
	snprintf(text, sizeof(text), "%0*u", width, n);
	return text;
}

// Builds one component's text: letter H, group 3, member 4 with a version gives "Hg0003 Hm004
// H04"; without it the last token is left out.
std::string tokens(char letter, unsigned group, unsigned member, bool version) {
	std::string t = std::string(1, letter) + "g" + pad(group, 4) + " " + letter + "m" + pad(member, 3);
	if (version) t += std::string(" ") + letter + pad(member % 100, 2);
	return t;
}

// User-Agents over the fixture's groups and members; one in eight names a crawler.
std::vector<std::string> userAgents() {
	std::vector<std::string> out;
	for (unsigned i = 0; i < 256; i++) {
		// The group changes with each text and the member only once the groups have gone round.
		// For i = 30 the tokens are "Hg0005 Hm001 H01", "Pg0000 Pm003 P03" and "Bg0000 Bm002", the
		// last without a version because 30 is a multiple of 5.
		std::string ua = "Mozilla/5.0 (" + tokens('H', i % 25, (i / 25) % 12, i % 3 == 0) + "; " +
			tokens('P', i % 10, (i / 10) % 10, i % 2 == 0) + ") AppleWebKit/537.36 (KHTML, like Gecko) " +
			tokens('B', i % 15, (i / 15) % 10, i % 5 != 0) + " Safari/537.36";
		if (i % 8 == 0) ua += " compatible; Cg" + pad(i % 100, 4) + "/2.1";
		out.push_back(ua);
	}
	return out;
}

struct Engine {
	quorvexResourceManager manager = {};
	bool ok = false;
	explicit Engine(quorvexConfigHashPreset preset) {
		// Works on a copy, so switching on the performance graph leaves the shared preset as it
		// was.
		quorvexConfigHash config = *quorvexConfigHashGetPreset(preset);
		config.usePerformanceGraph = true;
		QUORVEX_EXCEPTION_CREATE;
		ok = quorvexHashInitManagerFromFile(&manager, &config, nullptr, QVX_FIXTURE_DIR "/hash-bench.hash", exception) ==
			STATUS_SUCCESS;
	}
	// The benchmark texts must reach the fixture's profiles, not its defaults.
	bool matches(const std::string &ua) {
		quorvexResultsHash *results = quorvexResultsHashCreate(&manager, 0);
		quorvexResultsHashFromUserAgent(results, ua.c_str(), ua.size(), nullptr);
		bool all = results->items[0].matchedNodes >= 9;
		quorvexResultsHashFree(results);
		return all;
	}
	~Engine() {
		// The manager is freed only after a successful load; a failed one leaves ok false.
		if (ok) quorvexResourceManagerFree(&manager);
	}
};

// PRESETS and PRESET_NAMES are parallel and indexed by range(0). A new preset needs an entry at
// the same place in both and a higher end in the DenseRange calls, whose bounds are inclusive.
const quorvexConfigHashPreset PRESETS[] = { HASH_CONFIG_MAX_PERFORMANCE, HASH_CONFIG_HIGH_PERFORMANCE,
	HASH_CONFIG_LOW_MEMORY, HASH_CONFIG_BALANCED, HASH_CONFIG_BALANCED_TEMP };
const char *const PRESET_NAMES[] = { "MaxPerformance", "HighPerformance", "LowMemory", "Balanced", "BalancedTemp" };

void readValues(quorvexResultsHash *results) {
	for (uint32_t p = 0; p < results->dataSet->b.available->count; p++) {
		benchmark::DoNotOptimize(quorvexResultsHashGetValues(results, (int)p, nullptr));
	}
}

void fromUserAgent(benchmark::State &state) {
	// Loading happens before the timed loop, so its cost stays out of the result, although it is
	// repeated each time the library calls this function.
	Engine engine(PRESETS[state.range(0)]);
	if (!engine.ok) {
		state.SkipWithError("cannot load the fixture");
		return;
	}
	std::vector<std::string> uas = userAgents();
	if (!engine.matches(uas[0])) {
		state.SkipWithError("the User-Agents do not match the fixture's graphs");
		return;
	}
	size_t bytes = 0, i = 0;
	for (auto _ : state) {
		const std::string &ua = uas[i++ % uas.size()];
		quorvexResultsHash *results = quorvexResultsHashCreate(&engine.manager, 0);
		quorvexResultsHashFromUserAgent(results, ua.c_str(), ua.size(), nullptr);
		readValues(results);
		quorvexResultsHashFree(results);
		bytes += ua.size();
	}
	state.SetLabel(PRESET_NAMES[state.range(0)]);
	state.counters["detections/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.SetBytesProcessed((int64_t)bytes);
}

void fromEvidence(benchmark::State &state) {
	Engine engine(PRESETS[state.range(0)]);
	if (!engine.ok) {
		state.SkipWithError("cannot load the fixture");
		return;
	}
	std::vector<std::string> uas = userAgents();
	// These values stay the same for the whole run; only the User-Agent varies between iterations.
	// The inner quotes are part of the header values, as client hint headers carry them.
	const std::string platform = "\"Pg0003 Pm004\"";
	const std::string brands = "\"Bg0002 Bm001 B01\";v=\"120\"";
	const std::string width = "1170";
	const std::string other = "1";
	size_t bytes = 0, i = 0;
	for (auto _ : state) {
		const std::string &ua = uas[i++ % uas.size()];
		quorvexEvidenceKeyValuePairArray *evidence = quorvexEvidenceCreate(6);
		// Name lengths are counted by hand without the terminating zero, such as 10 for
		// "user-agent", so a changed name needs a changed number.
		quorvexEvidenceAddPair(evidence, EVIDENCE_HEADER, "user-agent", 10, ua.c_str(), ua.size());
		quorvexEvidenceAddPair(evidence, EVIDENCE_HEADER, "sec-ch-ua-platform", 18, platform.c_str(), platform.size());
		quorvexEvidenceAddPair(evidence, EVIDENCE_HEADER, "sec-ch-ua", 9, brands.c_str(), brands.size());
		quorvexEvidenceAddPair(evidence, EVIDENCE_COOKIE, "QVX_ScreenPixelsWidth", 21, width.c_str(), width.size());
		quorvexEvidenceAddPair(evidence, EVIDENCE_QUERY, "utm_source", 10, other.c_str(), other.size());
		quorvexResultsHash *results = quorvexResultsHashCreate(&engine.manager, 6);
		quorvexResultsHashFromEvidence(results, evidence, nullptr);
		readValues(results);
		quorvexResultsHashFree(results);
		// Evidence is freed last, so it is still there during detection and while the values are
		// read.
		quorvexEvidenceFree(evidence);
		bytes += ua.size() + platform.size() + brands.size() + width.size() + other.size();
	}
	state.SetLabel(PRESET_NAMES[state.range(0)]);
	state.counters["detections/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.SetBytesProcessed((int64_t)bytes);
}

} // namespace

BENCHMARK(fromUserAgent)->DenseRange(0, 4)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(fromEvidence)->DenseRange(0, 4)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
