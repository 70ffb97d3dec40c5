// Overridable properties, the override value array and the readers of override and
// profile-id evidence.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "allocation.h"
#include "overrides.h"

namespace {

// String records and an available-properties list built in memory, standing in for
// the names a data set would hold.
struct Available {
	// Owns the bytes that the name pointers in the list refer to, so it has to live as long as the
	// list is used.
	std::vector<std::vector<uint8_t>> records;
	// One allocation holds the list header with its items directly behind it; the list pointer is
	// a view into it.
	std::vector<uint8_t> block;
	quorvexPropertiesAvailable *list;

	// Builds all records before storing any pointer to them, then lays out the list. Indexes
	// follow the order of the names.
	explicit Available(std::vector<std::string> names) {
		for (const std::string &n : names) {
			// The buffer starts as zeros, so the text can be copied without its NUL. "Width" takes
			// 8 bytes: 2 for the size, 5 for the text, 1 for the NUL, with a stored size of 6.
			std::vector<uint8_t> r(2 + n.size() + 1, 0);
			int16_t size = (int16_t)(n.size() + 1);
			memcpy(r.data(), &size, 2);
			memcpy(r.data() + 2, n.c_str(), n.size());
			records.push_back(r);
		}
		block.resize(sizeof(quorvexPropertiesAvailable) + names.size() * sizeof(quorvexPropertyAvailable));
		list = (quorvexPropertiesAvailable *)block.data();
		list->count = list->capacity = (uint32_t)names.size();
		// Adding one to the header pointer gives the first byte after it, where the space reserved
		// for the items begins.
		list->items = (quorvexPropertyAvailable *)(list + 1);
		for (size_t i = 0; i < names.size(); i++) {
			quorvexPropertyAvailable *a = &list->items[i];
			memset(a, 0, sizeof(*a));
			a->propertyIndex = (uint32_t)i;
			a->name.data.ptr = records[i].data();
		}
	}
};

// Passes the positions listed in the state.
bool listed(void *state, uint32_t index) {
	const std::vector<uint32_t> *passing = (const std::vector<uint32_t> *)state;
	for (uint32_t p : *passing) {
		if (p == index) return true;
	}
	return false;
}

// Reads the text of an entry and checks on the way that the stored size equals the text length
// plus its NUL. "<null>" keeps an entry without a record apart from one holding the empty text.
std::string text(const quorvexOverrideValue &v) {
	if (v.string == nullptr) return "<null>";
	EXPECT_EQ((size_t)v.string->size, strlen(&v.string->value) + 1);
	return std::string(&v.string->value);
}

// Ties the array to a scope, so it is freed even when a fatal assertion leaves the test early.
struct Values {
	quorvexOverrideValueArray *array;
	explicit Values(uint32_t capacity) : array(quorvexOverrideValuesCreate(capacity)) {}
	~Values() { quorvexOverrideValuesFree(array); }
};

struct Evidence {
	quorvexEvidenceKeyValuePairArray *array;
	explicit Evidence(uint32_t capacity) : array(quorvexEvidenceCreate(capacity)) {}
	~Evidence() { quorvexEvidenceFree(array); }
	// The lengths given leave out the terminating NUL.
	void add(quorvexEvidencePrefix prefix, const char *field, const char *value) {
		quorvexEvidenceAddPair(array, prefix, field, strlen(field), value, strlen(value));
	}
};

TEST(Overrides, PropertiesCreateKeepsPassingPositions) {
	Available available({ "Height", "HeightJavaScript", "Width", "WidthJavaScript" });
	std::vector<uint32_t> passing = { 0, 2 };
	quorvexOverridePropertyArray *properties =
		quorvexOverridePropertiesCreate(available.list, &passing, listed);
	ASSERT_NE(properties, nullptr);
	EXPECT_EQ(properties->count, 2u);
	EXPECT_EQ(properties->capacity, 2u);
	EXPECT_TRUE(properties->prefix);
	EXPECT_EQ(properties->items[0].requiredPropertyIndex, 0);
	// An item records the position in the available list, not its own place: the second item holds
	// 2.
	EXPECT_EQ(properties->items[1].requiredPropertyIndex, 2);
	// The item points into the caller's list instead of a copy, so that list must outlive the
	// override properties.
	EXPECT_EQ(properties->items[1].available, &available.list->items[2]);
	quorvexOverridePropertiesFree(properties);

	// When no position passes the filter, the result is null rather than an empty array.
	std::vector<uint32_t> none;
	EXPECT_EQ(quorvexOverridePropertiesCreate(available.list, &none, listed), nullptr);
}

TEST(Overrides, ValuesCreateIsEmpty) {
	Values v(3);
	ASSERT_NE(v.array, nullptr);
	EXPECT_EQ(v.array->count, 0u);
	for (uint32_t i = 0; i < 3; i++) {
		// Unused entries also hold index 0, which is a valid property index; count is what tells
		// used entries from free ones.
		EXPECT_EQ(v.array->items[i].requiredPropertyIndex, 0);
		EXPECT_EQ(v.array->items[i].string, nullptr);
		EXPECT_EQ(v.array->items[i].allocated, 0u);
	}
	// Capacity 0 still gives an array object, but with no items, and every add finds it full.
	Values empty(0);
	ASSERT_NE(empty.array, nullptr);
	EXPECT_EQ(empty.array->items, nullptr);
	EXPECT_FALSE(quorvexOverrideValuesAdd(empty.array, 0, "x"));
}

TEST(Overrides, ValuesAddKeepsOneEntryPerPropertyAndReusesBuffers) {
	Values v(3);
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, 5, "1080"));
	// The bytes needed for "1080": 2 for the size, 4 for the text and 1 for the NUL.
	EXPECT_EQ(v.array->items[0].allocated, 7u);
	// Kept to show below that a shorter text is written into the same buffer.
	quorvexString *first = v.array->items[0].string;

	// A shorter text reuses the buffer; a longer one replaces it.
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, 5, "72"));
	EXPECT_EQ(v.array->items[0].string, first);
	EXPECT_EQ(v.array->items[0].allocated, 7u);
	EXPECT_EQ(text(v.array->items[0]), "72");
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, 5, "123456789"));
	// The 9 characters need 12 bytes, more than the 7 at hand, so the buffer is replaced while the
	// entry stays the same.
	EXPECT_EQ(v.array->items[0].allocated, 12u);
	EXPECT_EQ(text(v.array->items[0]), "123456789");
	EXPECT_EQ(v.array->count, 1u);

	// The empty text is a record of size 1 in 3 bytes.
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, 2, ""));
	EXPECT_EQ(v.array->items[1].string->size, 1);
	EXPECT_EQ(text(v.array->items[1]), "");

	// A negative index changes nothing; the last free entry reports no room.
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, -1, "x"));
	EXPECT_EQ(v.array->count, 2u);
	// The result tells whether room is left afterwards, not whether the text was stored: this add
	// fills the third and last entry, raises the count to 3 and still returns false.
	EXPECT_FALSE(quorvexOverrideValuesAdd(v.array, 7, "z"));
	EXPECT_EQ(v.array->count, 3u);
	// Once full, even an existing entry is not updated.
	EXPECT_FALSE(quorvexOverrideValuesAdd(v.array, 5, "new"));
	EXPECT_EQ(text(v.array->items[0]), "123456789");
	// The full check comes first, so a negative index that returned true earlier now returns
	// false.
	EXPECT_FALSE(quorvexOverrideValuesAdd(v.array, -1, "x"));
}

