// File-backed and cached collections: the variant chosen from the configuration,
// record reads with their statuses, pool exhaustion, the cache's node buffers, and
// data sets of such collections used and replaced concurrently.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "collectionFile.h"
#include "resource.h"
#include "testTempDir.h"

namespace {

const uint32_t fixedCount = 10;
const uint32_t fixedSize = 12;
// String record sizes (2 + text bytes) of the variable collection, in order.
const uint32_t stringSizes[] = { 12, 6, 22, 3 };

// Offsets count from the start of the strings collection, not of the file, because that is what a
// variable key holds. With record sizes 12, 6, 22 and 3 they are 0, 12, 18 and 40, and the
// collection is 43 bytes long.
struct Layout {
	quorvexCollectionHeader fixed;
	quorvexCollectionHeader strings;
	std::vector<uint32_t> offsets; // of each string record
};

// Writes the lowest byte first whatever the host's byte order, so the file has the same bytes on
// each platform.
void putU32(std::string &s, uint32_t v) {
	for (int i = 0; i < 4; i++) s.push_back((char)((v >> (8 * i)) & 0xFF));
}

// A file of a 20-byte header, a fixed collection of 10 records of 12 bytes (i, i*i,
// ~i), a variable collection of strings, and trailing bytes.
std::string makeFile(Layout *layout) {
	// The header gives the first collection a nonzero start, so a read that ignored the start
	// would return 'H' bytes. Fixed records then take bytes 20 to 139 and strings bytes 140 to
	// 182.
	std::string bytes(20, 'H');
	layout->fixed = { (uint32_t)bytes.size(), fixedCount * fixedSize, fixedCount };
	for (uint32_t i = 0; i < fixedCount; i++) {
		putU32(bytes, i);
		putU32(bytes, i * i);
		putU32(bytes, ~i);
	}
	uint32_t start = (uint32_t)bytes.size();
	layout->offsets.clear();
	for (uint32_t size : stringSizes) {
		layout->offsets.push_back((uint32_t)bytes.size() - start);
		// The stored size counts the text and its terminating zero but not the two size bytes: 12
		// becomes 10, which is nine letters and the zero. Size 3 becomes 1, an empty string.
		uint16_t textSize = (uint16_t)(size - 2);
		bytes.push_back((char)(textSize & 0xFF));
		bytes.push_back((char)(textSize >> 8));
		// Testing i + 1 against the size leaves room for the terminator and, unlike subtracting 1
		// from an unsigned size, cannot wrap at 0. The first letter depends on the size ('m' for
		// 12, 'g' for 6), so the records differ in text too.
		for (uint32_t i = 0; i + 1 < textSize; i++) bytes.push_back((char)('a' + (size + i) % 26));
		if (textSize > 0) bytes.push_back('\0');
	}
	// A count of 0 marks records of varying size, which are found by byte offset instead of index.
	layout->strings = { start, (uint32_t)bytes.size() - start, 0 };
	// With 7 more bytes after the last collection, a read just past its end would succeed in the
	// file. A refusal there has to come from the collection's own bounds.
	bytes += "TRAILER";
	return bytes;
}

uint32_t fixedField(const void *record, int field) {
	return quorvexReadUInt32((const uint8_t *)record + 4 * field);
}

// Asks for one byte and has no size function, so it can read at the last offset of a collection,
// where a string's two size bytes would not fit.
const quorvexCollectionKeyType oneByte = { 0, 1, nullptr };

// Holds what a collection needs while it lives. The destructor body closes the file and the pool
// before the members are destroyed, so the directory outlasts the open handles. Free the
// collections first, since they read through the pool.
struct Files {
	TestTempDir dir;
	Layout layout;
	std::string path;
	quorvexFilePool pool;
	FILE *file = nullptr;
	explicit Files(uint16_t concurrency = 4) {
		path = dir.write("data.bin", makeFile(&layout));
		quorvexFilePoolReset(&pool);
		// A constructor cannot use the ASSERT macros, which return from the function, so a failed
		// init is recorded and construction goes on.
		EXPECT_EQ(STATUS_SUCCESS, quorvexFilePoolInit(&pool, path.c_str(), concurrency, nullptr));
		file = fopen(path.c_str(), "rb");
	}
	~Files() {
		if (file != nullptr) fclose(file);
		quorvexFilePoolRelease(&pool);
	}
	// Reads the collection at the current settings of file and pool, which all collections made
	// here share. Creation moves the position of file, while later reads of uncached records take
	// a handle from pool.
	quorvexCollection *create(quorvexCollectionConfig config, quorvexCollectionHeader header,
		quorvexCollectionFileRead read) {
		return quorvexCollectionCreateFromFile(file, &pool, &config, header, read);
	}
};

// The last field is the function named in the exception for an index out of range. For a cached
// collection it is the file reader, as the cache calls that to load a missing record and the
// failure arises there.
struct VariantCase {
	quorvexCollectionConfig config;
	const char *type;
	const char *fixedRangeFunction;
};

class CollectionFileVariant : public ::testing::TestWithParam<VariantCase> {};

TEST_P(CollectionFileVariant, ReadsEveryRecordAndRefusesOutOfRange) {
	const VariantCase &c = GetParam();
	Files files;
	quorvexCollection *fixed = files.create(c.config, files.layout.fixed, quorvexCollectionReadFileFixed);
	// Strings are created second on purpose: the position check below expects the file at 140 + 43
	// = 183.
	quorvexCollection *strings = files.create(c.config, files.layout.strings, quorvexCollectionReadFileVariableKey);
	ASSERT_NE(nullptr, fixed);
	ASSERT_NE(nullptr, strings);
	EXPECT_STREQ(c.type, fixed->type);
	EXPECT_STREQ(c.type, strings->type);
	EXPECT_EQ(fixedCount, fixed->count);
	EXPECT_EQ(fixedSize, fixed->elementSize);
	EXPECT_EQ(files.layout.fixed.length, fixed->size);
	EXPECT_EQ(0u, strings->count);
	EXPECT_EQ(0u, strings->elementSize);
	// The file is left just past the last collection created.
	EXPECT_EQ((off_t)(files.layout.strings.start + files.layout.strings.length), ftello(files.file));

	for (int pass = 0; pass < 2; pass++) { // the second pass hits the cache
		for (uint32_t i = 0; i < fixedCount; i++) {
			QUORVEX_EXCEPTION_CREATE;
			quorvexCollectionItem item;
			quorvexCollectionItemInit(&item);
			// The key type describes a single integer, yet all three fields are checked below: a
			// fixed collection is expected to deliver the whole 12-byte element.
			quorvexCollectionKey key = { i, &quorvexCollectionKeyTypeInteger };
			const void *record = fixed->get(fixed, &key, &item, exception);
			ASSERT_NE(nullptr, record) << i;
			EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
			EXPECT_EQ(i, fixedField(record, 0));
			EXPECT_EQ(i * i, fixedField(record, 1));
			EXPECT_EQ(~i, fixedField(record, 2));
			// Released before the next get, because a held item keeps its cache node from being
			// used for another record.
			quorvexCollectionRelease(&item);
		}
		for (size_t i = 0; i < files.layout.offsets.size(); i++) {
			QUORVEX_EXCEPTION_CREATE;
			quorvexCollectionItem item;
			quorvexCollectionItemInit(&item);
			quorvexCollectionKey key = { files.layout.offsets[i], &quorvexCollectionKeyTypeString };
			const uint8_t *record = (const uint8_t *)strings->get(strings, &key, &item, exception);
			ASSERT_NE(nullptr, record) << i;
			EXPECT_EQ(stringSizes[i] - 2, (uint32_t)quorvexReadInt16(record));
			quorvexCollectionRelease(&item);
		}
	}
	struct Refusal { quorvexCollection *collection; uint32_t key; quorvexStatusCode status; const char *function; };
	// Both keys are the first value out of range: index 10 of 10 records, and offset 43 of 43
	// bytes. The string case gives no function because its name differs between variants and the
	// parameters carry only the fixed one.
	const Refusal refusals[] = {
		{ fixed, fixedCount, STATUS_COLLECTION_INDEX_OUT_OF_RANGE, c.fixedRangeFunction },
		{ strings, files.layout.strings.length, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE, nullptr },
	};
	for (const Refusal &r : refusals) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		quorvexCollectionKey key = { r.key, &quorvexCollectionKeyTypeInteger };
		EXPECT_EQ(nullptr, r.collection->get(r.collection, &key, &item, exception));
		EXPECT_EQ(r.status, exception->status);
		if (r.function != nullptr) {
			EXPECT_STREQ(r.function, exception->function);
		}
		// A refused get has to leave the item empty, so the loop has nothing to release.
		EXPECT_EQ(nullptr, item.data.ptr);
		EXPECT_EQ(nullptr, item.handle);
	}
	fixed->freeCollection(fixed);
	strings->freeCollection(strings);
}

