// EvidenceBase and its conversion to the core evidence array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EvidenceBase.hpp"
#include "EvidenceDeviceDetection.hpp"

using namespace Quorvex::Common;

namespace {

// Fills evidence maps with prefixed text keys and checks which prefix, field and value come out of
// toEvidenceArray. The helper pairs flattens the core array into owned strings, so a result stays
// comparable after the evidence changes. HeaderOnly and the device detection class show that
// acceptsPrefix decides which entries reach the array.
struct Pair {
	quorvexEvidencePrefix prefix;
	std::string field;
	std::string value;
};

// Follows the next links, so a chain of arrays is read as one list and a null array gives an empty
// one. Texts are taken by their stored length, so a zero byte left inside one would show up in a
// comparison.
std::vector<Pair> pairs(quorvexEvidenceKeyValuePairArray *array) {
	std::vector<Pair> result;
	for (; array != nullptr; array = array->next) {
		for (uint32_t i = 0; i < array->count; i++) {
			const quorvexEvidenceKeyValuePair &p = array->items[i];
			result.push_back({ p.prefix, std::string(p.field, p.fieldLength),
				std::string(p.value, p.valueLength) });
		}
	}
	return result;
}

class HeaderOnly : public EvidenceBase {
public:
	bool acceptsPrefix(quorvexEvidencePrefix prefix) override {
		return prefix == EVIDENCE_HEADER;
	}
};

TEST(OoEvidence, KeysBecomePairsInKeyOrderWithTheirPrefixes) {
	EvidenceBase evidence;
	evidence["server.client-ip"] = "1.2.3.4";
	evidence["header.user-agent"] = "UA";
	evidence["query.QVX_deviceId"] = "1-2";
	evidence["cookie.QVX_ProfileIds"] = "3|4";
	evidence["header."] = "only a prefix";
	evidence["other.key"] = "no prefix";
	evidence["Header.case"] = "prefixes compare with case";
	auto result = pairs(evidence.toEvidenceArray());
	// Seven entries go in and four come out. The last three are dropped for an empty field, an
	// unknown prefix and a capital H. The server entry was inserted first but comes last, since
	// order follows the keys.
	ASSERT_EQ(result.size(), 4u);
	EXPECT_EQ(result[0].prefix, EVIDENCE_COOKIE);
	EXPECT_EQ(result[0].field, "QVX_ProfileIds");
	EXPECT_EQ(result[1].prefix, EVIDENCE_HEADER);
	EXPECT_EQ(result[1].field, "user-agent");
	EXPECT_EQ(result[1].value, "UA");
	EXPECT_EQ(result[2].prefix, EVIDENCE_QUERY);
	EXPECT_EQ(result[3].prefix, EVIDENCE_SERVER);
	EXPECT_EQ(result[3].field, "client-ip");
}

TEST(OoEvidence, RejectedPrefixesAreLeftOut) {
	HeaderOnly evidence;
	evidence["header.user-agent"] = "UA";
	evidence["query.x"] = "1";
	auto result = pairs(evidence.toEvidenceArray());
	ASSERT_EQ(result.size(), 1u);
	EXPECT_EQ(result[0].prefix, EVIDENCE_HEADER);
}

TEST(OoEvidence, DeviceDetectionEvidenceLeavesOutServerEvidence) {
	Quorvex::DeviceDetection::EvidenceDeviceDetection evidence;
	evidence["cookie.QVX_ProfileIds"] = "1";
	evidence["header.user-agent"] = "UA";
	evidence["query.QVX_deviceId"] = "2";
	evidence["server.client-ip"] = "1.2.3.4";
	auto result = pairs(evidence.toEvidenceArray());
	ASSERT_EQ(result.size(), 3u);
	EXPECT_EQ(result[0].prefix, EVIDENCE_COOKIE);
	EXPECT_EQ(result[1].prefix, EVIDENCE_HEADER);
	EXPECT_EQ(result[2].prefix, EVIDENCE_QUERY);
	EXPECT_FALSE(evidence.acceptsPrefix(EVIDENCE_SERVER));
	// A combination passes because it contains the query bit, so this check looks for a shared
	// bit, unlike the equality test in HeaderOnly.
	EXPECT_TRUE(evidence.acceptsPrefix((quorvexEvidencePrefix)(EVIDENCE_SERVER | EVIDENCE_QUERY)));
}

TEST(OoEvidence, TextsAreCutAtTheirFirstZeroByte) {
	EvidenceBase evidence;
	// The explicit lengths 10 and 3 keep the zero bytes inside the strings; a plain literal would
	// already end there.
	evidence[std::string("header.a\0b", 10)] = std::string("x\0y", 3);
	// Cut at its zero byte this key is just "head", which has no prefix, so the entry disappears.
	evidence[std::string("head\0er.c", 9)] = "v";
	auto result = pairs(evidence.toEvidenceArray());
	ASSERT_EQ(result.size(), 1u);
	EXPECT_EQ(result[0].field, "a");
	EXPECT_EQ(result[0].value, "x");
}

TEST(OoEvidence, EachCallRebuildsTheArrayAndCopiesHaveTheirOwn) {
	EvidenceBase evidence;
	EXPECT_TRUE(pairs(evidence.toEvidenceArray()).empty());
	evidence["header.a"] = "1";
	evidence["header.b"] = "2";
	EvidenceBase copy = evidence;
	evidence.erase("header.a");
	EXPECT_EQ(pairs(evidence.toEvidenceArray()).size(), 1u);
	EXPECT_EQ(pairs(copy.toEvidenceArray()).size(), 2u);
	// Reading a missing key through [] inserts it with an empty value, which brings the size from
	// 1 back to 2.
	EXPECT_EQ(evidence["header.missing"], "");
	EXPECT_EQ(evidence.size(), 2u);
}

}
