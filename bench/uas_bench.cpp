/* Detection over two mixes of User-Agents on the default data file, one thread: the
 * 10,000 corpus User-Agents as traffic repeats them (bench/user-agents.js writes them to
 * build/bench-user-agents.txt) and the distinct long-tail requests (bench/long-tail.js
 * writes them to build/bench-long-tail.txt). Per mix: the core's detection from a
 * User-Agent into results created once with four values read, and the engine's process
 * from a User-Agent followed by four values read, per preset.
 *
 *   uas_bench [--benchmark_...] (QVX_BENCH_UAS, QVX_BENCH_LONG_TAIL and QVX_BENCH_DATA
 *   name other files)
 *
 * Counters: detections per second, User-Agent bytes per second, and for the core the
 * latency of one detection (median, p99 and maximum over the requests, in microseconds,
 * each request's fastest of five timings made after the timed loop). */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "EngineHash.hpp"
#include "hash.h"
#include "resultsHash.h"

using namespace Quorvex::DeviceDetection;
using namespace Quorvex::DeviceDetection::Hash;

namespace {

const char *envOr(const char *name, const char *fallback) {
	const char *v = std::getenv(name);
	return v != nullptr && *v != '\0' ? v : fallback;
}

std::vector<std::string> readLines(const char *file) {
	std::vector<std::string> out;
	std::ifstream in(file);
	for (std::string line; std::getline(in, line);) {
		if (!line.empty()) out.push_back(line);
	}
	return out;
}

const std::vector<std::string> &userAgents() {
	static const std::vector<std::string> list = readLines(envOr("QVX_BENCH_UAS", "build/bench-user-agents.txt"));
	return list;
}

const std::vector<std::string> &longTail() {
	static const std::vector<std::string> list = readLines(envOr("QVX_BENCH_LONG_TAIL", "build/bench-long-tail.txt"));
	return list;
}

/* 0 the traffic-shaped set, 1 the long tail. */
const std::vector<std::string> &mix(int64_t which) { return which == 0 ? userAgents() : longTail(); }

const std::vector<std::string> kProperties = { "DeviceType", "PlatformName", "BrowserName", "IsCrawler" };

/* One engine per preset for the whole run; set up outside the timed loops. */
struct Setup {
	ConfigHash config;
	std::vector<std::string> names = kProperties;
	Quorvex::Common::RequiredPropertiesConfig properties{ &names };
	std::unique_ptr<EngineHash> engine;
	explicit Setup(void (ConfigHash::*preset)()) {
		(config.*preset)();
		engine = std::make_unique<EngineHash>(envOr("QVX_BENCH_DATA", "data/default.hash"), &config, &properties);
	}
};

void runProcess(benchmark::State &state, Setup &s) {
	const std::vector<std::string> &uas = mix(state.range(0));
	size_t bytes = 0;
	for (const std::string &ua : uas) bytes += ua.size();
	if (uas.empty()) {
		state.SkipWithError("no User-Agents: run node bench/user-agents.js and node bench/long-tail.js first");
		return;
	}
	for (auto _ : state) {
		for (const std::string &ua : uas) {
			std::unique_ptr<ResultsHash> results = s.engine->process(ua.c_str());
			for (const std::string &p : kProperties) {
				Quorvex::Common::Value<std::string> v = results->getValueAsString(p);
				benchmark::DoNotOptimize(v.hasValue());
			}
		}
	}
	state.counters["detections/s"] = benchmark::Counter(
		static_cast<double>(state.iterations() * uas.size()), benchmark::Counter::kIsRate);
	state.counters["bytes/s"] = benchmark::Counter(
		static_cast<double>(state.iterations() * bytes), benchmark::Counter::kIsRate);
}

void BM_ProcessMaxPerformance(benchmark::State &state) {
	static Setup s(&ConfigHash::setMaxPerformance);
	runProcess(state, s);
}

void BM_ProcessHighPerformance(benchmark::State &state) {
	static Setup s(&ConfigHash::setHighPerformance);
	runProcess(state, s);
}

void BM_ProcessLowMemory(benchmark::State &state) {
	static Setup s(&ConfigHash::setLowMemory);
	runProcess(state, s);
}

/* The core alone: one results record reused for every User-Agent, values read by
 * their available-property index. */
void BM_CoreMaxPerformance(benchmark::State &state) {
	const std::vector<std::string> &uas = mix(state.range(0));
	quorvexResourceManager manager;
	QUORVEX_EXCEPTION_CREATE;
	std::string names = "DeviceType,PlatformName,BrowserName,IsCrawler";
	quorvexPropertiesRequired request = quorvexPropertiesDefault;
	request.string = names.c_str();
	quorvexStatusCode status = quorvexHashInitManagerFromFile(&manager,
		quorvexConfigHashGetPreset(HASH_CONFIG_MAX_PERFORMANCE), &request,
		envOr("QVX_BENCH_DATA", "data/default.hash"), exception);
	if (status != STATUS_SUCCESS || QUORVEX_EXCEPTION_FAILED(exception) || uas.empty()) {
		state.SkipWithError("cannot open the data file or read the User-Agents");
		return;
	}
	quorvexResultsHash *results = quorvexResultsHashCreate(&manager, 0);
	int indexes[4];
	const char *each[4] = { "DeviceType", "PlatformName", "BrowserName", "IsCrawler" };
	for (int i = 0; i < 4; i++) {
		indexes[i] = quorvexPropertiesGetRequiredPropertyIndexFromName(results->dataSet->b.available, each[i]);
	}
	size_t bytes = 0;
	for (const std::string &ua : uas) bytes += ua.size();
	for (auto _ : state) {
		for (const std::string &ua : uas) {
			quorvexResultsHashFromUserAgent(results, ua.c_str(), ua.size(), exception);
			for (int index : indexes) {
				benchmark::DoNotOptimize(quorvexResultsHashGetValues(results, index, exception));
			}
		}
	}
	state.counters["detections/s"] = benchmark::Counter(
		static_cast<double>(state.iterations() * uas.size()), benchmark::Counter::kIsRate);
	state.counters["bytes/s"] = benchmark::Counter(
		static_cast<double>(state.iterations() * bytes), benchmark::Counter::kIsRate);
	/* Latency per request, outside the timed loop: each request's fastest of five. */
	std::vector<double> fastest(uas.size(), 1e18);
	for (int pass = 0; pass < 5; pass++) {
		for (size_t i = 0; i < uas.size(); i++) {
			auto started = std::chrono::steady_clock::now();
			quorvexResultsHashFromUserAgent(results, uas[i].c_str(), uas[i].size(), exception);
			for (int index : indexes) {
				benchmark::DoNotOptimize(quorvexResultsHashGetValues(results, index, exception));
			}
			double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
			fastest[i] = std::min(fastest[i], us);
		}
	}
	std::sort(fastest.begin(), fastest.end());
	state.counters["p50_us"] = fastest[fastest.size() / 2];
	state.counters["p99_us"] = fastest[std::min(fastest.size() - 1, fastest.size() * 99 / 100)];
	state.counters["max_us"] = fastest.back();
	quorvexResultsHashFree(results);
	quorvexResourceManagerFree(&manager);
}

} // namespace

/* Argument 0: the traffic-shaped set; 1: the long tail. */
BENCHMARK(BM_CoreMaxPerformance)->ArgName("longTail")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProcessMaxPerformance)->ArgName("longTail")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProcessHighPerformance)->ArgName("longTail")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProcessLowMemory)->ArgName("longTail")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