// The cases pin the order of choice: loaded decides first, then a cache needs both a capacity and
// a concurrency above 0, and what remains is read from the file at each get.
INSTANTIATE_TEST_SUITE_P(Configurations, CollectionFileVariant, ::testing::Values(
	VariantCase{ { true, 0, 0 }, "CollectionMemory", "getMemoryFixed" },
	VariantCase{ { true, 16, 4 }, "CollectionMemory", "getMemoryFixed" },     // loaded wins
	VariantCase{ { false, 16, 4 }, "CollectionCache", "quorvexCollectionReadFileFixed" },
	VariantCase{ { false, 16, 0 }, "CollectionFile", "quorvexCollectionReadFileFixed" }, // no concurrency: no cache
	VariantCase{ { false, 0, 4 }, "CollectionFile", "quorvexCollectionReadFileFixed" }),
	[](const ::testing::TestParamInfo<VariantCase> &info) {
		// Test names may hold only letters, digits and underscores and must be unique, so the name
		// is spelled out from the configuration, such as LoadedCapacity16Concurrency4.
		const quorvexCollectionConfig &c = info.param.config;
		return std::string(c.loaded ? "Loaded" : "NotLoaded") + "Capacity" + std::to_string(c.capacity) +
			"Concurrency" + std::to_string(c.concurrency);
	});

