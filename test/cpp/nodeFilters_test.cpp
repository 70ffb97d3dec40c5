// Bit filters of large list nodes: every stored code passes its node's filter, most
// other codes do not, and node bytes that do not hold whole nodes never lead the build
// outside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "nodeFilters.h"

namespace {

void putInt32(std::vector<uint8_t> &out, int32_t v) {
	for (int i = 0; i < 4; i++) out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
}

// A node of the given codes (as a sorted list: the filter does not depend on the shape).
void putNode(std::vector<uint8_t> &out, const std::vector<uint32_t> &codes) {
	putInt32(out, 0);             // noMatchOffset
	out.push_back(0);             // reserved
	out.insert(out.end(), 4, 0);  // first and last position
	out.push_back(4);             // window length
	putInt32(out, (int32_t)codes.size());
	putInt32(out, 0);             // table size
	for (uint32_t c : codes) {
		putInt32(out, (int32_t)c);
		putInt32(out, -1);
	}
}

std::vector<uint32_t> codes(uint32_t count, uint32_t seed) {
	std::vector<uint32_t> out;
	for (uint32_t i = 0; i < count; i++) out.push_back(seed + i * 2654435761u);
	return out;
}

TEST(NodeFilters, StoredCodesPassAndOthersMostlyDoNot) {
	std::vector<uint8_t> bytes;
	putNode(bytes, codes(1, 1));  // a single-hash node: no filter
	const uint32_t second = (uint32_t)bytes.size();
	const std::vector<uint32_t> stored = codes(500, 7);
	putNode(bytes, stored);
	quorvexHashNodeFilters filters;
	ASSERT_EQ(STATUS_SUCCESS, quorvexHashNodeFiltersBuild(&filters, bytes.data(), (uint32_t)bytes.size()));
	EXPECT_EQ(1u, filters.count);
	EXPECT_EQ(nullptr, quorvexHashNodeFiltersFind(&filters, 0));
	const quorvexHashNodeFilter *f = quorvexHashNodeFiltersFind(&filters, second);
	ASSERT_NE(nullptr, f);
	for (uint32_t c : stored) EXPECT_TRUE(quorvexHashNodeFilterMayHold(f, c)) << c;
	EXPECT_TRUE(quorvexHashNodeFilterMayHold(f, 0));
	int passed = 0;
	for (uint32_t c : codes(10000, 3)) passed += quorvexHashNodeFilterMayHold(f, c) ? 1 : 0;
	EXPECT_LT(passed, 150);  // three bits a code: about 0.5 % here, 16 bits for each code
	quorvexHashNodeFiltersFree(&filters);
}

// Many filtered nodes: each offset finds its own filter through the slots (colliding
// offsets among them), and an offset inside a node or of a single-hash node finds none.
TEST(NodeFilters, EveryFilteredNodeFoundByItsOffset) {
	std::vector<uint8_t> bytes;
	std::vector<uint32_t> large, small;
	for (uint32_t i = 0; i < 700; i++) {
		(i % 7 == 3 ? small : large).push_back((uint32_t)bytes.size());
		putNode(bytes, codes(i % 7 == 3 ? 1 : 2 + i % 70, i));
	}
	quorvexHashNodeFilters filters;
	ASSERT_EQ(STATUS_SUCCESS, quorvexHashNodeFiltersBuild(&filters, bytes.data(), (uint32_t)bytes.size()));
	ASSERT_EQ(large.size(), filters.count);
	for (uint32_t offset : large) {
		const quorvexHashNodeFilter *f = quorvexHashNodeFiltersFind(&filters, offset);
		ASSERT_NE(nullptr, f) << offset;
		EXPECT_EQ(offset, f->offset);
		// A window hashing to 0 must reach the records whatever codes the node holds.
		EXPECT_TRUE(quorvexHashNodeFilterMayHold(f, 0)) << offset;
		EXPECT_EQ(nullptr, quorvexHashNodeFiltersFind(&filters, offset + 1)) << offset;
	}
	for (uint32_t offset : small) EXPECT_EQ(nullptr, quorvexHashNodeFiltersFind(&filters, offset)) << offset;
	quorvexHashNodeFiltersFree(&filters);
	EXPECT_EQ(nullptr, quorvexHashNodeFiltersFind(&filters, 0));
}

TEST(NodeFilters, BytesThatDoNotHoldWholeNodes) {
	std::vector<uint8_t> bytes;
	putNode(bytes, codes(100, 5));
	const std::vector<uint8_t> whole = bytes;
	struct Case { const char *what; std::vector<uint8_t> bytes; uint32_t filters; };
	std::vector<Case> cases;
	cases.push_back({ "cut inside the records", std::vector<uint8_t>(whole.begin(), whole.end() - 1), 0 });
	cases.push_back({ "cut inside the fixed part", std::vector<uint8_t>(whole.begin(), whole.begin() + 10), 0 });
	std::vector<uint8_t> huge = whole;
	huge[10] = 0xff; huge[11] = 0xff; huge[12] = 0xff; huge[13] = 0x7f;  // hashCount INT32_MAX
	cases.push_back({ "a count past the end", huge, 0 });
	std::vector<uint8_t> negative = whole;
	negative[13] = 0x80;  // hashCount negative: an 18-byte node, then garbage
	cases.push_back({ "a negative count", negative, 0 });
	for (const Case &c : cases) {
		quorvexHashNodeFilters filters;
		ASSERT_EQ(STATUS_SUCCESS, quorvexHashNodeFiltersBuild(&filters, c.bytes.data(), (uint32_t)c.bytes.size())) << c.what;
		EXPECT_GE(c.filters, filters.count) << c.what;
		quorvexHashNodeFiltersFree(&filters);
	}
	quorvexHashNodeFilters none;
	EXPECT_EQ(STATUS_SUCCESS, quorvexHashNodeFiltersBuild(&none, nullptr, 0));
	EXPECT_EQ(0u, none.count);
	quorvexHashNodeFiltersFree(&none);
}

} // namespace
