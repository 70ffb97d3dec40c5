// The evidence array: prefix mapping, the overflow chain, header lookups and the
// iterations, including pseudo-header values built in a bounded buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "allocation.h"
#include "evidence.h"

namespace {

// Owns a header record and a segment list for tests that need headers without a
// data set.
struct TestHeader {
	// Value-initialised, so the fields that the constructor leaves alone, segmentHeaders among
	// them, start as zero or null.
	quorvexHeader header {};
	std::string name;
	std::vector<quorvexHeader *> segments;
	quorvexHeaderPtrs segmentList {};

	explicit TestHeader(const std::string &n) : name(n) {
		// The record points into this object's own string, and short text may be stored inside the
		// string object itself, so a TestHeader has to stay where it was built.
		header.name = name.data();
		header.nameLength = name.size();
	}
	// Keeps pointers to the parts' records, so the parts must outlive this header. The item
	// pointer is taken only after the last push_back, because growing the vector can move its
	// storage.
	void setSegments(std::vector<TestHeader *> parts) {
		segments.clear();
		for (TestHeader *p : parts) {
			segments.push_back(&p->header);
		}
		segmentList.count = (uint32_t)segments.size();
		segmentList.capacity = segmentList.count;
		segmentList.items = segments.data();
		header.segmentHeaders = &segmentList;
	}
};

// Ties the array to the test's scope, so it is freed even when an ASSERT returns early. It must
// not be copied, since each copy would free the same array.
struct Evidence {
	quorvexEvidenceKeyValuePairArray *array;
	explicit Evidence(uint32_t capacity) : array(quorvexEvidenceCreate(capacity)) {}
	~Evidence() { quorvexEvidenceFree(array); }
	// Lengths come from strlen, so the terminator is not counted. The result is passed on
	// unchanged and is null when the pair could not be stored.
	quorvexEvidenceKeyValuePair *add(quorvexEvidencePrefix prefix, const char *field, const char *value) {
		return quorvexEvidenceAddPair(array, prefix, field, strlen(field), value, strlen(value));
	}
};

// Field and value are copied into strings so that a visit stays readable after the callback
// returns, even when the value lay in a buffer that is later reused. The header stays a pointer
// because tests compare it by identity.
struct Visit {
	quorvexEvidencePrefix prefix;
	std::string field; // "<null>" for a temporary pair
	std::string value;
	const quorvexHeader *header;
};

struct Recorder {
	std::vector<Visit> visits;
	size_t stopAfter = SIZE_MAX;
	static bool record(void *state, quorvexEvidenceKeyValuePair *pair) {
		Recorder *r = (Recorder *)state;
		// The value is taken from parsedValue, not from value, so the iteration must have filled
		// it before the call; a null field is allowed, a null parsedValue is not.
		r->visits.push_back({ pair->prefix,
			pair->field == nullptr ? std::string("<null>") : std::string(pair->field, pair->fieldLength),
			std::string(pair->parsedValue, pair->parsedLength), pair->header });
		// The visit is stored before the limit is tested. With stopAfter 2 the first call gives 1
		// < 2 and goes on, the second gives 2 < 2 and stops, leaving two visits.
		return r->visits.size() < r->stopAfter;
	}
};

TEST(Evidence, MapPrefix) {
	// A prefix of -1 marks a key that must map to no row: the match is case-sensitive, needs the
	// dot, and needs at least one character after it.
	struct Case { const char *key; int prefix; const char *field; };
	const Case cases[] = {
		{ "header.user-agent", EVIDENCE_HEADER, "user-agent" },
		{ "query.QVX_deviceId", EVIDENCE_QUERY, "QVX_deviceId" },
		{ "server.x", EVIDENCE_SERVER, "x" },
		{ "cookie.QVX_Width", EVIDENCE_COOKIE, "QVX_Width" },
		{ "header.", -1, nullptr },
		{ "query.", -1, nullptr },
		{ "Header.User-Agent", -1, nullptr },
		{ "headers.x", -1, nullptr },
		{ "user-agent", -1, nullptr },
		{ "", -1, nullptr },
		{ nullptr, -1, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key == nullptr ? "<null>" : c.key);
		const quorvexEvidencePrefixMap *row = quorvexEvidenceMapPrefix(c.key);
		if (c.prefix < 0) {
			EXPECT_EQ(row, nullptr);
			continue;
		}
		ASSERT_NE(row, nullptr);
		EXPECT_EQ((int)row->prefixEnum, c.prefix);
		// prefixLength counts the dot. For "header.user-agent" it has to be 7, so that key + 7
		// starts at "user-agent".
		EXPECT_STREQ(c.key + row->prefixLength, c.field);
	}
}

TEST(Evidence, CreateSetsEmptySlots) {
	Evidence empty(0);
	ASSERT_NE(empty.array, nullptr);
	// Capacity zero is a valid array without slots, not a failure; the first pair added to it goes
	// to an overflow array.
	EXPECT_EQ(empty.array->items, nullptr);
	Evidence e(3);
	ASSERT_NE(e.array, nullptr);
	EXPECT_EQ(e.array->count, 0u);
	EXPECT_EQ(e.array->capacity, 3u);
	EXPECT_EQ(e.array->next, nullptr);
	EXPECT_EQ(e.array->previous, nullptr);
	// Nothing has been added yet, so these values must come from creation itself.
	for (uint32_t i = 0; i < 3; i++) {
		EXPECT_EQ(e.array->items[i].prefix, EVIDENCE_EMPTY);
		EXPECT_EQ(e.array->items[i].field, nullptr);
		EXPECT_EQ(e.array->items[i].value, nullptr);
		EXPECT_EQ(e.array->items[i].valueLength, 0u);
	}
}

TEST(Evidence, OverflowChainKeepsInsertionOrder) {
	// The last member lists the capacity of each array along the chain. Five pairs at capacity 2
	// need three arrays, holding 2, 2 and 1. An array of capacity 0 cannot pass on its own size,
	// so its overflow arrays get capacity 1.
	struct Case { uint32_t capacity; int pairs; std::vector<uint32_t> capacities; };
	const Case cases[] = {
		{ 2, 2, { 2 } },
		{ 2, 3, { 2, 2 } },
		{ 2, 5, { 2, 2, 2 } },
		{ 0, 1, { 0, 1 } },
		{ 0, 2, { 0, 1, 1 } },
	};
	const char *values[] = { "0", "1", "2", "3", "4" };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " pairs " << c.pairs);
		Evidence e(c.capacity);
		for (int i = 0; i < c.pairs; i++) {
			quorvexEvidenceKeyValuePair *pair = e.add(EVIDENCE_HEADER, "f", values[i]);
			ASSERT_NE(pair, nullptr);
			// Adding stores only the raw value; the parsed value and the header match are left for
			// later steps.
			EXPECT_EQ(pair->parsedValue, nullptr);
			EXPECT_EQ(pair->header, nullptr);
		}
		std::vector<uint32_t> capacities;
		const quorvexEvidenceKeyValuePairArray *previous = nullptr;
		// Walks the chain forwards and checks each back link against the array just left; the head
		// must have none.
		for (const quorvexEvidenceKeyValuePairArray *a = e.array; a != nullptr; a = a->next) {
			EXPECT_EQ(a->previous, previous);
			capacities.push_back(a->capacity);
			previous = a;
		}
		EXPECT_EQ(capacities, c.capacities);
		Recorder r;
		// The returned number is the count of callback calls, here one for each pair across all
		// the arrays.
		EXPECT_EQ(quorvexEvidenceIterate(e.array, EVIDENCE_ALL, &r, Recorder::record), (uint32_t)c.pairs);
		ASSERT_EQ(r.visits.size(), (size_t)c.pairs);
		for (int i = 0; i < c.pairs; i++) {
			EXPECT_EQ(r.visits[i].value, values[i]);
		}
	}
}