TEST(CollectionFile, VariableReadStatuses) {
	Files files;
	// The collection ends two bytes into its last string, whose declared size then
	// runs past the end: refused before anything beyond is read.
	quorvexCollectionHeader header = files.layout.strings;
	// Length becomes 40 + 2 = 42. The last string's size bytes still fit, but the one text byte
	// they declare would end at 43.
	header.length = files.layout.offsets.back() + 2;
	quorvexCollection *strings = files.create({ false, 0, 0 }, header, quorvexCollectionReadFileVariableKey);
	ASSERT_NE(nullptr, strings);
	struct Case { uint32_t offset; const quorvexCollectionKeyType *type; quorvexStatusCode status; const char *function; };
	// The function tells which check refused. An offset at or past the end, 42 here, is stopped by
	// the public reader before any read. Offsets 40 and 41 are inside, so the inner reader refuses
	// them once the record's size bytes or text would cross the end.
	const Case cases[] = {
		{ files.layout.offsets.back(), &quorvexCollectionKeyTypeString, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE, "readFileVariable" },
		{ strings->size - 1, &oneByte, STATUS_NOT_SET, nullptr }, // the last byte is readable
		{ strings->size - 1, &quorvexCollectionKeyTypeString, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE, "readFileVariable" },
		{ strings->size, &oneByte, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE, "quorvexCollectionReadFileVariable" },
	};
	for (const Case &c : cases) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		quorvexCollectionKey key = { c.offset, c.type };
		void *record = strings->get(strings, &key, &item, exception);
		EXPECT_EQ(c.status, exception->status) << c.offset;
		// STATUS_NOT_SET means that no failure was recorded, so a record must come back exactly in
		// that case.
		EXPECT_EQ(c.status == STATUS_NOT_SET, record != nullptr);
		if (c.function != nullptr) {
			EXPECT_STREQ(c.function, exception->function);
		}
		quorvexCollectionRelease(&item);
	}
	strings->freeCollection(strings);
}

