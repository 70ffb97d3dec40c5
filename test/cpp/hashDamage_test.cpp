// A short seeded damage sweep of the default data file through the engine classes,
// for every preset, from a file and from memory, by construction and by reload: it
// runs in the sanitizer builds, where tools/damage-sweep.js (the same cases at full
// scale through the module) cannot. Each case is refused with a status exception,
// after which a running engine detects as before, or loads and detects a fixed set
// of requests, reading every value. Skipped when data/default.hash is not built.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "EngineHash.hpp"
#include "Exceptions.hpp"
#include "ResultsHashSerializer.hpp"
#include "testTempDir.h"

using namespace Quorvex::Common;
using namespace Quorvex::DeviceDetection;
using namespace Quorvex::DeviceDetection::Hash;

namespace {

const std::string kData = std::string(QVX_SOURCE_DIR) + "/data/default.hash";

const char *const kUserAgents[] = {
	"Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.1 Mobile/15E148 Safari/604.1",
	"Mozilla/5.0 (Linux; Android 14; SM-S918B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Mobile Safari/537.36",
	"Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
};

const std::vector<std::pair<const char *, std::function<void(ConfigHash &)>>> kPresets = {
	{ "MaxPerformance", [](ConfigHash &c) { c.setMaxPerformance(); } },
	{ "HighPerformance", [](ConfigHash &c) { c.setHighPerformance(); } },
	{ "LowMemory", [](ConfigHash &c) { c.setLowMemory(); } },
	{ "Balanced", [](ConfigHash &c) { c.setBalanced(); } },
	{ "BalancedTemp", [](ConfigHash &c) { c.setBalancedTemp(); } },
};

// Every value, the device id and the JSON of each fixed request, as one text.
std::string detectAll(EngineHash &engine) {
	std::string out;
	ResultsHashSerializer serializer;
	for (const char *ua : kUserAgents) {
		EvidenceDeviceDetection evidence;
		evidence["header.user-agent"] = ua;
		evidence["header.sec-ch-ua-platform"] = "\"Android\"";
		try {
			std::unique_ptr<ResultsHash> results = engine.process(&evidence);
			out += results->getDeviceId();
			for (const std::string &name : results->getProperties()) {
				Value<std::string> value = results->getValueAsString(name);
				out += "|" + (value.hasValue() ? value.getValue() : std::string("-"));
			}
			out += "|" + std::to_string(serializer.allValuesJson(results.get()).size()) + "\n";
		} catch (const StatusCodeException &e) {
			// A damaged node or value may fail one detection; that is reported, not a crash.
			out += std::string("!") + e.what() + "\n";
		}
	}
	return out;
}

// The seeded cases: cut lengths, then byte or bit changes at random offsets.
std::vector<std::vector<uint8_t>> damagedImages(const std::vector<uint8_t> &valid) {
	std::vector<std::vector<uint8_t>> out;
	for (size_t i = 0; i < 6; i++) {
		out.emplace_back(valid.begin(), valid.begin() + (long)(i * valid.size() / 6));
	}
	uint32_t s = 20240601;
	auto next = [&](uint32_t n) {
		s = s * 1664525u + 1013904223u;
		return (uint32_t)(((uint64_t)s * n) >> 32);
	};
	for (int i = 0; i < 12; i++) {
		std::vector<uint8_t> image = valid;
		const uint32_t at = next((uint32_t)valid.size());
		if (next(2) == 0) {
			image[at] ^= (uint8_t)(1u << next(8));
		} else {
			image[at] = (uint8_t)(image[at] + 1 + next(255));
		}
		out.push_back(std::move(image));
	}
	return out;
}

TEST(HashDamage, DamagedDefaultDataIsRefusedOrDetects) {
	std::ifstream in(kData, std::ios::binary);
	if (!in) {
		GTEST_SKIP() << "no " << kData << " (node tools/build-default-data.js --if-missing)";
	}
	const std::vector<uint8_t> valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	TestTempDir dir;
	const std::vector<std::vector<uint8_t>> images = damagedImages(valid);
	for (const auto &[name, apply] : kPresets) {
		ConfigHash config;
		apply(config);
		config.setUsePerformanceGraph(true);
		config.setTempDirectories({ dir.path() });
		RequiredPropertiesConfig properties;
		for (bool fromFile : { true, false }) {
			auto running = std::make_unique<EngineHash>(valid.data(), (long)valid.size(), &config, &properties);
			const std::string baseline = detectAll(*running);
			for (size_t i = 0; i < images.size(); i++) {
				SCOPED_TRACE(testing::Message() << name << (fromFile ? " file" : " memory") << " case " << i);
				const std::vector<uint8_t> &image = images[i];
				const std::string file = dir.write("case.hash", std::string(image.begin(), image.end()));
				const std::string source = fromFile ? file : "memory image of " + std::to_string(image.size()) + " bytes";
				try {
					std::unique_ptr<EngineHash> damaged = fromFile
						? std::make_unique<EngineHash>(file, &config, &properties)
						: std::make_unique<EngineHash>(image.data(), (long)image.size(), &config, &properties);
					detectAll(*damaged);
				} catch (const StatusCodeException &e) {
					EXPECT_NE(std::string(e.what()).find(source), std::string::npos) << e.what();
				}
				try {
					if (fromFile) {
						running->refreshData(file.c_str());
					} else {
						running->refreshData(image.data(), (int32_t)image.size());
					}
					detectAll(*running);
					// The reload kept only the properties the damaged file still names.
					running = std::make_unique<EngineHash>(valid.data(), (long)valid.size(), &config, &properties);
				} catch (const StatusCodeException &e) {
					EXPECT_NE(std::string(e.what()).find(source), std::string::npos) << e.what();
				}
				EXPECT_EQ(baseline, detectAll(*running));
			}
		}
	}
}

} // namespace
