// Well-known binary (standard and reduced) to well-known text, the failures of
// unknown and reserved types, and values whose counts promise more than they hold.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "wkbtot.h"

namespace {

/* Builds WKB bytes in either byte order. */
struct Wkb {
	std::vector<uint8_t> bytes;
	// Byte order of the values that follow. It stays as the last order() call set it, so after a
	// nested geometry the outer values use the nested order too.
	bool little = true;

	// Writes the byte order mark (1 for little, 0 for big) and switches the order at once, so it
	// must come before the values it governs.
	Wkb &order(bool isLittle) {
		little = isLittle;
		bytes.push_back(isLittle ? 1 : 0);
		return *this;
	}
	// Copies the number's own bytes for little-endian and reverses them for big-endian, which
	// relies on a host that stores the low byte first. On such a host u16(2) gives 02 00 or 00 02.
	Wkb &raw(const void *value, size_t size) {
		const uint8_t *b = (const uint8_t *)value;
		for (size_t i = 0; i < size; i++) {
			bytes.push_back(little ? b[i] : b[size - 1 - i]);
		}
		return *this;
	}
	Wkb &u8(uint8_t v) { return raw(&v, 1); }
	Wkb &u16(uint16_t v) { return raw(&v, 2); }
	Wkb &i16(int16_t v) { return raw(&v, 2); }
	Wkb &u32(uint32_t v) { return raw(&v, 4); }
	Wkb &f64(double v) { return raw(&v, 8); }
	/* A standard geometry header. */
	Wkb &geometry(uint32_t type, bool isLittle = true) { return order(isLittle).u32(type); }
	// Writes two ordinates only. Z and M values are appended with f64 or, for both at once, with a
	// second point call.
	Wkb &point(double x, double y) { return f64(x).f64(y); }
};

// The text is kept on failure as well, so tests can check how much was written before the
// exception.
struct Rendered {
	std::string text;
	quorvexException exception;
};

// The length is given apart from the vector, and the bytes after it are not part of the value. The
// text is copied out because the buffer ends with this call, and only after the builder is
// completed.
Rendered render(const std::vector<uint8_t> &bytes, bool reduced, size_t length) {
	Rendered result;
	char buffer[512];
	quorvexStringBuilder builder = { buffer, sizeof(buffer), nullptr, 0, 0, false };
	quorvexStringBuilderInit(&builder);
	QUORVEX_EXCEPTION_CLEAR(&result.exception);
	quorvexWkbToText(&builder, bytes.data(), length, reduced, 15, &result.exception);
	quorvexStringBuilderComplete(&builder);
	result.text = buffer;
	return result;
}

Rendered render(const Wkb &wkb, bool reduced = false) {
	return render(wkb.bytes, reduced, wkb.bytes.size());
}

// One valid value and its expected text. The rendering test uses it whole, the truncation test
// uses its prefixes.
struct WkbCase {
	const char *name;
	Wkb wkb;
	bool reduced;
	const char *text;
};

// In the standard form the thousands of the type code choose the dimensions and the rest chooses
// the geometry: 1001 is a point with Z, 2001 with M, 3001 with both. Every case must be a complete
// value with no spare bytes, because the truncation test expects each shorter prefix to fail.
std::vector<WkbCase> wkbCases() {
	std::vector<WkbCase> cases;
	cases.push_back({ "point LE", Wkb().geometry(1).point(1.5, -2), false, "POINT(1.5 -2)" });
	cases.push_back({ "point BE", Wkb().geometry(1, false).point(1.5, -2), false, "POINT(1.5 -2)" });
	cases.push_back({ "point Z", Wkb().geometry(1001).point(1, 2).f64(3), false, "POINT Z(1 2 3)" });
	cases.push_back({ "point M", Wkb().geometry(2001).point(1, 2).f64(3), false, "POINT M(1 2 3)" });
	cases.push_back({ "point ZM", Wkb().geometry(3001).point(1, 2).f64(3).f64(4), false,
		"POINT ZM(1 2 3 4)" });
	cases.push_back({ "linestring", Wkb().geometry(2).u32(2).point(1, 2).point(3, 4), false,
		"LINESTRING(1 2,3 4)" });
	cases.push_back({ "linestring empty", Wkb().geometry(2).u32(0), false, "LINESTRING EMPTY" });
	cases.push_back({ "linestring Z empty", Wkb().geometry(1002).u32(0), false,
		"LINESTRING Z EMPTY" });
	cases.push_back({ "polygon", Wkb().geometry(3).u32(1).u32(4)
		.point(0, 0).point(1, 0).point(1, 1).point(0, 0), false, "POLYGON((0 0,1 0,1 1,0 0))" });
	// A count of one with two point calls is a single four-ordinate point, not two points.
	cases.push_back({ "linestring ZM", Wkb().geometry(3002).u32(1).point(1, 2).point(3, 4),
		false, "LINESTRING ZM(1 2 3 4)" });
	cases.push_back({ "polygon M", Wkb().geometry(2003).u32(1).u32(2)
		.point(0, 0).f64(5).point(1, 1).f64(6), false, "POLYGON M((0 0 5,1 1 6))" });
	// One ring with no points prints EMPTY inside the brackets, unlike a zero count at the top
	// level, which prints it after the name.
	cases.push_back({ "polygon with empty ring", Wkb().geometry(3).u32(1).u32(0), false,
		"POLYGON(EMPTY)" });
	// Each member has its own header, so the second can be big-endian inside a little-endian
	// parent. The member's type name is left out of the text.
	cases.push_back({ "multipoint", Wkb().geometry(4).u32(2)
		.geometry(1).point(1, 2).geometry(1, false).point(3, 4), false, "MULTIPOINT((1 2),(3 4))" });
	cases.push_back({ "multipoint empty", Wkb().geometry(4).u32(0), false, "MULTIPOINT EMPTY" });
	// The member here is an empty linestring. Its name is left out as a point's would be, leaving
	// only EMPTY.
	cases.push_back({ "multipoint of empty", Wkb().geometry(4).u32(1).geometry(2).u32(0), false,
		"MULTIPOINT(EMPTY)" });
	cases.push_back({ "multilinestring", Wkb().geometry(5).u32(1).geometry(2).u32(2)
		.point(1, 2).point(3, 4), false, "MULTILINESTRING((1 2,3 4))" });
	cases.push_back({ "multipolygon", Wkb().geometry(6).u32(1).geometry(3).u32(1).u32(3)
		.point(0, 0).point(1, 0).point(0, 0), false, "MULTIPOLYGON(((0 0,1 0,0 0)))" });
	// Collection members, unlike those of the multi types, keep their type names in the text.
	cases.push_back({ "collection", Wkb().geometry(7).u32(2).geometry(1).point(1, 2)
		.geometry(2).u32(2).point(1, 2).point(3, 4), false,
		"GEOMETRYCOLLECTION(POINT(1 2),LINESTRING(1 2,3 4))" });
	cases.push_back({ "nested collection", Wkb().geometry(7).u32(2).geometry(7).u32(1)
		.geometry(1).point(1, 2).geometry(7).u32(0), false,
		"GEOMETRYCOLLECTION(GEOMETRYCOLLECTION(POINT(1 2)),GEOMETRYCOLLECTION EMPTY)" });
	// Type 0 has neither count nor ordinates, so the five header bytes are the whole value.
	cases.push_back({ "geometry", Wkb().geometry(0), false, "GEOMETRY(EMPTY)" });
	cases.push_back({ "polyhedral surface", Wkb().geometry(1015).u32(1).geometry(1003).u32(1)
		.u32(1).point(0, 0).f64(1), false, "POLYHEDRALSURFACE Z(((0 0 1)))" });
	cases.push_back({ "tin empty", Wkb().geometry(16).u32(0), false, "TIN EMPTY" });
	cases.push_back({ "triangle", Wkb().geometry(17).u32(1).u32(2).point(0, 0).point(1, 1),
		false, "TRIANGLE((0 0,1 1))" });
	// Reduced values have a one-byte type and 16-bit ordinates, scaled by 180/32767 for x and
	// 90/32767 for y: -16384 * 90 / 32767 is about -45.00137.
	cases.push_back({ "reduced point LE", Wkb().order(true).u8(1).i16(32767).i16(-16384), true,
		"POINT(180 -45.00137333292642)" });
	cases.push_back({ "reduced point BE", Wkb().order(false).u8(1).i16(32767).i16(-16384), true,
		"POINT(180 -45.00137333292642)" });
	cases.push_back({ "reduced negative", Wkb().order(true).u8(1).i16(-32767).i16(32767), true,
		"POINT(-180 90)" });
	// Counts are 16 bits wide in the reduced form, so this also checks that a count is swapped for
	// big-endian.
	cases.push_back({ "reduced linestring BE", Wkb().order(false).u8(2).u16(2)
		.i16(0).i16(0).i16(16384).i16(-32767), true, "LINESTRING(0 0,90.00274666585284 -90)" });
	cases.push_back({ "reduced multipoint", Wkb().order(true).u8(4).u16(1)
		.order(true).u8(1).i16(0).i16(32767), true, "MULTIPOINT((0 90))" });
	return cases;
}

TEST(Wkbtot, RendersEveryGeometry) {
	for (const WkbCase &c : wkbCases()) {
		Rendered r = render(c.wkb, c.reduced);
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(&r.exception)) << c.name << " status " << r.exception.status;
		EXPECT_EQ(c.text, r.text) << c.name;
	}
}

