// Reading stored values by type from the strings collection, and rendering them
// into text streams.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "collectionKeyTypes.h"
#include "storedValue.h"
#include "string_pp.hpp"
#include "stringsCollection.h"

using Quorvex::Common::writeStoredBinaryValueToStringStream;

namespace {

// The tests put hand-made records in a memory collection, read them back by offset and type
// through quorvexStoredValueGet, and compare the text or the failure recorded. This helper runs
// the whole path: initialise the item, get the value, render it into a stream, then release the
// item. The item may be released only after rendering, because the value belongs to it until then.
// A failed get returns null, so nothing is rendered or released and the result is an empty string;
// callers must check the exception as well, since an empty stored text gives the same string.
std::string renderAt(
	const quorvexCollection *strings,
	uint32_t offset,
	quorvexPropertyValueType type,
	quorvexException *exception) {
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	std::ostringstream stream;
	const void *value = quorvexStoredValueGet(strings, offset, type, &item, exception);
	if (value != nullptr) {
		writeStoredBinaryValueToStringStream(value, type, stream, exception);
		quorvexCollectionRelease(&item);
	}
	return stream.str();
}

TEST(StoredValue, ReadsAndRendersEveryType) {
	strings::Builder b;
	std::string longText(300, 'x');
	// The initialisers append to the builder in table order, and each call returns the offset of
	// its own record. Numbers are little endian: f9 ff ff ff is -7 and 00 00 00 3f is the float
	// 0.5. Angles are 16-bit fractions of 32767, so 0x4000 is 16384 * 180 / 32767 = 90.0027.
	const struct { uint32_t offset; quorvexPropertyValueType type; std::string text; } cases[] = {
		{ b.text("abc"), VALUE_TYPE_STRING, "abc" },
		{ b.text(""), VALUE_TYPE_STRING, "" },
		// Longer than the local buffer: rendered again in one of the size needed.
		{ b.text(longText), VALUE_TYPE_STRING, longText },
		{ b.raw({ 0xf9, 0xff, 0xff, 0xff }), VALUE_TYPE_INTEGER, "-7" },
		{ b.raw({ 0x00, 0x00, 0x00, 0x3f }), VALUE_TYPE_FLOAT, "0.5" },
		{ b.raw({ 255 }), VALUE_TYPE_BYTE, "255" },
		{ b.sized({ 10, 0, 0, 1 }), VALUE_TYPE_IP_ADDRESS, "10.0.0.1" },
		{ b.sized({ 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0xc0 }),
			VALUE_TYPE_WKB, "POINT(1.5 -2)" },
		{ b.raw({ 0xff, 0x7f }), VALUE_TYPE_ANGLE_90, "90" },
		{ b.raw({ 0x01, 0x80 }), VALUE_TYPE_ANGLE_90, "-90" },
		{ b.raw({ 0x00, 0x40 }), VALUE_TYPE_ANGLE_180, "90.00274666585284" },
		{ b.sized({ 1, 1, 0xff, 0x7f, 0x00, 0xc0 }), VALUE_TYPE_WKB_REDUCED,
			"POINT(180 -45.00137333292642)" },
	};
	// The collection copies the builder's bytes, so every record must be appended before this
	// point.
	strings::Collection strings(b);
	ASSERT_NE(nullptr, strings.collection);
	for (const auto &c : cases) {
		// A fresh record for each case matters, because a get refuses to run on an exception that
		// has already failed.
		QUORVEX_EXCEPTION_CREATE;
		EXPECT_EQ(c.text, renderAt(strings.collection, c.offset, c.type, exception)) << c.type;
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception)) << c.type << " status " << exception->status;
	}
}

TEST(StoredValue, KeyTypes) {
	// Fixed-size types give their whole size as the initial count and have no getFinalSize. Types
	// 0, 8, 9 and 13 first read the 2-byte size field and work out the rest from it.
	const struct { int type; int32_t valueType; uint32_t initial; bool sized; } cases[] = {
		{ 0, 0, 2, true }, { 1, 1, 4, false }, { 5, 5, 4, false }, { 6, 6, 1, false },
		{ 8, 8, 2, true }, { 9, 9, 2, true }, { 11, 11, 2, false }, { 12, 12, 2, false },
		{ 13, 13, 2, true },
		{ 2, 1000, 1, true }, { 3, 1000, 1, true }, { 4, 1000, 1, true }, { 7, 1000, 1, true },
		{ 10, 1000, 1, true }, { 14, 1000, 1, true },
	};
	for (const auto &c : cases) {
		const quorvexCollectionKeyType *keyType =
			quorvexGetCollectionKeyTypeFor((quorvexPropertyValueType)c.type);
		EXPECT_EQ(c.valueType, keyType->valueType) << c.type;
		EXPECT_EQ(c.initial, keyType->initialBytesCount) << c.type;
		EXPECT_EQ(c.sized, keyType->getFinalSize != nullptr) << c.type;
	}
	const uint8_t sizeSeven[] = { 7, 0 };
	const uint8_t negative[] = { 0xff, 0xff };
	const quorvexCollectionKeyType *text = quorvexGetCollectionKeyTypeFor(VALUE_TYPE_STRING);
	// The final size includes the size field, so 7 bytes of content give 9.
	EXPECT_EQ(9u, text->getFinalSize(sizeSeven, nullptr));
	// 0xffff is -1 as a signed 16-bit size; it counts as no content, leaving the 2 bytes of the
	// field.
	EXPECT_EQ(2u, text->getFinalSize(negative, nullptr));
}

