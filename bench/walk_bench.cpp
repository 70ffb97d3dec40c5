// The cost of a detection whose walk matches nothing, with the difference and drift
// tolerances on, over the crafted long chain (test/fixtures/long-chain.json: 1,000
// single-hash nodes in one no-match chain, tools/fixtures/make-long-chain.js) and,
// for scale, over the realistic benchmark fixture (hash-bench.json) with text that
// matches nothing either. Counters: detections per second and the iterations a
// result reports (nodes a walk with these tolerances is counted to evaluate).
#include <benchmark/benchmark.h>

#include <string>

#include "hash.h"
#include "resultsHash.h"

namespace {

struct Engine {
	quorvexResourceManager manager = {};
	bool ok = false;
	Engine(const char *file, quorvexConfigHashPreset preset, int32_t difference, int32_t drift) {
		quorvexConfigHash config = *quorvexConfigHashGetPreset(preset);
		config.usePerformanceGraph = true;
		config.usePredictiveGraph = true;
		config.difference = difference;
		config.drift = drift;
		QUORVEX_EXCEPTION_CREATE;
		ok = quorvexHashInitManagerFromFile(&manager, &config, nullptr, file, exception) == STATUS_SUCCESS &&
			QUORVEX_EXCEPTION_OKAY(exception);
	}
	~Engine() {
		if (ok) quorvexResourceManagerFree(&manager);
	}
};

const quorvexConfigHashPreset PRESETS[] = { HASH_CONFIG_MAX_PERFORMANCE, HASH_CONFIG_LOW_MEMORY };
const char *const PRESET_NAMES[] = { "MaxPerformance", "LowMemory" };
const char *const FILES[] = { QVX_FIXTURE_DIR "/long-chain.hash", QVX_FIXTURE_DIR "/hash-bench.hash" };
const char *const FILE_NAMES[] = { "long-chain", "hash-bench" };

// range(0): file, range(1): preset, range(2): 0 exact only, 1 difference 10 and drift 10.
void unmatchedWalk(benchmark::State &state) {
	const bool tolerances = state.range(2) != 0;
	Engine engine(FILES[state.range(0)], PRESETS[state.range(1)], tolerances ? 10 : 0, tolerances ? 10 : 0);
	if (!engine.ok) {
		state.SkipWithError("cannot load the fixture");
		return;
	}
	const std::string ua = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Safari/537.36";
	int64_t iterations = 0;
	for (auto _ : state) {
		quorvexResultsHash *results = quorvexResultsHashCreate(&engine.manager, 0);
		quorvexResultsHashFromUserAgent(results, ua.c_str(), ua.size(), nullptr);
		benchmark::DoNotOptimize(results->items[0].profileOffsets[0]);
		iterations = results->items[0].iterations;
		quorvexResultsHashFree(results);
	}
	state.SetLabel(std::string(FILE_NAMES[state.range(0)]) + " " + PRESET_NAMES[state.range(1)] +
		(tolerances ? " difference 10 drift 10" : " exact"));
	state.counters["detections/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
	state.counters["iterations"] = (double)iterations;
}

} // namespace

BENCHMARK(unmatchedWalk)
	->ArgsProduct({ { 0, 1 }, { 0, 1 }, { 0, 1 } })
	->Unit(benchmark::kMicrosecond)
	->Repetitions(3)
	->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
