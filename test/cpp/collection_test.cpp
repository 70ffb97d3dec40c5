// Memory collections, the memory reader, items, lists and the binary search.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "collection.h"

namespace {

// Owns the bytes that the collection points into. The destructor body frees the collection before
// the vector goes, and the bytes must not be resized meanwhile.
struct MemoryCollection {
	std::vector<uint8_t> bytes;
	quorvexMemoryReader reader;
	quorvexCollection *collection = nullptr;

	MemoryCollection(std::vector<uint8_t> data, uint32_t count) : bytes(std::move(data)) {
		// In order: start, current position, end and length. Creation reads from the current
		// position, which has to agree with the header's start of 0.
		reader = { bytes.data(), bytes.data(), bytes.data() + bytes.size(), (int32_t)bytes.size() };
		collection = quorvexCollectionCreateFromMemory(&reader, { 0, (uint32_t)bytes.size(), count });
	}
	~MemoryCollection() {
		if (collection != nullptr) collection->freeCollection(collection);
	}
};

// Stores each value as four bytes, lowest first. The shift is done on the unsigned value, so -20
// becomes EC FF FF FF.
std::vector<uint8_t> integers(std::initializer_list<int32_t> values) {
	std::vector<uint8_t> bytes;
	for (int32_t v : values) {
		for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)((uint32_t)v >> (8 * i)));
	}
	return bytes;
}

