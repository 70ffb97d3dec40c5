// The data set base: the working file by the temporary-copy policy, initialisation
// from memory, properties and headers, freeing, and reload (failed reloads leave the
// active data set untouched), also while other threads use the data set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "allocation.h"
#include "dataSet.h"
#include "stringRecord.h"
#include "testTempDir.h"

namespace {

// sizeof counts the terminating zero, so the mark in the file is 9 bytes long, and both the
// writing and the checking side use that length.
const char magic[] = "QVXTEST1";

// Property and header names as string records in one memory collection.
class Names {
public:
	Names() {
		const char *names[] = { "Alpha", "Beta", "Gamma", "User-Agent", "Accept" };
		for (const char *n : names) {
			offsets_.push_back((uint32_t)bytes_.size());
			// The size includes the terminating zero but not the two size bytes, stored low byte
			// first. Alpha has size 6 and takes 8 bytes, so Beta starts at offset 8 and Gamma at
			// 15.
			int16_t size = (int16_t)(strlen(n) + 1);
			bytes_.push_back((uint8_t)(size & 0xFF));
			bytes_.push_back((uint8_t)(size >> 8));
			bytes_.insert(bytes_.end(), n, n + size);
		}
		// Made once all names are in, because a growing vector may move its bytes and the
		// collection points into them.
		quorvexMemoryReader reader = { bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size(), (int32_t)bytes_.size() };
		collection_ = quorvexCollectionCreateFromMemory(&reader, { 0, (uint32_t)bytes_.size(), 0 });
	}
	~Names() { collection_->freeCollection(collection_); }
	// The string lives in the collection's memory, and the caller releases the item.
	const quorvexString *get(size_t index, quorvexCollectionItem *item) {
		return quorvexStringGet(collection_, offsets_[index], item, nullptr);
	}
private:
	std::vector<uint8_t> bytes_;
	std::vector<uint32_t> offsets_;
	quorvexCollection *collection_;
};

// The callbacks ignore their state argument and read this instead, so it must be set before a data
// set is initialised or reloaded.
Names *names = nullptr;
int evidenceShortfall = 0; // evidence indexes withheld from each block

const quorvexString *getPropertyName(void *, uint32_t index, quorvexCollectionItem *item) {
	// Names 0 to 2 are properties and null ends the list. Names 3 and 4 serve as headers.
	return index < 3 ? names->get(index, item) : nullptr;
}

uint32_t getEvidenceProperties(void *, quorvexPropertyAvailable *entry, quorvexEvidenceProperties *block) {
	uint32_t capacity = entry->propertyIndex == 0 ? 1 : 0; // Alpha's evidence is Beta
	// Called twice for a property: without a block it tells how many entries to reserve, then it
	// fills them and returns how many it wrote.
	if (block == nullptr) return capacity;
	uint32_t written = 0;
	// With a shortfall of 1 and a capacity of 1, 0 + 1 < 1 is false and nothing is written, so the
	// result is less than the capacity promised.
	for (uint32_t i = 0; i + evidenceShortfall < capacity; i++) block->items[written++] = 1;
	return written;
}

// Returns the header's unique id and puts its name in the item: index 0 gives User-Agent with id
// 1, index 1 gives Accept with id 2. A negative result ends the list.
int64_t getHeader(void *, uint32_t index, quorvexCollectionItem *item) {
	if (index >= 2) return -1;
	names->get(3 + index, item);
	return index + 1;
}

// The base must stay the first member, because the manager's resource pointer is handed back to
// callers as a base pointer. The config is kept by value so that the base can point to it for as
// long as the data set lives.
struct TestDataSet {
	quorvexDataSetBase b;
	quorvexConfigBase config;
};

std::atomic<int> dataSetsFreed(0);

// The manager calls this when a data set is no longer used, and the tests call it through close.
// The block comes from malloc, hence free and not delete.
void freeTestDataSet(void *resource) {
	quorvexDataSetFree(&((TestDataSet *)resource)->b);
	free(resource);
	dataSetsFreed++;
}

// The engine side of the test: working file, pool, a version check, properties and
// headers. On failure everything acquired is freed.
quorvexStatusCode initTestDataSet(void *block, const void *config, const quorvexPropertiesRequired *properties,
	void *state, quorvexException *exception) {
	TestDataSet *d = (TestDataSet *)block;
	// Reset comes before any step that can fail, since the failure path below frees the base and
	// must find its fields set.
	quorvexDataSetReset(&d->b);
	d->config = *(const quorvexConfigBase *)config;
	d->b.config = &d->config;
	quorvexStatusCode status = quorvexDataSetInitFromFile(&d->b, (const char *)state, sizeof(magic));
	// Opens the working file, which may be a temporary copy, and not the master. Each step runs
	// only if those before it succeeded, so the first failing status is the one returned.
	if (status == STATUS_SUCCESS) status = quorvexFilePoolInit(&d->b.filePool, d->b.fileName, 2, exception);
	if (status == STATUS_SUCCESS) {
		char read[sizeof(magic)] = {};
		quorvexPoolItem *handle = quorvexFileHandleGet(&d->b.filePool, exception);
		size_t got = 0;
		if (handle != nullptr) {
			// A pooled handle may stand anywhere after earlier use, so it is set to the start.
			fseek((FILE *)handle->resource, 0, SEEK_SET);
			got = fread(read, 1, sizeof(read), (FILE *)handle->resource);
			quorvexFileHandleRelease(handle);
		}
		// If no handle was available, got is still 0 and this reports the same status as a wrong
		// mark.
		if (got != sizeof(read) || memcmp(read, magic, sizeof(read)) != 0) status = STATUS_UNSUPPORTED_DATA_VERSION;
	}
	if (status == STATUS_SUCCESS) status = quorvexDataSetInitProperties(&d->b, properties, nullptr, getPropertyName, getEvidenceProperties);
	if (status == STATUS_SUCCESS) status = quorvexDataSetInitHeaders(&d->b, nullptr, getHeader, exception);
	// Frees what the base holds but not the block, which stays with whoever allocated it.
	if (status != STATUS_SUCCESS) quorvexDataSetFree(&d->b);
	return status;
}

// The zeroed config asks for no temporary file, so a test turns on just the options it needs.
class DataSetTest : public ::testing::Test {
protected:
	TestTempDir dir, temp1, temp2;
	std::string master;
	quorvexConfigBase config = {};
	void SetUp() override {
		names = new Names();
		// These are globals that outlive a test, so each one sets them again.
		evidenceShortfall = 0;
		dataSetsFreed = 0;
		master = dir.write("data.qvx", std::string(magic, sizeof(magic)) + patternBytes(3000));
	}
	void TearDown() override { delete names; }
	TestDataSet *open(const std::string &file, const quorvexPropertiesRequired *properties, quorvexStatusCode expected = STATUS_SUCCESS) {
		TestDataSet *d = (TestDataSet *)malloc(sizeof(TestDataSet));
		QUORVEX_EXCEPTION_CREATE;
		quorvexStatusCode status = initTestDataSet(d, &config, properties, (void *)file.c_str(), exception);
		EXPECT_EQ(expected, status);
		// A failed initialisation has already freed the contents, leaving only the block to free
		// here.
		if (status != STATUS_SUCCESS) {
			free(d);
			return nullptr;
		}
		return d;
	}
	void close(TestDataSet *d) { freeTestDataSet(d); }
};

const quorvexPropertiesRequired alphaBeta = { nullptr, 0, "Alpha,Beta", nullptr };

TEST_F(DataSetTest, PathLengthLimit) {
	struct Case { size_t length; quorvexStatusCode status; };
	// The limit counts the terminating zero: 259 characters and the zero fill 260 bytes. The
	// accepted path names no real file, so the call must not need to open it when no temporary
	// copy is asked for.
	const Case cases[] = { { 259, STATUS_SUCCESS }, { 260, STATUS_FILE_PATH_TOO_LONG }, { 400, STATUS_FILE_PATH_TOO_LONG } };
	for (const Case &c : cases) {
		quorvexDataSetBase d;
		quorvexDataSetReset(&d);
		d.config = &config;
		std::string name = "/" + std::string(c.length - 1, 'p');
		EXPECT_EQ(c.status, quorvexDataSetInitFromFile(&d, name.c_str(), 16)) << c.length;
		if (c.status == STATUS_SUCCESS) {
			EXPECT_EQ(name, d.masterFileName);
			EXPECT_EQ(name, d.fileName);
		}
	}
}

TEST_F(DataSetTest, WithoutTempFileWorksFromMaster) {
	TestDataSet *d = open(master, &alphaBeta);
	ASSERT_NE(nullptr, d);
	EXPECT_STREQ(master.c_str(), d->b.fileName);
	EXPECT_STREQ(master.c_str(), d->b.masterFileName);
	close(d);
	EXPECT_EQ(0, access(master.c_str(), F_OK)); // nothing deleted
}

TEST_F(DataSetTest, TempCopyInFirstWritableDirectoryIsDeletedAtFree) {
	// The first directory does not exist, so copying there fails and the second must be tried.
	std::string missing = temp1.file("absent");
	const char *dirs[] = { missing.c_str(), temp2.path().c_str() };
	config.useTempFile = true;
	config.tempDirectories = dirs;
	config.tempDirectoryCount = 2;
	TestDataSet *d = open(master, &alphaBeta);
	ASSERT_NE(nullptr, d);
	// Position 0 means that the name begins with the directory and the master's base name,
	// followed by a dash.
	EXPECT_EQ(0u, std::string(d->b.fileName).find(temp2.path() + "/data-"));
	EXPECT_EQ(readWhole(master), readWhole(d->b.fileName));
	close(d);
	EXPECT_TRUE(temp2.entries().empty());
	EXPECT_EQ(0, access(master.c_str(), F_OK));
}

TEST_F(DataSetTest, ReusesIdenticalCopyFromSecondDirectory) {
	std::string copy = temp2.write("data-1-ABCDEFGHIJKLMNOPQRST", readWhole(master));
	// The name has the right form but the content is one byte longer, so reuse must compare
	// content and go on to the second directory.
	temp1.write("data-1-DIFFERENTAAAAAAAAAAA", readWhole(master) + "x");
	const char *dirs[] = { temp1.path().c_str(), temp2.path().c_str() };
	config.useTempFile = true;
	config.reuseTempFile = true;
	config.tempDirectories = dirs;
	config.tempDirectoryCount = 2;
	TestDataSet *a = open(master, &alphaBeta);
	ASSERT_NE(nullptr, a);
	EXPECT_EQ(copy, a->b.fileName);
	// One file in each directory shows that no further copy was made.
	EXPECT_EQ(1u, temp1.entries().size());
	EXPECT_EQ(1u, temp2.entries().size());
	// A second data set reuses the same copy; freeing it leaves the copy to the first.
	TestDataSet *b = open(master, &alphaBeta);
	ASSERT_NE(nullptr, b);
	EXPECT_STREQ(a->b.fileName, b->b.fileName);
	close(b);
	EXPECT_EQ(0, access(copy.c_str(), F_OK));
	// The first data set is now the last user of the copy, so closing it deletes the file.
	close(a);
	EXPECT_NE(0, access(copy.c_str(), F_OK));
}

TEST_F(DataSetTest, InitInMemoryOwnsMemoryOnlyWithFreeData) {
	for (bool freeData : { false, true }) {
		quorvexConfigBase c = {};
		c.freeData = freeData;
		quorvexDataSetBase d;
		quorvexDataSetReset(&d);
		d.config = &c;
		uint8_t *image = (uint8_t *)malloc(64);
		quorvexMemoryReader reader = { image, image, image + 64, 64 };
		EXPECT_EQ(STATUS_SUCCESS, quorvexDataSetInitInMemory(&d, &reader));
		EXPECT_TRUE(d.isInMemory);
		// Without freeData the base must not note the memory as its own, and the test frees it
		// below. With it, the data set's free does so, and a second free would be an error.
		EXPECT_EQ(freeData ? image : nullptr, d.memoryToFree);
		quorvexDataSetFree(&d); // frees the image when owned
		if (!freeData) free(image);
	}
}

TEST_F(DataSetTest, PropertiesAndHeaders) {
	struct Case { const char *request; int shortfall; quorvexStatusCode status; uint32_t count; };
	const Case cases[] = {
		{ "Alpha,Beta", 0, STATUS_SUCCESS, 2 },
		{ "Gamma", 0, STATUS_SUCCESS, 1 },
		{ "Nope", 0, STATUS_REQUIRED_PROPERTIES_NOT_FOUND, 0 },
		{ "Alpha", 1, STATUS_COLLECTION_ITEM_FAILED, 1 }, // block filled short of its capacity
	};
	for (const Case &c : cases) {
		evidenceShortfall = c.shortfall;
		quorvexDataSetBase d;
		quorvexDataSetReset(&d);
		d.config = &config;
		quorvexPropertiesRequired request = { nullptr, 0, c.request, nullptr };
		EXPECT_EQ(c.status, quorvexDataSetInitProperties(&d, &request, nullptr, getPropertyName, getEvidenceProperties)) << c.request;
		// In the last case the properties were already found when their evidence failed, so one
		// remains available and the base must still be freed.
		EXPECT_EQ(c.count, d.available == nullptr ? 0u : d.available->count) << c.request;
		quorvexDataSetFree(&d);
	}
	quorvexDataSetBase d;
	quorvexDataSetReset(&d);
	d.config = &config;
	QUORVEX_EXCEPTION_CREATE;
	ASSERT_EQ(STATUS_SUCCESS, quorvexDataSetInitHeaders(&d, nullptr, getHeader, exception));
	EXPECT_EQ(2u, d.uniqueHeaders->count);
	quorvexDataSetFree(&d);
	quorvexDataSetReset(&d);
	d.config = &config;
	// Makes the next allocation fail. It is switched off straight after the call, before any other
	// code needs memory.
	quorvexMallocFailAfter(0);
	EXPECT_EQ(STATUS_BAD_DATA_FORMAT, quorvexDataSetInitHeaders(&d, nullptr, getHeader, nullptr));
	quorvexMallocFailAfter(-1);
	EXPECT_EQ(nullptr, d.uniqueHeaders);
	quorvexDataSetFree(&d);
}

TEST_F(DataSetTest, ReloadSwapsInNewDataSetKeepingPropertyPositions) {
	const char *dirs[] = { temp1.path().c_str() };
	config.useTempFile = true;
	config.tempDirectories = dirs;
	config.tempDirectoryCount = 1;
	// The order differs from that of the data. The reload takes no list of properties, so it has
	// to carry over the positions from the active data set.
	quorvexPropertiesRequired request = { nullptr, 0, "Gamma,Alpha", nullptr };
	TestDataSet *first = open(master, &request);
	ASSERT_NE(nullptr, first);
	quorvexResourceManager manager;
	quorvexResourceManagerInit(&manager, first, &first->b.handle, freeTestDataSet);
	ASSERT_NE(nullptr, first->b.handle);
	// Holding the first data set keeps it readable for the comparison after it has been replaced.
	quorvexDataSetBase *held = quorvexDataSetGet(&manager);
	EXPECT_EQ(&first->b, held);

	// This file can be copied but has the wrong mark, so it fails after the temporary copy exists
	// and shows that the copy is cleaned up. The missing file fails before that.
	std::string bad = dir.write("bad.qvx", "NOTQVX00" + patternBytes(100));
	struct Failure { std::string file; quorvexStatusCode status; };
	const Failure failures[] = {
		{ dir.file("missing.qvx"), STATUS_FILE_NOT_FOUND },
		{ bad, STATUS_UNSUPPORTED_DATA_VERSION },
	};
	for (const Failure &f : failures) {
		EXPECT_EQ(f.status, quorvexDataSetReload(&manager, sizeof(TestDataSet), initTestDataSet, (void *)f.file.c_str(), nullptr));
		quorvexDataSetBase *active = quorvexDataSetGet(&manager);
		EXPECT_EQ(&first->b, active);
		EXPECT_EQ(2u, active->available->count);
		quorvexDataSetRelease(active);
		EXPECT_EQ(1u, temp1.entries().size()); // the failed attempt's copy is gone
	}
	EXPECT_EQ(0, dataSetsFreed.load());

	ASSERT_EQ(STATUS_SUCCESS, quorvexDataSetReload(&manager, sizeof(TestDataSet), initTestDataSet, (void *)master.c_str(), nullptr));
	quorvexDataSetBase *reloaded = quorvexDataSetGet(&manager);
	EXPECT_NE(&first->b, reloaded);
	ASSERT_EQ(first->b.available->count, reloaded->available->count);
	for (uint32_t i = 0; i < reloaded->available->count; i++) {
		EXPECT_EQ(first->b.available->items[i].propertyIndex, reloaded->available->items[i].propertyIndex);
	}
	EXPECT_EQ(0, dataSetsFreed.load()); // the first is still held
	// The reload already gave up the manager's use, so this release is the last one and frees the
	// first data set.
	quorvexDataSetRelease(held);
	EXPECT_EQ(1, dataSetsFreed.load());
	// The manager still holds this one, so it is freed only with the manager, and its temporary
	// copy goes with it.
	quorvexDataSetRelease(reloaded);
	quorvexResourceManagerFree(&manager);
	EXPECT_EQ(2, dataSetsFreed.load());
	EXPECT_TRUE(temp1.entries().empty());
}

// Eight threads get and release the data set and read its properties while another
// reloads it many times through the base's reload.
TEST(ResourceConcurrency, DataSetReloadWhileInUse) {
	TestTempDir dir;
	// This test has no fixture, so it sets the globals itself and deletes the names at the end.
	names = new Names();
	evidenceShortfall = 0;
	dataSetsFreed = 0;
	std::string master = dir.write("data.qvx", std::string(magic, sizeof(magic)) + patternBytes(500));
	quorvexConfigBase config = {};
	TestDataSet *first = (TestDataSet *)malloc(sizeof(TestDataSet));
	ASSERT_EQ(STATUS_SUCCESS, initTestDataSet(first, &config, &alphaBeta, (void *)master.c_str(), nullptr));
	quorvexResourceManager manager;
	quorvexResourceManagerInit(&manager, first, &first->b.handle, freeTestDataSet);
	std::atomic<bool> stop(false);
	std::atomic<int> bad(0);
	std::vector<std::thread> readers;
	for (int t = 0; t < 8; t++) {
		readers.emplace_back([&]() {
			while (!stop.load(std::memory_order_relaxed)) {
				quorvexDataSetBase *d = quorvexDataSetGet(&manager);
				// The name belongs to the data set, so it is compared before the release. Position
				// 0 must stay Alpha through each reload.
				const quorvexString *name = quorvexPropertiesGetNameFromRequiredIndex(d->available, 0);
				if (d->available->count != 2 || name == nullptr || strcmp(&name->value, "Alpha") != 0) bad++;
				quorvexDataSetRelease(d);
			}
		});
	}
	const int reloads = 300;
	for (int i = 0; i < reloads; i++) {
		ASSERT_EQ(STATUS_SUCCESS, quorvexDataSetReload(&manager, sizeof(TestDataSet), initTestDataSet, (void *)master.c_str(), nullptr));
	}
	stop = true;
	for (auto &t : readers) t.join();
	EXPECT_EQ(0, bad.load());
	// Each reload retires one data set, and with the readers joined all 300 are freed. The last
	// goes with the manager.
	EXPECT_EQ(reloads, dataSetsFreed.load());
	quorvexResourceManagerFree(&manager);
	EXPECT_EQ(reloads + 1, dataSetsFreed.load());
	// Deleted last, since each reload reads its property and header names from here.
	delete names;
}

} // namespace