TEST(CollectionFile, ShortReadFails) {
	Files files;
	// The header claims 4096 bytes from 140 in a file of 190. Creation still succeeds, as a
	// collection that is not loaded does not read its records then. The last index, 4096 / 12 - 1
	// = 340, passes the range check, but its bytes would start at 140 + 340 * 12 = 4220, so the
	// read itself fails.
	quorvexCollectionHeader header = { files.layout.strings.start, 4096, 4096 / fixedSize };
	quorvexCollection *fixed = files.create({ false, 0, 0 }, header, quorvexCollectionReadFileFixed);
	ASSERT_NE(nullptr, fixed);
	QUORVEX_EXCEPTION_CREATE;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	quorvexCollectionKey key = { fixed->count - 1, &quorvexCollectionKeyTypeInteger };
	EXPECT_EQ(nullptr, fixed->get(fixed, &key, &item, exception));
	EXPECT_EQ(STATUS_FILE_READ_OPERATION_FAILED, exception->status);
	// The item must not keep a buffer after the failed read, since the caller got no record to
	// release.
	EXPECT_EQ(0u, item.data.allocated);
	fixed->freeCollection(fixed);
}

TEST(CollectionFile, PoolExhaustionFailsAtOnce) {
	Files files(1);
	quorvexCollection *fixed = files.create({ false, 0, 0 }, files.layout.fixed, quorvexCollectionReadFileFixed);
	ASSERT_NE(nullptr, fixed);
	// Takes the pool's only handle, leaving none for the get. A get that waited for one would
	// hang, because this same thread holds it.
	quorvexPoolItem *taken = quorvexFileHandleGet(&files.pool, nullptr);
	ASSERT_NE(nullptr, taken);
	QUORVEX_EXCEPTION_CREATE;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	quorvexCollectionKey key = { 3, &quorvexCollectionKeyTypeInteger };
	EXPECT_EQ(nullptr, fixed->get(fixed, &key, &item, exception));
	EXPECT_EQ(STATUS_POOL_EXHAUSTED, exception->status);
	EXPECT_STREQ("quorvexPoolItemGet", exception->function);
	quorvexFileHandleRelease(taken);
	// Cleared so that the second get starts with no status left from the first.
	QUORVEX_EXCEPTION_CLEAR(exception);
	ASSERT_NE(nullptr, fixed->get(fixed, &key, &item, exception));
	EXPECT_EQ(3u, fixedField(item.data.ptr, 0));
	quorvexCollectionRelease(&item);
	fixed->freeCollection(fixed);
}

TEST(CollectionFile, CreationFailuresKeepNothing) {
	Files files;
	// 1 << 20 bytes run far past the end of the file. A loaded collection has to read them all at
	// creation, so unlike the short read above this fails at once.
	quorvexCollectionHeader pastEnd = { files.layout.strings.start, 1 << 20, 0 };
	EXPECT_EQ(nullptr, files.create({ true, 0, 0 }, pastEnd, quorvexCollectionReadFileFixed));
	// Integer division gives 1, below the concurrency of 2. The one-node cache below is accepted
	// because 1 / 1 is not below 1.
	EXPECT_EQ(nullptr, files.create({ false, 3, 2 }, files.layout.fixed, quorvexCollectionReadFileFixed)); // 3 / 2 < 2
	quorvexCollectionConfig config = { false, 0, 0 };
	// Called directly because the create helper passes its own open file.
	EXPECT_EQ(nullptr, quorvexCollectionCreateFromFile(nullptr, &files.pool, &config, files.layout.fixed, quorvexCollectionReadFileFixed));
}

// Capacity and concurrency of 1 give a single node, so loading another record must evict the one
// before. That makes buffer reuse and refusal predictable.
class OneNodeCache : public ::testing::Test {
protected:
	Files files;
	quorvexCollection *strings = nullptr;
	void SetUp() override {
		strings = files.create({ false, 1, 1 }, files.layout.strings, quorvexCollectionReadFileVariableKey);
		ASSERT_NE(nullptr, strings);
	}
	// Runs before the members are destroyed, so the collection goes while its pool is still open.
	void TearDown() override { strings->freeCollection(strings); }
	// The cast holds only for the cached variant, whose state is a quorvexCollectionCache. With
	// one node, the start of the array is that node.
	quorvexCacheNode *node() { return ((quorvexCollectionCache *)strings->state)->cache->nodes; }
	// Resets the item first, so do not pass one that is still held: its handle would be lost and
	// the node would stay in use.
	const void *get(size_t record, quorvexCollectionItem *item, quorvexException *exception = nullptr) {
		quorvexCollectionItemInit(item);
		quorvexCollectionKey key = { files.layout.offsets[record], &quorvexCollectionKeyTypeString };
		return strings->get(strings, &key, item, exception);
	}
};