TEST(StoredValue, UnreadableTypesFailTheGet) {
	strings::Builder b;
	// The record is a well-formed text, so only the requested type can make the get fail.
	uint32_t offset = b.text("1.5");
	strings::Collection strings(b);
	for (int type : { 2, 3, 4, 7, 10, 14 }) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		EXPECT_EQ(nullptr, quorvexStoredValueGet(
			strings.collection, offset, (quorvexPropertyValueType)type, &item, exception));
		EXPECT_EQ(STATUS_UNSUPPORTED_STORED_VALUE_TYPE, exception->status);
		EXPECT_STREQ("quorvexThrowUnsupportedStoredValueType", exception->function);
		EXPECT_STREQ("src/common-cxx/collectionKeyTypes.cpp", exception->file);
		// Without an exception record the get still fails.
		EXPECT_EQ(nullptr, quorvexStoredValueGet(
			strings.collection, offset, (quorvexPropertyValueType)type, &item, nullptr));
	}
}

TEST(StoredValue, GetStopsOnAFailedException) {
	strings::Builder b;
	uint32_t offset = b.text("abc");
	strings::Collection strings(b);
	QUORVEX_EXCEPTION_CREATE;
	// The status is set before a get that would otherwise succeed, which shows that the earlier
	// failure is kept and not overwritten.
	QUORVEX_EXCEPTION_SET(exception, STATUS_INVALID_INPUT);
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	EXPECT_EQ(nullptr, quorvexStoredValueGet(
		strings.collection, offset, VALUE_TYPE_STRING, &item, exception));
	EXPECT_EQ(STATUS_INVALID_INPUT, exception->status);
}

// A sized value whose size runs past the end of the collection is refused by the
// get, so rendering never sees bytes outside it.
TEST(StoredValue, ValueRunningPastTheCollectionIsRefused) {
	strings::Builder b;
	b.text("abc");
	// The size field says 16 but only two content bytes follow, so the record would need 18 bytes
	// where 4 remain.
	uint32_t offset = b.raw({ 0x10, 0x00, 1, 1 });
	strings::Collection strings(b);
	for (auto type : { VALUE_TYPE_STRING, VALUE_TYPE_WKB, VALUE_TYPE_IP_ADDRESS }) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		EXPECT_EQ(nullptr, quorvexStoredValueGet(strings.collection, offset, type, &item, exception));
		EXPECT_TRUE(QUORVEX_EXCEPTION_FAILED(exception));
	}
}

TEST(StoredValue, StreamFailures) {
	// The same stream serves every call, so one check for empty text covers all the failures
	// before it.
	std::ostringstream stream;
	QUORVEX_EXCEPTION_CREATE;
	writeStoredBinaryValueToStringStream(nullptr, VALUE_TYPE_STRING, stream, exception);
	EXPECT_EQ(STATUS_NULL_POINTER, exception->status);
	EXPECT_STREQ("writeStoredBinaryValueToStringStream", exception->function);
	EXPECT_STREQ("src/common-cxx/string_pp.cpp", exception->file);

	// Rendering failures stay recorded and nothing is appended.
	const uint8_t badIp[] = { 3, 0, 1, 2, 3 };
	// Without the clear, the status of the previous failure could be mistaken for that of the next
	// call.
	QUORVEX_EXCEPTION_CLEAR(exception);
	writeStoredBinaryValueToStringStream(badIp, VALUE_TYPE_IP_ADDRESS, stream, exception);
	EXPECT_EQ(STATUS_BAD_IP_ADDRESS_FORMAT, exception->status);
	const uint8_t text[] = { 2, 0, 'a', 0 };
	QUORVEX_EXCEPTION_CLEAR(exception);
	writeStoredBinaryValueToStringStream(text, VALUE_TYPE_BOOLEAN, stream, exception);
	EXPECT_EQ(STATUS_UNSUPPORTED_STORED_VALUE_TYPE, exception->status);
	EXPECT_EQ("", stream.str());

	// Without a record nothing happens at all.
	writeStoredBinaryValueToStringStream(text, VALUE_TYPE_STRING, stream, nullptr);
	EXPECT_EQ("", stream.str());
}

} // namespace
