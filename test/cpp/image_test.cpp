// Data set images: large ones are pages of their own that go back to the system when
// freed, whatever glibc's dynamic mmap threshold has become; the data sets built from
// a file, from memory and from loaded collections keep their images that way, and
// report the memory they hold.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "EngineHash.hpp"
#include "hashTestSupport.h"
#include "image.h"
#include "nodeFilters.h"

namespace {

// True when every page of [p, p + length) is mapped in this process.
bool mapped(const void *p, size_t length) {
	const size_t page = (size_t)sysconf(_SC_PAGESIZE);
	uintptr_t start = (uintptr_t)p / page * page;
	std::vector<unsigned char> residency(((uintptr_t)p + length - start + page - 1) / page);
	return mincore((void *)start, (uintptr_t)p + length - start, residency.data()) == 0;
}

// True when no page of [p, p + length) is mapped any more.
bool unmapped(const void *p, size_t length) {
	const size_t page = (size_t)sysconf(_SC_PAGESIZE);
	for (uintptr_t at = (uintptr_t)p / page * page; at < (uintptr_t)p + length; at += page) {
		unsigned char residency;
		if (mincore((void *)at, page, &residency) == 0 || errno != ENOMEM) return false;
	}
	return true;
}

// Makes glibc raise its mmap threshold, as the first retired data set of a server does.
void freeOneLargeMallocBlock() {
	void *block = malloc(16 << 20);
	ASSERT_NE(nullptr, block);
	memset(block, 1, 16 << 20);
	free(block);
}

TEST(Image, SizesAroundTheThresholdAreUsableAndFreed) {
	for (size_t size : { (size_t)0, (size_t)1, QUORVEX_IMAGE_MAP_THRESHOLD - 1, QUORVEX_IMAGE_MAP_THRESHOLD,
			(size_t)15 << 20 }) {
		SCOPED_TRACE(size);
		auto *image = (unsigned char *)quorvexImageAllocate(size);
		ASSERT_NE(nullptr, image);
		EXPECT_EQ(0u, (uintptr_t)image % alignof(max_align_t));
		memset(image, 0xA5, size > 0 ? size : 1);
		EXPECT_EQ(0xA5, image[size > 0 ? size - 1 : 0]);
		quorvexImageFree(image);
	}
	quorvexImageFree(nullptr);
	EXPECT_EQ(nullptr, quorvexImageAllocate(SIZE_MAX - 8));
}

// Zeroed images are zero on either side of the threshold, also where malloc hands back
// memory it had given before, and a count that overflows is refused.
TEST(Image, ZeroedImagesAreZero) {
	for (size_t size : { (size_t)1, QUORVEX_IMAGE_MAP_THRESHOLD - 1, (size_t)3 << 20 }) {
		SCOPED_TRACE(size);
		void *used = malloc(size + 16);
		ASSERT_NE(nullptr, used);
		memset(used, 0xA5, size + 16);
		free(used);
		auto *image = (unsigned char *)quorvexImageAllocateZeroed(size, 1);
		ASSERT_NE(nullptr, image);
		size_t nonZero = 0;
		for (size_t i = 0; i < size; i++) nonZero += image[i] != 0;
		EXPECT_EQ(0u, nonZero);
		quorvexImageFree(image);
	}
	EXPECT_EQ(nullptr, quorvexImageAllocateZeroed(SIZE_MAX / 2, 4));
}

// A data set's node filters are megabytes for the default data, and freeing a block that
// large from malloc raises glibc's trim threshold for every arena: they are images, and
// their pages go when the filters are freed.
TEST(Image, NodeFiltersOfALargeNodeAreMappedAndGoWhenFreed) {
	std::vector<uint8_t> node;
	auto put = [&](int32_t v) { for (int i = 0; i < 4; i++) node.push_back((uint8_t)((uint32_t)v >> (8 * i))); };
	const int32_t records = 40000;
	put(0);                          // noMatchOffset
	node.insert(node.end(), 6, 0);   // reserved, first and last position, window length
	put(records);
	put(0);                          // table size
	for (int32_t i = 0; i < records; i++) {
		put((int32_t)(i * 2654435761u));
		put(-1);
	}
	quorvexHashNodeFilters filters = {};
	ASSERT_EQ(STATUS_SUCCESS, quorvexHashNodeFiltersBuild(&filters, node.data(), (uint32_t)node.size()));
	ASSERT_EQ(1u, filters.count);
	const void *bits = filters.bits;
	const size_t bitsSize = ((size_t)filters.slots[quorvexHashNodeFiltersSlotOf(&filters, 0)].wordMask + 1) * 4;
	ASSERT_GE(bitsSize, QUORVEX_IMAGE_MAP_THRESHOLD);
	void *probe = quorvexImageAllocate(QUORVEX_IMAGE_MAP_THRESHOLD);
	const bool mapping = quorvexImageIsMapped(probe);
	quorvexImageFree(probe);
	EXPECT_EQ(mapping, quorvexImageIsMapped(bits));
	EXPECT_NE(nullptr, quorvexHashNodeFiltersFind(&filters, 0));
	quorvexHashNodeFiltersFree(&filters);
	if (mapping) { EXPECT_TRUE(unmapped(bits, bitsSize)); }
}

TEST(Image, ALargeImageGoesBackToTheSystemAfterALargeFree) {
	freeOneLargeMallocBlock();
	const size_t size = 15 << 20;
	auto *image = (unsigned char *)quorvexImageAllocate(size);
	ASSERT_NE(nullptr, image);
	if (!quorvexImageIsMapped(image)) {
		quorvexImageFree(image);
		GTEST_SKIP() << "images come from malloc in this build (AddressSanitizer)";
	}
	memset(image, 1, size);
	ASSERT_TRUE(mapped(image, size));
	quorvexImageFree(image);
	EXPECT_TRUE(unmapped(image, size));
}

// The image of a data set, built as each kind of engine builds one, is mapped, and
// gone once the data set is freed. Memory handed over by a caller stays on its terms.
// Under AddressSanitizer, where images come from malloc, the rest is still checked.
TEST(Image, DataSetImagesAreMappedAndGoWithTheirDataSet) {
	freeOneLargeMallocBlock();
	const std::vector<uint8_t> file = readFixture("hash-bench");
	ASSERT_GE(file.size(), QUORVEX_IMAGE_MAP_THRESHOLD);
	void *probe = quorvexImageAllocate(QUORVEX_IMAGE_MAP_THRESHOLD);
	const bool mapping = quorvexImageIsMapped(probe);
	quorvexImageFree(probe);

	// A whole file read into memory.
	quorvexPropertiesRequired all = { nullptr, 0, nullptr, nullptr };
	QUORVEX_EXCEPTION_CREATE;
	quorvexResourceManager inMemory = {};
	ASSERT_EQ(STATUS_SUCCESS, quorvexHashInitManagerFromFile(&inMemory, &quorvexHashInMemoryConfig, &all,
		fixturePath("hash-bench").c_str(), exception));
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(&inMemory);
	const void *image = dataSet->b.image;
	EXPECT_EQ(nullptr, dataSet->b.memoryToFree);
	ASSERT_NE(nullptr, image);
	EXPECT_EQ(mapping, quorvexImageIsMapped(image));
	EXPECT_EQ(file.size() - QUORVEX_HASH_HEADER_SIZE, quorvexHashDataSetMemorySize(dataSet));
	quorvexDataSetHashRelease(dataSet);
	quorvexResourceManagerFree(&inMemory);
	if (mapping) { EXPECT_TRUE(unmapped(image, file.size())); }

	// Loaded collections: the largest one is mapped; the total is what was loaded.
	quorvexResourceManager loaded = {};
	ASSERT_EQ(STATUS_SUCCESS, quorvexHashInitManagerFromFile(&loaded, &quorvexHashHighPerformanceConfig, &all,
		fixturePath("hash-bench").c_str(), exception));
	dataSet = quorvexDataSetHashGet(&loaded);
	EXPECT_EQ(file.size() - QUORVEX_HASH_HEADER_SIZE, quorvexHashDataSetMemorySize(dataSet));
	quorvexCollection *largest = dataSet->strings;
	for (quorvexCollection *c : { dataSet->nodes, dataSet->profiles, dataSet->values, dataSet->profileOffsets }) {
		if (c->size > largest->size) largest = c;
	}
	auto *state = (quorvexCollectionMemory *)largest->state;
	EXPECT_EQ(mapping && largest->size >= QUORVEX_IMAGE_MAP_THRESHOLD, quorvexImageIsMapped(state->memoryToFree));
	const void *block = state->memoryToFree;
	const size_t blockSize = largest->size;
	quorvexDataSetHashRelease(dataSet);
	quorvexResourceManagerFree(&loaded);
	if (mapping && blockSize >= QUORVEX_IMAGE_MAP_THRESHOLD) { EXPECT_TRUE(unmapped(block, blockSize)); }

	// Served from the file: nothing of the collections is held.
	HashManager fromFile;
	ASSERT_EQ(STATUS_SUCCESS, fromFile.initFromFile("hash-bench", quorvexHashLowMemoryConfig));
	dataSet = quorvexDataSetHashGet(fromFile.get());
	EXPECT_EQ(0u, quorvexHashDataSetMemorySize(dataSet));
	quorvexDataSetHashRelease(dataSet);

	// A caller's memory handed over with freeData is freed with free, as before.
	HashManager handedOver;
	ASSERT_EQ(STATUS_SUCCESS, handedOver.initFromMemory("hash-bench", quorvexHashInMemoryConfig));
	dataSet = quorvexDataSetHashGet(handedOver.get());
	EXPECT_NE(nullptr, dataSet->b.memoryToFree);
	EXPECT_EQ(nullptr, dataSet->b.image);
	quorvexDataSetHashRelease(dataSet);
}

// The engine's copy of a memory image is its data set's own image, and a refresh
// retires the old one at once when nothing else reads it.
TEST(Image, EngineCopiesAreImagesRetiredWithTheirDataSet) {
	using Quorvex::DeviceDetection::Hash::ConfigHash;
	using Quorvex::DeviceDetection::Hash::EngineHash;
	struct Engine : EngineHash {
		using EngineHash::EngineHash;
		quorvexResourceManager *manager() { return resourceManager.get(); }
	};
	freeOneLargeMallocBlock();
	const std::vector<uint8_t> file = readFixture("hash-bench");
	ConfigHash config;
	config.setMaxPerformance();
	Engine engine(static_cast<const void *>(file.data()), (long)file.size(), &config, nullptr);
	EXPECT_EQ(file.size() - QUORVEX_HASH_HEADER_SIZE, engine.getDataSetMemorySize());
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(engine.manager());
	const void *image = dataSet->b.image;
	EXPECT_EQ(nullptr, dataSet->b.memoryToFree);
	const bool mapping = quorvexImageIsMapped(image);
	quorvexDataSetHashRelease(dataSet);
	engine.refreshData(file.data(), (int32_t)file.size());
	if (mapping) { EXPECT_TRUE(unmapped(image, file.size())); }
	EXPECT_EQ(file.size() - QUORVEX_HASH_HEADER_SIZE, engine.getDataSetMemorySize());
}

} // namespace