TEST(Overrides, ValuesAddWithoutMemoryLeavesEntryWithoutText) {
	// Capacity 2 leaves a free entry throughout, so the false result below comes from the failed
	// allocation and not from a full array.
	Values v(2);
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, 1, "a"));
	// Makes the next allocation fail. The new text needs 16 bytes and the entry has 4, so an
	// allocation is unavoidable. Passing -1 afterwards turns the failures off again, which the
	// later add depends on.
	quorvexMallocFailAfter(0);
	EXPECT_FALSE(quorvexOverrideValuesAdd(v.array, 1, "a longer text"));
	quorvexMallocFailAfter(-1);
	// The entry still counts although its old text is gone, and its allocated size of 0 forces a
	// new buffer next time.
	EXPECT_EQ(v.array->count, 1u);
	EXPECT_EQ(v.array->items[0].string, nullptr);
	EXPECT_EQ(v.array->items[0].allocated, 0u);
	// The entry takes a text again once memory is there.
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, 1, "b"));
	EXPECT_EQ(text(v.array->items[0]), "b");
}

TEST(Overrides, ValuesAddCutsTextsTooLongForARecord) {
	Values v(2);
	std::string longText(40000, 'x');
	EXPECT_TRUE(quorvexOverrideValuesAdd(v.array, 0, longText.c_str()));
	// The 16-bit size can be at most 32767 and includes the NUL, so 32766 of the 40000 characters
	// remain.
	EXPECT_EQ(v.array->items[0].string->size, INT16_MAX);
	EXPECT_EQ(text(v.array->items[0]).size(), (size_t)INT16_MAX - 1);
}

