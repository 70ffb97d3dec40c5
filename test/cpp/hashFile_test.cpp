// Opening Hash data file images: the header check, the nine collections in file
// order and the end-of-image check, over valid and damaged images.
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"

namespace {

// Opens Hash images from memory and checks the status that comes back. The tests take the valid
// tiny image, copy it, damage one place with setInt32 or change its length, and pass the copy to
// open. That helper also checks that a refused image leaves every collection pointer null. The
// pointers start uninitialised, so nulls after a failure were set by the call itself, and the same
// freeing call can follow success and failure alike.
quorvexStatusCode open(std::vector<uint8_t> &bytes) {
	quorvexDataSetHashHeader header;
	quorvexCollection *collections[QUORVEX_HASH_COLLECTION_COUNT];
	quorvexStatusCode status = quorvexHashImageOpen(bytes.data(), (uint32_t)bytes.size(), &header, collections);
	if (status != STATUS_SUCCESS) {
		for (quorvexCollection *c : collections) EXPECT_EQ(c, nullptr);
	}
	quorvexHashImageFreeCollections(collections);
	return status;
}

// Writes the lowest byte first, so 4 becomes 04 00 00 00. The cast to unsigned makes -1 four bytes
// of ff. The caller must leave four bytes from the given place, as the index is not checked.
void setInt32(std::vector<uint8_t> &bytes, size_t at, int32_t value) {
	for (int i = 0; i < 4; i++) bytes[at + i] = (uint8_t)((uint32_t)value >> (8 * i));
}

TEST(HashFile, OpensAValidImage) {
	fixture::Image image("tiny");
	ASSERT_EQ(image.status, STATUS_SUCCESS);
	EXPECT_EQ((int)image.header.formatMajor, 4);
	EXPECT_EQ((int)image.header.formatMinor, 1);
	EXPECT_EQ((int)image.header.publishedDate.year, 2024);
	EXPECT_EQ(image.header.publishedDate.month, 3);
	EXPECT_EQ(image.header.nextUpdateDate.month, 4);
	// Strings and nodes vary in length, so they have no fixed element size.
	EXPECT_EQ(image[HASH_COLLECTION_STRINGS]->elementSize, 0u);
	EXPECT_EQ(image[HASH_COLLECTION_PROPERTIES]->elementSize, 44u);
	EXPECT_EQ(image[HASH_COLLECTION_VALUES]->elementSize, 14u);
	EXPECT_EQ(image[HASH_COLLECTION_ROOT_NODES]->elementSize, 8u);
	EXPECT_EQ(image[HASH_COLLECTION_PROFILE_OFFSETS]->elementSize, 8u);
	EXPECT_EQ(image[HASH_COLLECTION_NODES]->elementSize, 0u);
	EXPECT_EQ(image[HASH_COLLECTION_COMPONENTS]->count, 1u);
	EXPECT_EQ(image[HASH_COLLECTION_PROFILES]->count, (uint32_t)image.header.profiles.count);
}

TEST(HashFile, RefusesOtherVersions) {
	const std::vector<uint8_t> valid = fixture::read("tiny");
	struct Case { int32_t major, minor; quorvexStatusCode status; } cases[] = {
		{ 4, 1, STATUS_SUCCESS }, { 4, 2, STATUS_UNSUPPORTED_DATA_VERSION },
		{ 3, 1, STATUS_UNSUPPORTED_DATA_VERSION }, { 5, 1, STATUS_UNSUPPORTED_DATA_VERSION } };
	for (const Case &c : cases) {
		std::vector<uint8_t> bytes = valid;
		// The major version is the first field of the image and the minor version follows at byte
		// 4. The 4.1 row writes back the values already there, as a control.
		setInt32(bytes, 0, c.major);
		setInt32(bytes, 4, c.minor);
		EXPECT_EQ(open(bytes), c.status) << c.major << "." << c.minor;
	}
}

TEST(HashFile, TrailingByteIsMemoryTooSmall) {
	std::vector<uint8_t> bytes = fixture::read("tiny");
	// The collections themselves stay intact, so the leftover byte gets a status of its own.
	bytes.push_back(0);
	EXPECT_EQ(open(bytes), STATUS_MEMORY_TOO_SMALL);
}

TEST(HashFile, NullImage) {
	quorvexDataSetHashHeader header;
	quorvexCollection *collections[QUORVEX_HASH_COLLECTION_COUNT];
	// The size is not zero, so the null pointer alone causes the refusal.
	EXPECT_EQ(quorvexHashImageOpen(nullptr, 100, &header, collections), STATUS_NULL_POINTER);
}

TEST(HashFile, EveryTruncationFailsCleanly) {
	const std::vector<uint8_t> valid = fixture::read("tiny");
	// Starts at 1 because an empty vector may hand out a null pointer, which has a different
	// status.
	for (size_t length = 1; length < valid.size(); length++) {
		std::vector<uint8_t> bytes(valid.begin(), valid.begin() + length);
		EXPECT_EQ(open(bytes), STATUS_BAD_DATA_FORMAT) << "length " << length;
	}
}

TEST(HashFile, MisplacedCollectionIsBadDataFormat) {
	const std::vector<uint8_t> valid = fixture::read("tiny");
	// Each collection header's start moved by one byte, then its length grown by one.
	for (int c = 0; c < QUORVEX_HASH_COLLECTION_COUNT; c++) {
		// Collection headers begin at byte 74 and take 12 bytes each: start, length at 4, count at
		// 8. Collection 5 is therefore at 134.
		size_t at = 74 + 12 * (size_t)c;
		std::vector<uint8_t> moved = valid;
		setInt32(moved, at, quorvexReadInt32(&moved[at]) + 1);
		EXPECT_EQ(open(moved), STATUS_BAD_DATA_FORMAT) << "collection " << c;
		std::vector<uint8_t> longer = valid;
		setInt32(longer, at + 4, quorvexReadInt32(&longer[at + 4]) + 1);
		// A wrong length may be noticed in more than one way, so any failure is accepted.
		EXPECT_NE(open(longer), STATUS_SUCCESS) << "collection " << c;
	}
}

TEST(HashFile, RecordCountsThatCannotFitAreBadDataFormat) {
	const std::vector<uint8_t> valid = fixture::read("tiny");
	// The count fields of the components (86 + 8) and profiles (134 + 8) headers.
	// And the count fields of maps, properties, values, root nodes and profile offsets.
	for (size_t at : { 94, 142, 106, 118, 130, 154, 178 }) {
		std::vector<uint8_t> bytes = valid;
		// Read as unsigned, -1 is 4294967295 records, far more than the image could hold.
		setInt32(bytes, at, -1);
		EXPECT_EQ(open(bytes), STATUS_BAD_DATA_FORMAT) << "count at " << at;
	}
}

} // namespace
