// The bounded string builder: counting past the end, numbers, decimals, IP
// addresses and rendering of stored values by type.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "stringBuilder.h"

namespace {

// The tests append to a builder over a buffer of chosen size, complete it, and check both the
// stored text and the count of characters asked for. Output owns the buffer and the builder that
// points into it, so a copied Output would still write to the first one's memory. The count goes
// on past the end of the buffer, which lets a caller learn the size needed from a failed attempt.
// Completing adds the terminator, so it comes last and before the text is read.
struct Output {
	std::vector<char> buffer;
	quorvexStringBuilder builder;
	// The pointer and length must be set before the init call, which starts the builder from them.
	// A size of zero passes a null pointer, as there is no byte to write to.
	explicit Output(size_t size = 256) : buffer(size, 'X') {
		builder.ptr = size == 0 ? nullptr : buffer.data();
		builder.length = size;
		quorvexStringBuilderInit(&builder);
	}
	// Reading the buffer as a C string relies on the terminator just written, so this must not be
	// used with a zero-length buffer.
	std::string complete() {
		quorvexStringBuilderComplete(&builder);
		return std::string(buffer.data());
	}
};

std::vector<uint8_t> sized(std::vector<uint8_t> bytes) {
	// The size is a signed 16-bit field, so content must stay within 32767 bytes.
	int16_t size = (int16_t)bytes.size();
	std::vector<uint8_t> record(2 + bytes.size());
	memcpy(record.data(), &size, 2);
	// An empty vector may return a null data pointer, which memcpy must not be given even for zero
	// bytes.
	if (!bytes.empty()) {
		memcpy(record.data() + 2, bytes.data(), bytes.size());
	}
	return record;
}

TEST(StringBuilder, FiveBytesHoldFourCharactersAndCountEverything) {
	Output out(5);
	quorvexStringBuilderAddChars(&out.builder, "abcdef", 6);
	EXPECT_TRUE(out.builder.full);
	EXPECT_EQ(6u, out.builder.added);
	// The last byte is held back for the terminator: 5 bytes less 4 stored characters leaves 1.
	EXPECT_EQ(1u, out.builder.remaining);
	EXPECT_EQ("abcd", out.complete());
	// Completing counts the terminator too: 6 characters asked for plus 1 gives the 7 bytes a
	// retry needs.
	EXPECT_EQ(7u, out.builder.added);
	EXPECT_EQ('\0', out.buffer[4]);
}

TEST(StringBuilder, ExactFitLeavesRoomForTheNul) {
	Output out(4);
	quorvexStringBuilderAddChars(&out.builder, "abc", 3);
	EXPECT_FALSE(out.builder.full);
	EXPECT_EQ("abc", out.complete());
	EXPECT_EQ(4u, out.builder.added);
	EXPECT_FALSE(out.builder.full);
}

TEST(StringBuilder, CharStoredOnlyWhileTwoBytesRemain) {
	Output out(3);
	quorvexStringBuilderAddChar(&out.builder, 'a');
	quorvexStringBuilderAddChar(&out.builder, 'b');
	EXPECT_FALSE(out.builder.full);
	quorvexStringBuilderAddChar(&out.builder, 'c');
	EXPECT_TRUE(out.builder.full);
	// Once full, later appends are still refused even where a short one would fit.
	quorvexStringBuilderAddChars(&out.builder, "", 0);
	EXPECT_EQ("ab", out.complete());
	// The refused 'c' is counted as well: 3 characters and the terminator.
	EXPECT_EQ(4u, out.builder.added);
}

TEST(StringBuilder, OneByteBufferStoresOnlyTheNul) {
	Output out(1);
	quorvexStringBuilderAddChar(&out.builder, 'a');
	quorvexStringBuilderAddChars(&out.builder, "bcd", 3);
	quorvexStringBuilderAddInteger(&out.builder, 42);
	EXPECT_EQ("", out.complete());
	// 1 character, 3 characters, 2 digits and the terminator make 7, although only the terminator
	// was stored.
	EXPECT_EQ(7u, out.builder.added);
	EXPECT_TRUE(out.builder.full);
}

TEST(StringBuilder, ZeroLengthBufferCountsButStoresNothing) {
	Output out(0);
	quorvexStringBuilderAddChars(&out.builder, "abc", 3);
	EXPECT_TRUE(out.builder.full);
	quorvexStringBuilderComplete(&out.builder);
	// With no byte for a terminator, completing leaves the count at 3, so the size needed here is
	// the count plus one.
	EXPECT_EQ(3u, out.builder.added);
}

TEST(StringBuilder, Integers) {
	// INT64_MIN is the edge case, since its magnitude does not fit in an int64_t and plain
	// negation would overflow.
	const struct { int64_t value; const char *text; } cases[] = {
		{ -5, "-5" }, { 0, "0" }, { 255, "255" },
		{ INT64_MIN, "-9223372036854775808" }, { INT64_MAX, "9223372036854775807" },
	};
	for (const auto &c : cases) {
		Output out;
		quorvexStringBuilderAddInteger(&out.builder, c.value);
		EXPECT_EQ(c.text, out.complete()) << c.value;
	}
}

struct DoubleCase {
	double value;
	int places;
	const char *text;
};

// Halves round away from zero, so -0.25 to one place is -0.3. Rounding can carry into the whole
// part, as 9.96 becoming 10, and trailing zeros are dropped with the point. A value that rounds to
// zero loses its sign: -0.001 to two places is 0. The large values go beyond 32 bits, and 1e20
// beyond 64.
const DoubleCase doubleCases[] = {
	{ 1.0, 15, "1" },
	{ 2.5, 15, "2.5" },
	{ -0.25, 1, "-0.3" },
	{ 0.25, 1, "0.3" },
	{ 0.96, 1, "1" },
	{ -0.96, 1, "-1" },
	{ 0.5, 0, "1" },
	{ -0.5, 0, "-1" },
	{ 0.4, 0, "0" },
	{ 3.14159, 2, "3.14" },
	{ 0.999, 2, "1" },
	{ 1.96, 1, "2" },
	{ 9.96, 1, "10" },
	{ -2.5, 15, "-2.5" },
	{ -1.25, 15, "-1.25" },
	{ -0.001, 2, "0" },
	{ 100, 15, "100" },
	{ 0, 15, "0" },
	{ 0.5, 15, "0.5" },
	{ 1.05, 1, "1.1" },
	{ 1.5, 40, "1.5" },
	{ 16384 * 180.0 / 32767, 15, "90.00274666585284" },
	{ -16384 * 90.0 / 32767, 15, "-45.00137333292642" },
	{ 4294967296.5, 15, "4294967296.5" },
	{ -3e9, 15, "-3000000000" },
	{ 1e20, 15, "100000000000000000000" },
};

TEST(StringBuilder, Decimals) {
	for (const auto &c : doubleCases) {
		Output out;
		quorvexStringBuilderAddDouble(&out.builder, c.value, (uint8_t)c.places);
		EXPECT_EQ(c.text, out.complete()) << c.value << " with " << c.places << " places";
	}
}

TEST(StringBuilder, IpAddresses) {
	// The stored size picks the form: 4 bytes give dotted decimals, 16 give eight groups of four
	// lower-case hex digits with no zeros shortened.
	const struct { std::vector<uint8_t> bytes; const char *text; } cases[] = {
		{ { 192, 168, 0, 1 }, "192.168.0.1" },
		{ { 10, 0, 0, 1 }, "10.0.0.1" },
		{ { 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
			"2001:0db8:0000:0000:0000:0000:0000:0000" },
		{ { 0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89 },
			"fe80:0000:0000:0000:abcd:ef01:2345:6789" },
	};
	for (const auto &c : cases) {
		QUORVEX_EXCEPTION_CREATE;
		Output out;
		std::vector<uint8_t> record = sized(c.bytes);
		quorvexStringBuilderAddIpAddress(&out.builder, record.data(), exception);
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
		EXPECT_EQ(c.text, out.complete());
	}
}

TEST(StringBuilder, IpAddressOfWrongSizeAppendsNothing) {
	QUORVEX_EXCEPTION_CREATE;
	Output out;
	// Five bytes match neither the 4-byte nor the 16-byte form.
	std::vector<uint8_t> record = sized({ 1, 2, 3, 4, 5 });
	quorvexStringBuilderAddIpAddress(&out.builder, record.data(), exception);
	EXPECT_EQ(STATUS_BAD_IP_ADDRESS_FORMAT, exception->status);
	EXPECT_STREQ("quorvexStringBuilderAddIpAddress", exception->function);
	EXPECT_STREQ("src/common-cxx/stringBuilder.cpp", exception->file);
	EXPECT_EQ("", out.complete());
}

// Gives the bytes of a fixed-size value in host order, with no size field in front.
template <typename T>
std::vector<uint8_t> raw(T value) {
	std::vector<uint8_t> bytes(sizeof(T));
	memcpy(bytes.data(), &value, sizeof(T));
	return bytes;
}

TEST(StringBuilder, StoredValuesByType) {
	// A text's size includes its terminator, so "abc" is stored with size 4. Sizes of 0 and -3
	// come with no content bytes at all, so they must render as empty without reading past the
	// field.
	const struct {
		quorvexPropertyValueType type;
		std::vector<uint8_t> record;
		const char *text;
	} cases[] = {
		{ VALUE_TYPE_STRING, sized({ 0 }), "" },
		{ VALUE_TYPE_STRING, sized({ 'a', 'b', 'c', 0 }), "abc" },
		{ VALUE_TYPE_STRING, raw<int16_t>(0), "" },
		{ VALUE_TYPE_STRING, raw<int16_t>(-3), "" },
		{ VALUE_TYPE_INTEGER, raw<int32_t>(-7), "-7" },
		{ VALUE_TYPE_BYTE, raw<uint8_t>(255), "255" },
		{ VALUE_TYPE_FLOAT, raw<float>(0.5f), "0.5" },
		{ VALUE_TYPE_ANGLE_90, raw<int16_t>(32767), "90" },
		{ VALUE_TYPE_ANGLE_90, raw<int16_t>(-32767), "-90" },
		{ VALUE_TYPE_ANGLE_180, raw<int16_t>(16384), "90.00274666585284" },
		{ VALUE_TYPE_IP_ADDRESS, sized({ 10, 0, 0, 1 }), "10.0.0.1" },
		{ VALUE_TYPE_WKB_REDUCED, sized({ 1, 1, 0xff, 0x7f, 0x00, 0xc0 }),
			"POINT(180 -45.00137333292642)" },
	};
	for (const auto &c : cases) {
		QUORVEX_EXCEPTION_CREATE;
		Output out;
		quorvexStringBuilderAddStringValue(&out.builder, c.record.data(), c.type, 15, exception);
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception)) << c.type;
		EXPECT_EQ(c.text, out.complete()) << c.type;
	}
}

TEST(StringBuilder, TypesWithoutTextFormAreRefused) {
	const int types[] = { 2, 3, 4, 7, 10, 14, 200 };
	for (int type : types) {
		QUORVEX_EXCEPTION_CREATE;
		Output out;
		// The record is a valid text, so the refusal can come only from the type; 200 shows that a
		// number beyond the other listed types is refused too.
		std::vector<uint8_t> record = sized({ 'a', 0 });
		quorvexStringBuilderAddStringValue(
			&out.builder, record.data(), (quorvexPropertyValueType)type, 15, exception);
		EXPECT_EQ(STATUS_UNSUPPORTED_STORED_VALUE_TYPE, exception->status) << type;
		EXPECT_STREQ("quorvexStringBuilderAddStringValue", exception->function);
		EXPECT_STREQ("src/common-cxx/stringBuilder.cpp", exception->file);
		EXPECT_EQ("", out.complete());
	}
}

} // namespace
