// Detections on many threads while another thread reloads the data set from the
// file and from memory. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hashTestSupport.h"

namespace {

const char *const IPHONE = "Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1";
const char *const PIXEL = "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/119.0.0.0 Mobile Safari/537.36";

struct Case {
	// Becomes the suffix of the generated test's name, so it has to be unique in the list and
	// alphanumeric.
	const char *name;
	const quorvexConfigHash *config;
	// Chooses only the first load; the reloads alternate between file and memory in every case.
	bool fromFile;
};

class HashConcurrency : public ::testing::TestWithParam<Case> {};

// Device id and vendor joined as one text. A failure also comes back as text, so in the threads it
// differs from the baseline and is counted there instead of asserting off the main thread.
std::string detectOnce(quorvexResourceManager *manager, const char *ua, bool general) {
	std::vector<std::pair<std::string, std::string>> entries = { { "header.user-agent", ua } };
	if (general) entries.push_back({ "cookie.QVX_ScreenPixelsWidth", "640" });
	TestEvidence evidence(entries);
	quorvexResultsHash *results = quorvexResultsHashCreate(manager, 4);
	if (results == nullptr) return "<no results>";
	QUORVEX_EXCEPTION_CREATE;
	quorvexResultsHashFromEvidence(results, evidence.get(), exception);
	std::string text = QUORVEX_EXCEPTION_OKAY(exception) ? deviceIdOf(results) + valueOf(results, "HardwareVendor") :
		"<status " + std::to_string(exception->status) + ">";
	quorvexResultsHashFree(results);
	return text;
}

TEST_P(HashConcurrency, DetectWhileReloading) {
	// A copy, because the preset is shared and the next two lines change it.
	quorvexConfigHash config = *GetParam().config;
	config.usePerformanceGraph = true;
	config.b.freeData = true;
	HashManager manager;
	ASSERT_EQ(STATUS_SUCCESS, GetParam().fromFile ? manager.initFromFile("basic", config) :
		manager.initFromMemory("basic", config));
	// Baselines are taken before any thread starts. The flag must match the one the threads pass
	// with the same user agent, since it adds the cookie to the evidence.
	const std::string iphone = detectOnce(manager.get(), IPHONE, true);
	const std::string pixel = detectOnce(manager.get(), PIXEL, false);
	ASSERT_EQ("12280-1201-32016-0Apple", iphone);

	// Results made before the reloads, read after them.
	TestEvidence early(std::vector<std::pair<std::string, std::string>>{ { "header.user-agent", PIXEL } });
	quorvexResultsHash *before = quorvexResultsHashCreate(manager.get(), 0);
	quorvexResultsHashFromEvidence(before, early.get(), nullptr);

	std::atomic<bool> done{ false };
	std::atomic<int> failures{ 0 };
	std::atomic<long> detections{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&, t] {
			while (!done.load()) {
				// The shared count mixes both requests on every thread: thread 3 at count 4 gives
				// 7, odd, so the iPhone with the cookie.
				bool odd = (t + detections.load()) % 2 == 1;
				if (detectOnce(manager.get(), odd ? IPHONE : PIXEL, odd) != (odd ? iphone : pixel)) failures++;
				detections++;
			}
		});
	}
	std::vector<uint8_t> image = readFixture("basic");
	for (int i = 0; i < 12; i++) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexStatusCode status;
		if (i % 2 == 0) {
			status = quorvexHashReloadManagerFromFile(manager.get(), fixturePath("basic").c_str(), exception);
		} else {
			// With freeData set, a successful reload hands the block to the data set, so each one
			// needs its own malloc copy; after a failure it still belongs to the test.
			void *copy = malloc(image.size());
			memcpy(copy, image.data(), image.size());
			status = quorvexHashReloadManagerFromMemory(manager.get(), copy, image.size(), exception);
			if (status != STATUS_SUCCESS) free(copy);
		}
		// Not an ASSERT, which would return with the threads still joinable and so terminate the
		// process.
		EXPECT_EQ(STATUS_SUCCESS, status);
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	done = true;
	for (auto &thread : threads) thread.join();
	EXPECT_EQ(0, failures.load());
	// Guards against a pass in which no thread completed a detection.
	EXPECT_GT(detections.load(), 0);
	// Twelve reloads later, these results must still read from the data set they were made with.
	EXPECT_EQ(pixel, deviceIdOf(before) + valueOf(before, "HardwareVendor"));
	quorvexResultsHashFree(before);
}

INSTANTIATE_TEST_SUITE_P(Configs, HashConcurrency, ::testing::Values(
	Case{ "MaxPerformanceMemory", &quorvexHashInMemoryConfig, false },
	Case{ "BalancedFile", &quorvexHashBalancedConfig, true },
	Case{ "LowMemoryFile", &quorvexHashLowMemoryConfig, true }),
	[](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