TEST(Evidence, AddPairFromLaterArrayFillsFirstFreeSlot) {
	// At capacity 1 the first two pairs fill the head and its overflow array, so the third pair
	// has no free slot and needs another array.
	Evidence e(1);
	e.add(EVIDENCE_HEADER, "a", "1");
	e.add(EVIDENCE_HEADER, "b", "2"); // overflow of capacity 1
	quorvexEvidenceKeyValuePairArray *overflow = e.array->next;
	ASSERT_NE(overflow, nullptr);
	// Adding through the overflow array appends after it, never before it.
	ASSERT_NE(quorvexEvidenceAddPair(overflow, EVIDENCE_QUERY, "c", 1, "3", 1), nullptr);
	ASSERT_NE(overflow->next, nullptr);
	EXPECT_EQ(overflow->next->previous, overflow);
	EXPECT_EQ(overflow->next->items[0].prefix, EVIDENCE_QUERY);
}

TEST(Evidence, AddPairWithoutMemoryKeepsChain) {
	Evidence e(1);
	ASSERT_NE(e.add(EVIDENCE_HEADER, "a", "1"), nullptr);
	// Zero makes the very next allocation fail. The head is already full, so the second pair needs
	// a new array and runs into that failure.
	quorvexMallocFailAfter(0);
	EXPECT_EQ(e.add(EVIDENCE_HEADER, "b", "2"), nullptr);
	// The setting is not tied to the Evidence object, so it must be switched off before the add
	// below can succeed.
	quorvexMallocFailAfter(-1);
	EXPECT_EQ(e.array->next, nullptr);
	EXPECT_EQ(e.array->count, 1u);
	ASSERT_NE(e.add(EVIDENCE_HEADER, "c", "3"), nullptr);
	Recorder r;
	// Two, not three: the failed add left nothing in the chain, and the next pair follows the
	// first directly.
	EXPECT_EQ(quorvexEvidenceIterate(e.array, EVIDENCE_ALL, &r, Recorder::record), 2u);
	EXPECT_EQ(r.visits[1].value, "3");
}

