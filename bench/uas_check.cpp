/* Writes, for every corpus User-Agent (the list bench/user-agents.js writes to
 * build/bench-user-agents.txt), what the core detects: device id, method,
 * difference, drift, iterations, matched nodes, the matched User-Agent and four
 * values, once per configuration. Two runs of different builds must write the same
 * bytes; a change to the detection path is checked by diffing them.
 *
 *   uas_check [output file] (QVX_BENCH_UAS and QVX_BENCH_DATA name other inputs)
 *
 * The configurations: the in-memory preset; the same with both graphs and the
 * difference and drift tolerances, so that the repeated walks run; and the file
 * preset, whose records come through file reads. */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "hash.h"
#include "resultsHash.h"
#include "stringRecord.h"

namespace {

const char *envOr(const char *name, const char *fallback) {
	const char *v = std::getenv(name);
	return v != nullptr && *v != '\0' ? v : fallback;
}

bool run(FILE *out, const char *label, const quorvexConfigHash *config, const std::vector<std::string> &uas) {
	quorvexResourceManager manager;
	QUORVEX_EXCEPTION_CREATE;
	std::string names = "DeviceType,PlatformName,BrowserName,IsCrawler";
	quorvexPropertiesRequired request = quorvexPropertiesDefault;
	request.string = names.c_str();
	if (quorvexHashInitManagerFromFile(&manager, config, &request,
			envOr("QVX_BENCH_DATA", "data/default.hash"), exception) != STATUS_SUCCESS ||
		QUORVEX_EXCEPTION_FAILED(exception)) {
		std::fprintf(stderr, "%s: cannot open the data file\n", label);
		return false;
	}
	quorvexResultsHash *results = quorvexResultsHashCreate(&manager, 0);
	const char *each[4] = { "DeviceType", "PlatformName", "BrowserName", "IsCrawler" };
	int indexes[4];
	for (int i = 0; i < 4; i++) {
		indexes[i] = quorvexPropertiesGetRequiredPropertyIndexFromName(results->dataSet->b.available, each[i]);
	}
	for (size_t u = 0; u < uas.size(); u++) {
		const std::string &ua = uas[u];
		quorvexResultsHashFromUserAgent(results, ua.c_str(), ua.size(), exception);
		char id[256];
		quorvexHashGetDeviceIdFromResults(results, id, sizeof(id), exception);
		const quorvexResultHash *r = &results->items[0];
		std::fprintf(out, "%s %zu id=%s method=%d difference=%d drift=%d iterations=%d nodes=%d status=%d\n",
			label, u, id, (int)r->method, r->difference, r->drift, r->iterations, r->matchedNodes,
			(int)exception->status);
		std::fprintf(out, "  matched=%s\n", r->matchedUserAgent == nullptr ? "(none)" : r->matchedUserAgent);
		for (int index : indexes) {
			quorvexCollectionItem *values = quorvexResultsHashGetValues(results, index, exception);
			std::fprintf(out, "  %d:", index);
			for (uint32_t i = 0; values != nullptr && i < results->values.count; i++) {
				std::fprintf(out, " [%s]", quorvexStringText((const quorvexString *)values[i].data.ptr));
			}
			std::fprintf(out, " reason=%d\n", (int)quorvexResultsHashGetNoValueReason(results, index, exception));
		}
		QUORVEX_EXCEPTION_CLEAR(exception);
	}
	quorvexResultsHashFree(results);
	quorvexResourceManagerFree(&manager);
	return true;
}

} // namespace

int main(int argc, char **argv) {
	std::vector<std::string> uas;
	std::ifstream in(envOr("QVX_BENCH_UAS", "build/bench-user-agents.txt"));
	for (std::string line; std::getline(in, line);) {
		if (!line.empty()) uas.push_back(line);
	}
	if (uas.empty()) {
		std::fprintf(stderr, "no User-Agents: run node bench/user-agents.js first\n");
		return 1;
	}
	FILE *out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
	if (out == nullptr) {
		std::perror(argv[1]);
		return 1;
	}
	quorvexConfigHash tolerant = quorvexHashInMemoryConfig;
	tolerant.usePerformanceGraph = true;
	tolerant.usePredictiveGraph = true;
	tolerant.difference = 10;
	tolerant.drift = 5;
	quorvexConfigHash predictiveTolerant = tolerant;
	predictiveTolerant.usePerformanceGraph = false;
	std::vector<std::string> few(uas.begin(), uas.begin() + (uas.size() < 1000 ? uas.size() : 1000));
	/* Texts that match few or no nodes, so that the walks are repeated with the
	 * tolerances: every character moved by one, the text reversed, short texts and
	 * bytes above 127. */
	std::vector<std::string> odd = { "", "a", "ab", "Mozilla", "\xe9\xe9\xe9\xe9\xe9\xe9" };
	for (size_t u = 0; u < few.size(); u++) {
		std::string shifted = few[u];
		for (char &c : shifted) c = (char)(c + 1 + (int)(u % 3));
		odd.push_back(shifted);
		odd.push_back(std::string(few[u].rbegin(), few[u].rend()));
		std::string damaged = few[u];
		for (size_t i = u % 7; i < damaged.size(); i += 5) damaged[i] = (char)(damaged[i] ^ 0x80);
		odd.push_back(damaged);
	}
	std::vector<std::string> all = uas;
	all.insert(all.end(), odd.begin(), odd.end());
	bool ok = run(out, "memory", &quorvexHashInMemoryConfig, uas) &&
		run(out, "tolerant", &tolerant, all) &&
		run(out, "predictive-tolerant", &predictiveTolerant, all) &&
		run(out, "memory-odd", &quorvexHashInMemoryConfig, odd) &&
		run(out, "file", &quorvexHashLowMemoryConfig, few);
	if (out != stdout) std::fclose(out);
	return ok ? 0 : 1;
}