TEST_F(OneNodeCache, NodeBufferGrowsOnlyForLargerRecords) {
	struct Step { size_t record; uint32_t allocated; bool samePointer; };
	// The 6-byte record fits the 12-byte buffer and reuses it, the 22-byte one makes it grow, and
	// the first record, evicted meanwhile, is loaded again into the larger buffer. Where
	// samePointer is false nothing is compared, because an allocator may return the same address.
	const Step steps[] = { { 0, 12, false }, { 1, 12, true }, { 2, 22, false }, { 0, 22, true } };
	uint8_t *previous = nullptr;
	for (const Step &s : steps) {
		quorvexCollectionItem item;
		ASSERT_NE(nullptr, get(s.record, &item));
		EXPECT_EQ(stringSizes[s.record], item.data.used);
		EXPECT_EQ(s.allocated, node()->data.allocated) << s.record;
		if (s.samePointer) {
			EXPECT_EQ(previous, node()->data.ptr);
		}
		previous = node()->data.ptr;
		quorvexCollectionRelease(&item);
	}
}

TEST_F(OneNodeCache, RefusesWhileTheNodeIsHeld) {
	quorvexCollectionItem held, other;
	ASSERT_NE(nullptr, get(0, &held));
	QUORVEX_EXCEPTION_CREATE;
	EXPECT_EQ(nullptr, get(1, &other, exception));
	// Having no free node is not recorded as an error here, so a caller has to test the returned
	// pointer and not only the exception.
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	EXPECT_EQ(nullptr, other.handle);
	quorvexCollectionRelease(&held);
	ASSERT_NE(nullptr, get(1, &other, exception));
	quorvexCollectionRelease(&other);
}

TEST_F(OneNodeCache, FailedLoadLeavesItemEmpty) {
	QUORVEX_EXCEPTION_CREATE;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	// The offset equals the size, so the load fails after the cache has already missed.
	quorvexCollectionKey key = { strings->size, &quorvexCollectionKeyTypeString };
	EXPECT_EQ(nullptr, strings->get(strings, &key, &item, exception));
	EXPECT_EQ(STATUS_COLLECTION_OFFSET_OUT_OF_RANGE, exception->status);
	EXPECT_EQ(nullptr, item.handle);
	ASSERT_NE(nullptr, get(2, &item)); // the node was not lost
	quorvexCollectionRelease(&item);
}

// A data set of the test: a file pool and a file and a cache collection over it.
std::atomic<int> dataSetsFreed(0);

// The manager fills handle when the data set is installed, and readers release through it. frees
// counts the calls to the free function, so a reader can tell whether the data set it holds was
// freed.
struct TestDataSet {
	quorvexFilePool pool;
	quorvexCollection *fixed = nullptr;
	quorvexCollection *strings = nullptr;
	quorvexResourceHandle *handle = nullptr;
	std::atomic<int> frees{0};
	int id = 0;
};

void freeTestDataSet(void *resource) {
	TestDataSet *d = (TestDataSet *)resource;
	// fetch_add returns the count before this call, so 0 is expected just for the first free.
	EXPECT_EQ(0, d->frees.fetch_add(1));
	// Collections go before the pool they read through. This may run on a reader thread, when that
	// reader drops the last use of a replaced data set.
	d->fixed->freeCollection(d->fixed);
	d->strings->freeCollection(d->strings);
	quorvexFilePoolRelease(&d->pool);
	dataSetsFreed++;
	delete d;
}