TEST(MemoryReader, ReadsUpToTheEnd) {
	uint8_t block[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	// One byte larger than the block, so that a wrongly allowed read of 11 bytes would not also
	// overrun the destination.
	uint8_t out[11];
	quorvexMemoryReader reader = { block, block, block + 10, 10 };
	EXPECT_FALSE(quorvexMemoryRead(&reader, out, 11));
	// A refused read must not move the position: the full read of 10 that follows depends on it.
	EXPECT_EQ(reader.current, block);
	EXPECT_TRUE(quorvexMemoryRead(&reader, out, 10));
	EXPECT_EQ(reader.current, reader.end);
	EXPECT_FALSE(quorvexMemoryAdvance(&reader, 1));
	// Moving by 0 at the end is allowed, as it stays within the block.
	EXPECT_TRUE(quorvexMemoryAdvance(&reader, 0));
}

TEST(MemoryCollection, RefusesMisplacedOrShortReader) {
	std::vector<uint8_t> bytes(20);
	quorvexMemoryReader reader = { bytes.data(), bytes.data() + 4, bytes.data() + 20, 20 };
	// The header starts at 0 but the reader stands at 4. The next call agrees on 4 but wants 17
	// bytes where 16 remain. Neither may move the reader, or the good header of exactly 16 bytes
	// would fail.
	EXPECT_EQ(quorvexCollectionCreateFromMemory(&reader, { 0, 8, 2 }), nullptr);
	EXPECT_EQ(quorvexCollectionCreateFromMemory(&reader, { 4, 17, 0 }), nullptr);
	EXPECT_EQ(reader.current, bytes.data() + 4);
	quorvexCollection *c = quorvexCollectionCreateFromMemory(&reader, { 4, 16, 0 });
	ASSERT_NE(c, nullptr);
	EXPECT_EQ(reader.current, reader.end);
	c->freeCollection(c);
	quorvexMemoryReader empty = { bytes.data(), nullptr, bytes.data() + 20, 20 };
	// A null position is refused even for an empty collection.
	EXPECT_EQ(quorvexCollectionCreateFromMemory(&empty, { 0, 0, 0 }), nullptr);
}

TEST(MemoryCollection, ElementSizeAndVariant) {
	// 10 / 3 is cut to 3, so indexes 0 to 2 cover nine bytes and the tenth belongs to no record.
	MemoryCollection truncated(std::vector<uint8_t>(10), 3);
	EXPECT_EQ(truncated.collection->elementSize, 3u);
	EXPECT_STREQ(truncated.collection->type, "CollectionMemory");
	// A count of 0 selects the variable kind, which has no element size and is bounded by its size
	// in bytes.
	MemoryCollection variable(std::vector<uint8_t>(10), 0);
	EXPECT_EQ(variable.collection->elementSize, 0u);
	EXPECT_EQ(variable.collection->size, 10u);
}

TEST(MemoryCollection, FixedIndexBounds) {
	MemoryCollection m(integers({ 10, -20, 30 }), 3);
	QUORVEX_EXCEPTION_CREATE;
	EXPECT_EQ(quorvexCollectionGetInteger32(m.collection, 2, exception), 30);
	EXPECT_EQ(quorvexCollectionGetInteger32(m.collection, 1, exception), -20);
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	// The getter returns 0 on failure, which is also a possible stored value, so only the
	// exception tells them apart.
	EXPECT_EQ(quorvexCollectionGetInteger32(m.collection, 3, exception), 0);
	EXPECT_EQ(exception->status, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
	EXPECT_STREQ(exception->function, "getMemoryFixed");
}

TEST(MemoryCollection, VariableOffsetBounds) {
	// Two string-like records: size 2 "a\0", then size 1 "\0".
	MemoryCollection m({ 2, 0, 'a', 0, 1, 0, 0 }, 0);
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	QUORVEX_EXCEPTION_CREATE;
	// Without a key type just the offset is checked. Offset 6 is the last of the 7 bytes and is
	// served; 7 is the first to be refused.
	quorvexCollectionKey key = { 6, nullptr };
	EXPECT_NE(m.collection->get(m.collection, &key, &item, exception), nullptr);
	EXPECT_EQ(item.collection, m.collection);
	quorvexCollectionRelease(&item);
	EXPECT_EQ(item.data.ptr, nullptr);
	key.indexOrOffset = 7;
	EXPECT_EQ(m.collection->get(m.collection, &key, &item, exception), nullptr);
	EXPECT_EQ(exception->status, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
	EXPECT_STREQ(exception->function, "getMemoryVariable");
	// The earlier release emptied the item, and the failed get must not attach it to the
	// collection again.
	EXPECT_EQ(item.collection, nullptr);
}

TEST(MemoryCollection, RecordRunningPastTheEndIsRefused) {
	// A string record at offset 4 whose size promises 9 bytes where 3 remain.
	MemoryCollection m({ 2, 0, 'a', 0, 9, 0, 'b' }, 0);
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	// At 0 the record takes 2 + 2 = 4 bytes and fits. At 4 it would take 2 + 9 = 11 bytes. At 6 a
	// single byte remains, so even the two size bytes cannot be read.
	struct Case { uint32_t offset; bool ok; } cases[] = { { 0, true }, { 4, false }, { 6, false } };
	for (const Case &c : cases) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionKey key = { c.offset, &quorvexCollectionKeyTypeString };
		bool ok = m.collection->get(m.collection, &key, &item, exception) != nullptr;
		EXPECT_EQ(ok, c.ok) << "offset " << c.offset;
		if (ok) quorvexCollectionRelease(&item);
		else EXPECT_EQ(exception->status, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
	}
}

TEST(MemoryCollection, FixedRecordWiderThanElementIsRefusedAtTheEnd) {
	// Elements of 4 bytes read as 14-byte value records: only those that fit are served.
	MemoryCollection m(std::vector<uint8_t>(20), 5);
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	QUORVEX_EXCEPTION_CREATE;
	// Index 1 starts at byte 4 and ends at 4 + 14 = 18, within the 20. Index 2 would end at 8 + 14
	// = 22, so it is refused although it is below the count of 5.
	quorvexCollectionKey key = { 1, &quorvexCollectionKeyTypeValue };
	ASSERT_NE(m.collection->get(m.collection, &key, &item, exception), nullptr);
	quorvexCollectionRelease(&item);
	key.indexOrOffset = 2;
	EXPECT_EQ(m.collection->get(m.collection, &key, &item, exception), nullptr);
	EXPECT_EQ(exception->status, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
}

// The sign says where the item lies relative to the value sought: -1 below, 1 above, 0 equal. It
// compares instead of subtracting, because a difference of two 32-bit integers can overflow.
int compareInteger(void *state, quorvexCollectionItem *item, quorvexException *) {
	int32_t sought = *(int32_t *)state;
	int32_t value = quorvexReadInt32(item->data.ptr);
	return value < sought ? -1 : (value > sought ? 1 : 0);
}

TEST(BinarySearch, FindsEveryRecordAndMissesGaps) {
	MemoryCollection m(integers({ 2, 4, 6, 8, 10 }), 5);
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	// Both bounds, 0 and 4, are inclusive. The values without a match lie below the first record,
	// between two and above the last.
	struct Case { int32_t sought; int32_t index; } cases[] = {
		{ 2, 0 }, { 4, 1 }, { 6, 2 }, { 8, 3 }, { 10, 4 }, { 1, -1 }, { 5, -1 }, { 11, -1 } };
	for (const Case &c : cases) {
		QUORVEX_EXCEPTION_CREATE;
		int32_t sought = c.sought;
		int32_t index = quorvexCollectionBinarySearch(m.collection, &item, 0, 4,
			&quorvexCollectionKeyTypeInteger, &sought, compareInteger, exception);
		EXPECT_EQ(index, c.index) << "sought " << c.sought;
		if (index >= 0) {
			EXPECT_EQ(quorvexReadInt32(item.data.ptr), c.sought);
			// On a match the search leaves the item held, and the caller releases it. On a miss it
			// has already been released and no exception is set.
			quorvexCollectionRelease(&item);
		} else {
			EXPECT_EQ(item.data.ptr, nullptr);
		}
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	}
}

// Returns 0, a match, so a search that compared even one record would return an index instead of
// -1.
int countingCompare(void *state, quorvexCollectionItem *, quorvexException *) {
	(*(int *)state)++;
	return 0;
}

TEST(BinarySearch, EmptyRangeMakesNoGet) {
	MemoryCollection m(integers({ 1 }), 1);
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	int calls = 0;
	// A lower bound of 1 above the upper bound of 0 makes the range empty, as happens when a
	// caller searches up to count - 1 with no records.
	EXPECT_EQ(quorvexCollectionBinarySearch(m.collection, &item, 1, 0,
		&quorvexCollectionKeyTypeInteger, &calls, countingCompare, nullptr), -1);
	EXPECT_EQ(calls, 0);
}

// Returns 0 along with the failure, a size that would fit anywhere, so the get cannot judge by the
// size alone.
uint32_t failingSize(const void *, quorvexException *exception) {
	QUORVEX_EXCEPTION_SET(exception, STATUS_UNSUPPORTED_STORED_VALUE_TYPE);
	return 0;
}

// A key type whose size function fails fails the get, with or without a record.
TEST(MemoryCollection, FailedSizeFailsTheGet) {
	const quorvexCollectionKeyType unreadable = { 1000, 1, failingSize };
	MemoryCollection m(std::vector<uint8_t>(8, 1), 0);
	for (bool withRecord : { true, false }) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		// Offset 2 lies well inside the 8 bytes, which leaves the size function as the sole cause
		// of failure.
		quorvexCollectionKey key = { 2, &unreadable };
		EXPECT_EQ(m.collection->get(m.collection, &key, &item, withRecord ? exception : nullptr), nullptr)
			<< "with record " << withRecord;
		EXPECT_EQ(item.data.ptr, nullptr);
		// The second round passes no record, so this one must stay unset, while the null result
		// still reports the failure.
		EXPECT_EQ(exception->status, withRecord ? STATUS_UNSUPPORTED_STORED_VALUE_TYPE : STATUS_NOT_SET);
		quorvexCollectionRelease(&item);
	}
}

// A comparer that cannot read what it compares records the failure and returns 0.
int failingCompare(void *, quorvexCollectionItem *, quorvexException *exception) {
	QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
	return 0;
}

// A failed comparison is never a match, whether or not the caller passed a record.
TEST(BinarySearch, FailedComparisonIsNotAMatch) {
	MemoryCollection m(integers({ 1, 2, 3 }), 3);
	for (bool withRecord : { true, false }) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		// The comparer returns 0 for the first record it sees, so a search that looked only at the
		// result would report a match. The round with a null exception shows that the check does
		// not depend on the caller's record.
		EXPECT_EQ(quorvexCollectionBinarySearch(m.collection, &item, 0, 2, &quorvexCollectionKeyTypeInteger,
			nullptr, failingCompare, withRecord ? exception : nullptr), -1) << "with record " << withRecord;
		EXPECT_EQ(item.data.ptr, nullptr);
		EXPECT_EQ(exception->status, withRecord ? STATUS_COLLECTION_OFFSET_OUT_OF_RANGE : STATUS_NOT_SET);
	}
}

TEST(List, HoldsAndReleasesItems) {
	MemoryCollection m(integers({ 7, 8 }), 2);
	quorvexList list;
	ASSERT_TRUE(quorvexListInit(&list, 2));
	for (uint32_t i = 0; i < 3; i++) {
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		quorvexCollectionKey key = { i % 2, &quorvexCollectionKeyTypeInteger };
		ASSERT_NE(m.collection->get(m.collection, &key, &item, nullptr), nullptr);
		// An added item belongs to the list, which releases it when freed. The third exceeds the
		// capacity of 2 and stays with the caller, who has to release it.
		bool added = quorvexListAdd(&list, &item);
		EXPECT_EQ(added, i < 2);
		if (!added) quorvexCollectionRelease(&item);
	}
	EXPECT_EQ(list.count, 2u);
	EXPECT_EQ(quorvexReadInt32(list.items[1].data.ptr), 8);
	quorvexListFree(&list);
	EXPECT_EQ(list.items, nullptr);
	EXPECT_EQ(list.capacity, 0u);
}

TEST(Data, GrowsOnlyWhenTooSmall) {
	quorvexData data;
	quorvexDataReset(&data);
	ASSERT_NE(quorvexDataMalloc(&data, 8), nullptr);
	uint8_t *first = data.ptr;
	// A smaller request keeps the buffer and its allocated size of 8. After growth only the size
	// is checked, since the address may or may not change.
	EXPECT_EQ(quorvexDataMalloc(&data, 4), first);
	EXPECT_EQ(data.allocated, 8u);
	ASSERT_NE(quorvexDataMalloc(&data, 64), nullptr);
	EXPECT_EQ(data.allocated, 64u);
	quorvexDataFree(&data);
	EXPECT_EQ(data.ptr, nullptr);
}

} // namespace