TEST(Evidence, IterateUnderMask) {
	Evidence e(4);
	e.add(EVIDENCE_HEADER, "h", "1");
	e.add(EVIDENCE_QUERY, "q", "2");
	e.add(EVIDENCE_SERVER, "s", "3");
	e.add(EVIDENCE_COOKIE, "c", "4");
	// Each field name is one letter, so joining them in visit order checks the selection and the
	// order in one string. The mask 2 matches none of the four pairs and leads to no calls.
	struct Case { uint32_t mask; size_t stopAfter; uint32_t calls; std::string fields; };
	const Case cases[] = {
		{ EVIDENCE_ALL, SIZE_MAX, 4, "hqsc" },
		{ EVIDENCE_QUERY | EVIDENCE_COOKIE, SIZE_MAX, 2, "qc" },
		{ EVIDENCE_QUERY, SIZE_MAX, 1, "q" },
		{ EVIDENCE_HEADER | EVIDENCE_SERVER, SIZE_MAX, 2, "hs" },
		{ 2, SIZE_MAX, 0, "" },
		{ EVIDENCE_ALL, 2, 2, "hq" },  // the call that returned false is counted
		{ EVIDENCE_ALL, 1, 1, "h" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mask " << c.mask << " stop " << c.stopAfter);
		Recorder r;
		r.stopAfter = c.stopAfter;
		EXPECT_EQ(quorvexEvidenceIterate(e.array, c.mask, &r, Recorder::record), c.calls);
		std::string fields;
		for (const Visit &v : r.visits) {
			fields += v.field;
		}
		EXPECT_EQ(fields, c.fields);
	}
}

TEST(Evidence, ParsedValueDefaultsOnlyWhenExamined) {
	Evidence e(2);
	quorvexEvidenceKeyValuePair *header = e.add(EVIDENCE_HEADER, "h", "raw");
	quorvexEvidenceKeyValuePair *query = e.add(EVIDENCE_QUERY, "q", "value");
	// Set before any iteration, so the iteration meets a parsed value that is already there and
	// must not reset it to the raw one.
	query->parsedValue = "replaced";
	query->parsedLength = 8;
	Recorder r;
	quorvexEvidenceIterate(e.array, EVIDENCE_QUERY, &r, Recorder::record);
	EXPECT_EQ(header->parsedValue, nullptr); // outside the mask: untouched
	ASSERT_EQ(r.visits.size(), 1u);
	EXPECT_EQ(r.visits[0].value, "replaced"); // a consumer's replacement is kept
	quorvexEvidenceIterate(e.array, EVIDENCE_HEADER, &r, Recorder::record);
	// This compares pointers: the default parsed value is the raw value itself, not a copy of it.
	EXPECT_EQ(header->parsedValue, header->value);
	EXPECT_EQ(header->parsedLength, 3u);
}

TEST(Evidence, FindHeaderPair) {
	TestHeader ua("User-Agent");
	TestHeader other("Accept");
	Evidence e(5);
	e.add(EVIDENCE_QUERY, "User-Agent", "query");
	// One character shorter than the header name, so comparing only the shorter length would match
	// it by mistake; the lengths must agree as well.
	e.add(EVIDENCE_HEADER, "user-agen", "short");
	e.add(EVIDENCE_HEADER, "user-agent", "first");
	e.add(EVIDENCE_HEADER, "User-Agent", "second");
	quorvexEvidenceKeyValuePair *matched = e.add(EVIDENCE_HEADER, "x", "matched");
	// The field "x" resembles no header name, so only the header pointer can lead to this pair.
	matched->header = &other.header;

	quorvexEvidenceKeyValuePair *pair = quorvexEvidenceFindHeaderPair(e.array, EVIDENCE_HEADER, &ua.header);
	ASSERT_NE(pair, nullptr);
	// The case differs from the header name, yet this pair wins over the later one with the exact
	// spelling: case is ignored and the earliest match counts.
	EXPECT_STREQ(pair->value, "first");
	// Finding a pair also fills in its parsed value, as iterating does.
	EXPECT_EQ(pair->parsedValue, pair->value);

	// With every prefix allowed, the query pair matches too, and it comes first because it was
	// added first.
	pair = quorvexEvidenceFindHeaderPair(e.array, EVIDENCE_ALL, &ua.header);
	ASSERT_NE(pair, nullptr);
	EXPECT_STREQ(pair->value, "query");

	// A pair already matched to a header is found by identity whatever its field.
	pair = quorvexEvidenceFindHeaderPair(e.array, EVIDENCE_HEADER, &other.header);
	ASSERT_NE(pair, nullptr);
	EXPECT_STREQ(pair->value, "matched");

	EXPECT_EQ(quorvexEvidenceFindHeaderPair(e.array, EVIDENCE_COOKIE, &ua.header), nullptr);
	// Here the header name is the longer one; a field that is only its beginning must not match.
	TestHeader upper("USER-AGENT-X");
	EXPECT_EQ(quorvexEvidenceFindHeaderPair(e.array, EVIDENCE_ALL, &upper.header), nullptr);
}

TEST(Evidence, StringCompareLength) {
	EXPECT_EQ(quorvexStringCompareLength("User-Agent", "USER-AGENT", 10), 0);
	EXPECT_LT(quorvexStringCompareLength("abc", "abd", 3), 0);
	EXPECT_GT(quorvexStringCompareLength("b", "A", 1), 0);
	// The texts differ at the third character, which a length of 2 never reaches.
	EXPECT_EQ(quorvexStringCompareLength("abc", "abd", 2), 0);
	// This byte lies outside ASCII and is negative where char is signed; equal bytes must still
	// compare as equal.
	EXPECT_EQ(quorvexStringCompareLength("\xe9", "\xe9", 1), 0);
}

// A pseudo-header of sec-ch-ua and sec-ch-ua-mobile, in a list with a plain header.
struct PseudoFixture {
	TestHeader ua { "sec-ch-ua" };
	TestHeader mobile { "sec-ch-ua-mobile" };
	// Byte 0x1F separates the segment names. The escape ends there because the following "s" is
	// not a hexadecimal digit.
	TestHeader pseudo { std::string("sec-ch-ua\x1fsec-ch-ua-mobile") };
	TestHeader agent { "User-Agent" };
	std::vector<quorvexHeader *> items;
	quorvexHeaderPtrs list {};
	PseudoFixture() {
		// The order given here is the order in which the segment values are joined.
		pseudo.setSegments({ &ua, &mobile });
		// These pointers refer to members of the fixture, so it must not be copied or moved. The
		// plain header comes first and is therefore reported first.
		items = { &agent.header, &pseudo.header };
		list.count = list.capacity = 2;
		list.items = items.data();
	}
};

TEST(Evidence, IterateForHeadersBuildsPseudoHeaderValues) {
	struct Case {
		const char *name;
		bool withUa;
		bool withMobile;
		size_t bufferLength; // 0: null buffer
		bool reported;
	};
	// The joined value is "a", the separator and "?0", four characters, so with the NUL it needs 5
	// bytes. Length 5 is the smallest that works and length 4 must report nothing rather than a
	// shortened value.
	const Case cases[] = {
		{ "both present", true, true, 64, true },
		{ "joined text and NUL fit exactly", true, true, 5, true },
		{ "no room for the NUL", true, true, 4, false },
		{ "tiny buffer", true, true, 1, false },
		{ "first segment missing", false, true, 64, false },
		{ "second segment missing", true, false, 64, false },
		{ "null buffer", true, true, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		PseudoFixture f;
		Evidence e(3);
		e.add(EVIDENCE_HEADER, "user-agent", "UA");
		// The mobile value is added before the other one, so the joined order can only come from
		// the segment list, not from the order of insertion.
		if (c.withMobile) e.add(EVIDENCE_HEADER, "Sec-CH-UA-Mobile", "?0");
		if (c.withUa) e.add(EVIDENCE_HEADER, "sec-ch-ua", "a");
		// Guard bytes after the buffer show that nothing is written past it.
		std::vector<char> storage(c.bufferLength + 8, '#');
		char *buffer = c.bufferLength == 0 ? nullptr : storage.data();
		Recorder r;
		// False means that no callback asked to stop; a pseudo-header that could not be built is
		// passed over and does not change the result.
		EXPECT_FALSE(quorvexEvidenceIterateForHeaders(
			e.array, EVIDENCE_HEADER, &f.list, buffer, c.bufferLength, &r, Recorder::record));
		ASSERT_EQ(r.visits.size(), c.reported ? 2u : 1u);
		EXPECT_EQ(r.visits[0].value, "UA");
		EXPECT_EQ(r.visits[0].header, nullptr);
		if (c.reported) {
			const Visit &v = r.visits[1];
			EXPECT_EQ(v.value, std::string("a\x1f?0"));
			EXPECT_EQ(v.field, "<null>");
			// The built value comes from no single evidence pair, so the temporary pair carries no
			// prefix and no field, only the header it was built for.
			EXPECT_EQ((int)v.prefix, 0);
			EXPECT_EQ(v.header, &f.pseudo.header);
			EXPECT_EQ(storage[4], '\0');
		}
		for (size_t i = c.bufferLength; i < storage.size(); i++) {
			EXPECT_EQ(storage[i], '#') << "byte " << i;
		}
	}
}

TEST(Evidence, IterateForHeadersStopsAndReportsJoinedNamePair) {
	PseudoFixture f;
	Evidence e(4);
	e.add(EVIDENCE_HEADER, "sec-ch-ua", "a");
	e.add(EVIDENCE_HEADER, "sec-ch-ua-mobile", "?1");
	e.add(EVIDENCE_HEADER, "sec-ch-ua\x1fsec-ch-ua-mobile", "joined");
	// Added last but reported first, because the header list sets the order of the visits, not the
	// evidence.
	e.add(EVIDENCE_QUERY, "User-Agent", "UA");
	char buffer[32];

	// A pair named by the joined name is reported, then the built value too.
	Recorder all;
	EXPECT_FALSE(quorvexEvidenceIterateForHeaders(
		e.array, EVIDENCE_ALL, &f.list, buffer, sizeof(buffer), &all, Recorder::record));
	ASSERT_EQ(all.visits.size(), 3u);
	EXPECT_EQ(all.visits[0].value, "UA");
	EXPECT_EQ(all.visits[1].value, "joined");
	EXPECT_EQ(all.visits[2].value, std::string("a\x1f?1"));

	// Query pairs are outside a header mask.
	Recorder headers;
	quorvexEvidenceIterateForHeaders(
		e.array, EVIDENCE_HEADER, &f.list, buffer, sizeof(buffer), &headers, Recorder::record);
	EXPECT_EQ(headers.visits.size(), 2u);

	// Three visits are possible, so the last round stops on the built value. Even with nothing
	// left to visit, a callback that returned false must make the result true.
	for (size_t stop = 1; stop <= 3; stop++) {
		Recorder r;
		r.stopAfter = stop;
		EXPECT_TRUE(quorvexEvidenceIterateForHeaders(
			e.array, EVIDENCE_ALL, &f.list, buffer, sizeof(buffer), &r, Recorder::record));
		EXPECT_EQ(r.visits.size(), stop);
	}
}

} // namespace