TestDataSet *openTestDataSet(const std::string &path, const Layout &layout, int id) {
	TestDataSet *d = new TestDataSet();
	d->id = id;
	quorvexFilePoolReset(&d->pool);
	// Eight handles match the eight readers. Each releases its fixed item before it asks for a
	// string, so it needs one handle at most and no get should find the pool empty.
	EXPECT_EQ(STATUS_SUCCESS, quorvexFilePoolInit(&d->pool, path.c_str(), 8, nullptr));
	FILE *file = fopen(path.c_str(), "rb");
	quorvexCollectionConfig fileConfig = { false, 0, 8 };
	// 64 / 4 leaves 16 nodes for each part of the cache, more than eight readers can hold at once
	// even if their keys fall in the same part.
	quorvexCollectionConfig cacheConfig = { false, 64, 4 };
	d->fixed = quorvexCollectionCreateFromFile(file, &d->pool, &fileConfig, layout.fixed, quorvexCollectionReadFileFixed);
	d->strings = quorvexCollectionCreateFromFile(file, &d->pool, &cacheConfig, layout.strings, quorvexCollectionReadFileVariableKey);
	// Only creation needs this file; later reads go through the pool.
	fclose(file);
	EXPECT_TRUE(d->fixed != nullptr && d->strings != nullptr);
	return d;
}

// Eight threads get the data set, read its file and cached collections and release
// it, while another thread replaces the data set many times. Every data set is freed
// exactly once, and none while in use.
TEST(ResourceConcurrency, DataSetsWithFileAndCacheCollections) {
	Files files;
	dataSetsFreed = 0;
	const int replacements = 500;
	quorvexResourceManager manager;
	TestDataSet *first = openTestDataSet(files.path, files.layout, 0);
	quorvexResourceManagerInit(&manager, first, &first->handle, freeTestDataSet);
	std::atomic<bool> stop(false);
	std::atomic<int> bad(0), failed(0);
	std::vector<std::thread> readers;
	for (int t = 0; t < 8; t++) {
		readers.emplace_back([&, t]() {
			// Seeding with the thread number gives each reader its own repeatable sequence of
			// keys.
			std::mt19937 random(t);
			while (!stop.load(std::memory_order_relaxed)) {
				// The use must be counted before the data set is touched. It keeps the data set
				// alive until the matching decrement, even if it is replaced meanwhile.
				quorvexResourceHandle *h = quorvexResourceHandleIncUse(&manager);
				TestDataSet *d = (TestDataSet *)h->resource;
				for (int r = 0; r < 4; r++) {
					QUORVEX_EXCEPTION_CREATE;
					quorvexCollectionItem item;
					quorvexCollectionItemInit(&item);
					uint32_t i = random() % fixedCount;
					quorvexCollectionKey key = { i, &quorvexCollectionKeyTypeInteger };
					const void *record = d->fixed->get(d->fixed, &key, &item, exception);
					if (record == nullptr) failed++;
					else if (fixedField(record, 1) != i * i) bad++;
					quorvexCollectionRelease(&item);
					size_t s = random() % files.layout.offsets.size();
					quorvexCollectionKey skey = { files.layout.offsets[s], &quorvexCollectionKeyTypeString };
					const uint8_t *text = (const uint8_t *)d->strings->get(d->strings, &skey, &item, exception);
					if (text == nullptr) failed++;
					else if ((uint32_t)quorvexReadInt16(text) != stringSizes[s] - 2) bad++;
					quorvexCollectionRelease(&item);
				}
				// Checked before the decrement, since after it another thread's replacement may
				// lead to the data set being deleted.
				if (d->frees.load() != 0) bad++;
				quorvexResourceHandleDecUse(d->handle);
			}
		});
	}
	for (int i = 1; i <= replacements; i++) {
		TestDataSet *d = openTestDataSet(files.path, files.layout, i);
		// Gives up the manager's hold on the previous data set, which is freed at once if no
		// reader uses it and otherwise by the last reader to release it.
		quorvexResourceReplace(&manager, d, &d->handle);
		ASSERT_NE(nullptr, d->handle);
	}
	stop = true;
	// The counts are final only after the join, because a reader may still be the one to free a
	// replaced data set.
	for (auto &t : readers) t.join();
	EXPECT_EQ(0, bad.load());
	EXPECT_EQ(0, failed.load());
	// Data sets 0 to 499 have been replaced and freed. Number 500 is still active until the
	// manager is freed, which makes 501.
	EXPECT_EQ(replacements, dataSetsFreed.load());
	quorvexResourceManagerFree(&manager);
	EXPECT_EQ(replacements + 1, dataSetsFreed.load());
}

} // namespace