// The name, with its dimension suffix, is written before the failure, but no bracket or EMPTY
// follows even though a zero count is present. The function and file checks tie the test to where
// the exception is raised.
TEST(Wkbtot, ReservedTypeWritesNameThenFails) {
	const struct { uint32_t code; const char *text; } cases[] = {
		{ 8, "CIRCULARSTRING" }, { 9, "COMPOUNDCURVE" }, { 1010, "CURVEPOLYGON Z" },
		{ 11, "MULTICURVE" }, { 12, "MULTISURFACE" }, { 13, "CURVE" }, { 14, "SURFACE" },
	};
	for (const auto &c : cases) {
		Rendered r = render(Wkb().geometry(c.code).u32(0));
		EXPECT_EQ(STATUS_RESERVED_GEOMETRY_TYPE, r.exception.status) << c.code;
		EXPECT_STREQ("handleGeometry", r.exception.function);
		EXPECT_STREQ("src/common-cxx/wkbtot.cpp", r.exception.file);
		EXPECT_EQ(c.text, r.text);
	}
}

// 18 is one past the last known type, and 1018 is the same with Z. 4000 and 4001 have a known
// remainder (0 and 1) but a thousands digit beyond 3, so they must fail too.
TEST(Wkbtot, UnknownTypeWritesNothing) {
	const uint32_t codes[] = { 18, 999, 1018, 4001, 4000, 0xffffffffu };
	for (uint32_t code : codes) {
		Rendered r = render(Wkb().geometry(code).point(1, 2));
		EXPECT_EQ(STATUS_UNKNOWN_GEOMETRY_TYPE, r.exception.status) << code;
		EXPECT_STREQ("handleGeometry", r.exception.function);
		EXPECT_STREQ("src/common-cxx/wkbtot.cpp", r.exception.file);
		EXPECT_EQ("", r.text) << code;
	}
	Rendered reduced = render(Wkb().order(true).u8(18).i16(0).i16(0), true);
	EXPECT_EQ(STATUS_UNKNOWN_GEOMETRY_TYPE, reduced.exception.status);
}

