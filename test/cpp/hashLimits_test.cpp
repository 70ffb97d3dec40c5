// What a data file can make a data set spend: the property-profile index is held to
// a size bounded by the file, and the repeats of a walk over a long chain that
// matches nothing report the iterations of every repeat while doing one pass.
#include <gtest/gtest.h>

#include <cstring>

#include "hashTestSupport.h"

namespace {

// Builds a data set from the image with the configuration; returns the status and
// the exception's status, freeing the data set on success.
std::pair<quorvexStatusCode, quorvexStatusCode> load(const std::vector<uint8_t> &image, const quorvexConfigHash &config,
	quorvexIndicesPropertyProfile **index = nullptr) {
	auto *dataSet = static_cast<quorvexDataSetHash *>(malloc(sizeof(quorvexDataSetHash)));
	void *copy = malloc(image.size());
	memcpy(copy, image.data(), image.size());
	quorvexConfigHash withFree = config;
	withFree.b.freeData = true;
	QUORVEX_EXCEPTION_CREATE;
	quorvexStatusCode status = quorvexHashInitFromMemory(dataSet, &withFree, nullptr, copy, image.size(), exception);
	if (status == STATUS_SUCCESS) {
		if (index != nullptr) *index = dataSet->b.indexPropertyProfile;
		quorvexHashFreeDataSet(dataSet);
	} else {
		free(copy);
		free(dataSet);
	}
	return { status, exception->status };
}

void setLastProfileId(std::vector<uint8_t> &image, uint32_t id) {
	uint32_t start, length;
	memcpy(&start, &image[74 + 12 * 8], 4);
	memcpy(&length, &image[74 + 12 * 8 + 4], 4);
	memcpy(&image[start + length - 8], &id, 4);
}

TEST(HashLimits, ProfileIdsSpreadBeyondTheFileAreRefusedWhereTheIndexIsBuilt) {
	std::vector<uint8_t> image = readFixture("basic");
	ASSERT_FALSE(image.empty());
	// The fixture's own spread (ids 1000 to 40004) is well inside the bound.
	quorvexIndicesPropertyProfile *index = nullptr;
	EXPECT_EQ(std::make_pair(STATUS_SUCCESS, STATUS_NOT_SET), load(image, quorvexHashInMemoryConfig, &index));
	EXPECT_NE(nullptr, index);
	// 2^32 ids: refused as corrupt before anything is allocated for them, where it
	// was once refused for want of memory or, for fewer ids, allocated.
	for (uint32_t last : { 0xfffffff0u, 5000000u }) {
		setLastProfileId(image, last);
		EXPECT_EQ(std::make_pair(STATUS_SUCCESS, STATUS_BAD_DATA_FORMAT), load(image, quorvexHashInMemoryConfig)) << last;
		EXPECT_EQ(std::make_pair(STATUS_SUCCESS, STATUS_BAD_DATA_FORMAT), load(image, quorvexHashHighPerformanceConfig)) << last;
		// Without the index the spread costs nothing.
		EXPECT_EQ(std::make_pair(STATUS_SUCCESS, STATUS_NOT_SET), load(image, quorvexHashLowMemoryConfig)) << last;
	}
}

TEST(HashLimits, TheIndexBoundIsCheckedBeforeAllocating) {
	std::vector<uint8_t> image = readFixture("tiny");
	auto *dataSet = static_cast<quorvexDataSetHash *>(malloc(sizeof(quorvexDataSetHash)));
	void *copy = malloc(image.size());
	memcpy(copy, image.data(), image.size());
	quorvexConfigHash config = quorvexHashLowMemoryConfig;
	config.b.freeData = true;
	QUORVEX_EXCEPTION_CREATE;
	ASSERT_EQ(STATUS_SUCCESS, quorvexHashInitFromMemory(dataSet, &config, nullptr, copy, image.size(), exception));
	// Two profiles (ids 1 and 2) and two properties: four entries.
	for (uint64_t limit : { 3u, 4u }) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexIndicesPropertyProfile *index = quorvexIndicesPropertyProfileCreateWithin(
			dataSet->profiles, dataSet->profileOffsets, dataSet->b.available, dataSet->values, limit, exception);
		EXPECT_EQ(limit == 4 ? STATUS_NOT_SET : STATUS_BAD_DATA_FORMAT, exception->status) << limit;
		EXPECT_EQ(limit == 4, index != nullptr) << limit;
		quorvexIndicesPropertyProfileFree(index);
	}
	quorvexHashFreeDataSet(dataSet);
}

// The crafted chain of bench/walk_bench.cpp: 1,000 nodes, none matching.
TEST(HashLimits, RepeatsOverALongChainCountEveryRepeat) {
	quorvexConfigHash config = quorvexHashInMemoryConfig;
	config.usePerformanceGraph = true;
	config.usePredictiveGraph = false;
	const struct { int32_t difference, drift; int64_t iterations; } cases[] = {
		{ 0, 0, 1000 },
		{ 5, 0, 1000 + 1000 * 1000 },
		{ 0, 5, 1000 + 1000 * 1000 },
		{ 5, 5, 1000 + 3 * 1000 * 1000 },
	};
	for (const auto &c : cases) {
		config.difference = c.difference;
		config.drift = c.drift;
		HashManager manager;
		ASSERT_EQ(STATUS_SUCCESS, manager.initFromMemory("long-chain", config));
		quorvexResultsHash *results = quorvexResultsHashCreate(manager.get(), 0);
		const char ua[] = "Mozilla/5.0";
		QUORVEX_EXCEPTION_CREATE;
		quorvexResultsHashFromUserAgent(results, ua, sizeof(ua) - 1, exception);
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
		EXPECT_EQ(c.iterations, results->items[0].iterations) << c.difference << " " << c.drift;
		EXPECT_EQ(0, results->items[0].matchedNodes);
		quorvexResultsHashFree(results);
	}
}

} // namespace