TEST(Overrides, ExtractFromEvidence) {
	Available available({ "Height", "HeightJavaScript", "W", "QVX_W", "Width", "WidthJavaScript" });
	// Leaves out positions 1 and 5, the two JavaScript names, so these are available but cannot be
	// overridden.
	std::vector<uint32_t> passing = { 0, 2, 3, 4 };
	quorvexOverridePropertyArray *properties =
		quorvexOverridePropertiesCreate(available.list, &passing, listed);
	ASSERT_NE(properties, nullptr);

	struct Pair { quorvexEvidencePrefix prefix; const char *field; const char *value; };
	struct Case {
		const char *name;
		std::vector<Pair> pairs;
		uint32_t capacity;
		// The number of query and cookie pairs looked at, whether or not they matched a property.
		uint32_t examined;
		std::vector<std::pair<int32_t, std::string>> expected;
	};
	// The prefix is dropped only from names longer than five characters: "QVX_Width" finds "Width"
	// at index 4, but "QVX_W" stays whole and finds index 3, not "W" at 2. A later pair for the
	// same property replaces the text in its entry, giving one result from two examined pairs.
	// With capacity 1 the first pair fills the array and the second is never examined.
	const Case cases[] = {
		{ "prefixed cookie", { { EVIDENCE_COOKIE, "QVX_Width", "1080" } }, 4, 1, { { 4, "1080" } } },
		{ "lower-case prefix and name", { { EVIDENCE_COOKIE, "qvx_width", "1" } }, 4, 1, { { 4, "1" } } },
		{ "no prefix", { { EVIDENCE_QUERY, "Width", "2" } }, 4, 1, { { 4, "2" } } },
		{ "five characters keep the prefix", { { EVIDENCE_QUERY, "QVX_W", "3" } }, 4, 1, { { 3, "3" } } },
		{ "header and server pairs are not read",
			{ { EVIDENCE_HEADER, "QVX_Width", "1" }, { EVIDENCE_SERVER, "Width", "1" } }, 4, 0, {} },
		{ "unknown and not overridable names are counted only",
			{ { EVIDENCE_QUERY, "QVX_Depth", "1" }, { EVIDENCE_QUERY, "QVX_HeightJavaScript", "x" },
			  { EVIDENCE_QUERY, "QVX_Height", "9" } }, 4, 3, { { 0, "9" } } },
		{ "later pair wins",
			{ { EVIDENCE_QUERY, "QVX_Width", "10" }, { EVIDENCE_COOKIE, "Width", "20" } }, 4, 2, { { 4, "20" } } },
		{ "stops once full",
			{ { EVIDENCE_QUERY, "QVX_Width", "10" }, { EVIDENCE_QUERY, "QVX_Height", "20" } }, 1, 1, { { 4, "10" } } },
		{ "prefix without a name", { { EVIDENCE_COOKIE, "QVX_", "1" } }, 4, 1, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Evidence e((uint32_t)c.pairs.size());
		for (const Pair &p : c.pairs) e.add(p.prefix, p.field, p.value);
		Values v(c.capacity);
		EXPECT_EQ(quorvexOverridesExtractFromEvidence(properties, v.array, e.array), c.examined);
		std::vector<std::pair<int32_t, std::string>> got;
		// Entries are gathered in array order, so the comparison also checks the order in which
		// they were stored.
		for (uint32_t i = 0; i < v.array->count; i++) {
			got.push_back({ v.array->items[i].requiredPropertyIndex, text(v.array->items[i]) });
		}
		EXPECT_EQ(got, c.expected);
	}

	// A consumer's replacement of the parsed value is what is stored.
	Evidence e(1);
	e.add(EVIDENCE_COOKIE, "QVX_Width", "raw");
	e.array->items[0].parsedValue = "parsedXX";
	// Shorter than the replacement text on purpose: of the 8 characters, the first 6 are stored,
	// so the length decides and not the NUL.
	e.array->items[0].parsedLength = 6;
	Values v(2);
	EXPECT_EQ(quorvexOverridesExtractFromEvidence(properties, v.array, e.array), 1u);
	EXPECT_EQ(text(v.array->items[0]), "parsed");

	// Missing properties or a missing target array count as nothing examined.
	EXPECT_EQ(quorvexOverridesExtractFromEvidence(nullptr, v.array, e.array), 0u);
	EXPECT_EQ(quorvexOverridesExtractFromEvidence(properties, nullptr, e.array), 0u);
	quorvexOverridePropertiesFree(properties);
}

// Receives each id as it is found and appends it, so the tests can compare order and repeats as
// well.
void collect(void *state, uint32_t id) {
	((std::vector<uint32_t> *)state)->push_back(id);
}

TEST(Overrides, ProfileIds) {
	struct Case { const char *field; const char *value; std::vector<uint32_t> ids; };
	// Each run of digits is an id and every other byte separates, including a minus sign, so "-7"
	// gives 7. The field matches in any letter case with at most one prefix. The literal "\xe9"
	// "8" is split because the 8 would otherwise be read as part of the hex escape.
	const Case cases[] = {
		{ "QVX_ProfileIds", "12345|67890", { 12345, 67890 } },
		{ "ProfileIds", "12345,67890", { 12345, 67890 } },
		{ "profileids", "12345 67890", { 12345, 67890 } },
		{ "QVX_PROFILEIDS", "|1||2|", { 1, 2 } },
		{ "qvx_profileIds", "0|-7|x9\xe9" "8", { 0, 7, 9, 8 } },
		{ "QVX_ProfileIds", "", {} },
		{ "QVX_ProfileIds", "none", {} },
		{ "QVX_ProfileIdsX", "1", {} },
		{ "ProfileId", "1", {} },
		{ "QVX_QVX_ProfileIds", "1", {} },
		// More digits than 32 bits hold: atol's value, kept to its low 32 bits.
		{ "ProfileIds", "4294967296|4294967297", { 0, 1 } },
		{ "ProfileIds", "9223372036854775807", { 0xFFFFFFFFu } },
		// Past the range of a long atol gives LONG_MAX.
		{ "ProfileIds", "99999999999999999999999|5", { (uint32_t)LONG_MAX, 5 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.field << " = " << c.value);
		quorvexEvidenceKeyValuePair pair {};
		pair.prefix = EVIDENCE_COOKIE;
		pair.field = c.field;
		pair.fieldLength = strlen(c.field);
		pair.value = pair.parsedValue = c.value;
		pair.valueLength = pair.parsedLength = strlen(c.value);
		std::vector<uint32_t> ids;
		// True is expected in every case, even for a field name that does not match, so the return
		// value does not tell whether ids were found.
		EXPECT_TRUE(quorvexOverrideProfileIds(&pair, &ids, collect));
		EXPECT_EQ(ids, c.ids);
		// Cases without ids are left out because a field that does not match can still have digits
		// in its value, and the reference below looks at the value alone.
		if (c.ids.size() > 0) {
			// The same pieces as the C library's atol gives.
			std::vector<uint32_t> reference;
			std::string s(c.value);
			for (size_t i = 0; i < s.size();) {
				if (s[i] < '0' || s[i] > '9') { i++; continue; }
				// Starts at a digit and stops by itself at the first other character; the loop
				// after it then moves past the same digits.
				long n = atol(s.c_str() + i);
				if (n >= 0) reference.push_back((uint32_t)n);
				while (i < s.size() && s[i] >= '0' && s[i] <= '9') i++;
			}
			EXPECT_EQ(ids, reference);
		}
	}
}

TEST(Overrides, ProfileIdsReadOnlyTheParsedLength) {
	// The value is not NUL-terminated within its length: nothing past it is read.
	const char value[] = { '1', '2', '3', '4' };
	quorvexEvidenceKeyValuePair pair {};
	pair.field = "ProfileIds";
	// The ten characters of "ProfileIds", without the NUL.
	pair.fieldLength = 10;
	pair.value = pair.parsedValue = value;
	// Half of the four digits, so reading too far would show as 123 or 1234 instead of 12.
	pair.valueLength = pair.parsedLength = 2;
	std::vector<uint32_t> ids;
	quorvexOverrideProfileIds(&pair, &ids, collect);
	EXPECT_EQ(ids, std::vector<uint32_t>({ 12 }));
}

} // namespace