// The second member fails, so the text ends at its name: the outer bracket is not closed and the
// point after it never appears.
TEST(Wkbtot, NestedFailureStopsTheOuterGeometry) {
	Rendered r = render(Wkb().geometry(7).u32(2).geometry(1).point(1, 2).geometry(8).u32(0)
		.geometry(1).point(3, 4));
	EXPECT_EQ(STATUS_RESERVED_GEOMETRY_TYPE, r.exception.status);
	EXPECT_EQ("GEOMETRYCOLLECTION(POINT(1 2),CIRCULARSTRING", r.text);
}

// Every truncation of valid values, and counts far beyond the bytes present, stop
// at the value's end with a bad-format status. The buffers are exactly the value's
// size so that AddressSanitizer sees any read past it.
TEST(Wkbtot, StopsAtTheEndOfTheValue) {
	for (const WkbCase &c : wkbCases()) {
		// Starts at zero bytes and stops one short of the full size, which is the length that must
		// succeed.
		for (size_t length = 0; length < c.wkb.bytes.size(); length++) {
			std::vector<uint8_t> cut(c.wkb.bytes.begin(), c.wkb.bytes.begin() + length);
			Rendered r = render(cut, c.reduced, cut.size());
			EXPECT_EQ(STATUS_BAD_DATA_FORMAT, r.exception.status) << c.name << " cut at " << length;
		}
	}
	// Each count promises more than follows: the first claims 4294967295 points and holds one, the
	// second a million points and holds none.
	const struct { Wkb wkb; bool reduced; } liars[] = {
		{ Wkb().geometry(2).u32(0xffffffffu).point(1, 2), false },
		{ Wkb().geometry(3).u32(1).u32(1000000), false },
		{ Wkb().geometry(7).u32(0x7fffffff).geometry(1).point(1, 2), false },
		{ Wkb().order(true).u8(4).u16(0xffff).order(true).u8(1).i16(0).i16(0), true },
	};
	for (const auto &liar : liars) {
		Rendered r = render(liar.wkb, liar.reduced);
		EXPECT_EQ(STATUS_BAD_DATA_FORMAT, r.exception.status);
	}
}

// The 5000 collections and the final point form a complete value, so the bad-format status is not
// owed to missing bytes. A reader that recursed without a depth limit would use stack for every
// level.
TEST(Wkbtot, DeepNestingIsRefusedBeforeTheStackIs) {
	Wkb w;
	for (int i = 0; i < 5000; i++) {
		w.geometry(7).u32(1);
	}
	w.geometry(1).point(1, 2);
	Rendered r = render(w);
	EXPECT_EQ(STATUS_BAD_DATA_FORMAT, r.exception.status);
}

} // namespace
