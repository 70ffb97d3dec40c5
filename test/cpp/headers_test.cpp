// The unique headers: creation from the data set's names (duplicates, pseudo-headers
// and their segments, compaction), the lookups, the per-component header lists and
// the failure reports of every allocation.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "allocation.h"
#include "fixture.h"
#include "headers.h"
#include "stringRecord.h"

namespace {

// The byte that divides a pseudo-header's name into its segments.
const char SEP = '\x1f';

// Puts the separator between parts only: "a" and "b" give three characters. Cases with leading,
// trailing or doubled separators therefore spell out their literals.
std::string joined(std::vector<std::string> parts) {
	std::string s;
	for (size_t i = 0; i < parts.size(); i++) {
		if (i > 0) s += SEP;
		s += parts[i];
	}
	return s;
}

// Names supplied through the header-name callback from string records in memory,
// handed out through a collection whose release counts the items given back.
struct NameSource {
	// One string record per name: a two-byte size, the characters, then a NUL that the size
	// counts. "Accept" is stored as size 7 in 9 bytes.
	std::vector<std::vector<uint8_t>> records;
	std::vector<int64_t> ids;
	quorvexCollection collection {};
	int filled = 0;
	int released = 0;

	// The collection keeps a pointer to this object, and items point into records, so a source
	// must stay where it was built while headers are being created from it.
	NameSource(std::vector<std::pair<std::string, int64_t>> names) {
		for (auto &n : names) {
			std::vector<uint8_t> r(2 + n.first.size() + 1, 0);
			int16_t size = (int16_t)(n.first.size() + 1);
			memcpy(r.data(), &size, 2);
			memcpy(r.data() + 2, n.first.data(), n.first.size());
			records.push_back(r);
			ids.push_back(n.second);
		}
		collection.release = release;
		collection.state = this;
	}
	// Finds the source through the item's collection, so the count is raised before the item is
	// reset.
	static void release(quorvexCollectionItem *item) {
		((NameSource *)item->collection->state)->released++;
		quorvexCollectionItemInit(item);
	}
	// Returns the name's unique id, or -1 once the index is past the last name. Only names really
	// handed out raise filled, which lets a test compare it with released to find items not given
	// back. Nothing depends on earlier calls, so one source can serve several creations.
	static int64_t get(void *state, uint32_t index, quorvexCollectionItem *item) {
		NameSource *s = (NameSource *)state;
		if (index >= s->records.size()) return -1;
		item->data.ptr = s->records[index].data();
		item->collection = &s->collection;
		s->filled++;
		return s->ids[index];
	}
};

// Creates the headers and keeps the exception beside them for inspection, then frees them at the
// end of the scope, also when an ASSERT leaves the test early.
struct Created {
	quorvexHeaders *headers = nullptr;
	quorvexException exceptionValue = { nullptr, nullptr, -1, STATUS_NOT_SET };
	// With upper set, lookups also accept names carrying an "HTTP_" prefix, as the GetIndex test
	// shows.
	Created(NameSource &source, bool upper = false) {
		headers = quorvexHeadersCreate(upper, &source, NameSource::get, &exceptionValue);
	}
	~Created() { quorvexHeadersFree(headers); }
};

// Keeps the order of the pointers, so comparing the result checks order as well as content.
std::vector<std::string> names(const quorvexHeaderPtrs *ptrs) {
	std::vector<std::string> out;
	for (uint32_t i = 0; i < ptrs->count; i++) out.push_back(ptrs->items[i]->name);
	return out;
}

// The invariants of a finished array.
void checkInvariants(const quorvexHeaders *headers) {
	// Equal capacity and count show that no spare room is left after creation. A failed ASSERT
	// leaves only this helper, and the calling test carries on.
	ASSERT_EQ(headers->capacity, headers->count);
	const quorvexHeader *first = headers->items;
	// One past the last header. Links are tested against this range because a pointer kept from an
	// array that was since replaced would fall outside it.
	const quorvexHeader *end = headers->items + headers->count;
	for (uint32_t i = 0; i < headers->count; i++) {
		const quorvexHeader *h = &headers->items[i];
		EXPECT_EQ(h->index, i);
		EXPECT_EQ(strlen(h->name), h->nameLength);
		EXPECT_LE(h->pseudoHeaders->count, h->pseudoHeaders->capacity);
		EXPECT_LE(h->segmentHeaders->count, h->segmentHeaders->capacity);
		// Compares each pair once and without regard to case, so "Accept" and "ACCEPT" cannot both
		// be present.
		for (uint32_t j = i + 1; j < headers->count; j++) {
			EXPECT_STRCASENE(h->name, headers->items[j].name);
		}
		for (uint32_t s = 0; s < h->segmentHeaders->count; s++) {
			const quorvexHeader *segment = h->segmentHeaders->items[s];
			ASSERT_TRUE(segment >= first && segment < end);
			// Links must run both ways: if "a\x1fb" lists "a" as a segment, then "a" has to list
			// "a\x1fb" among its pseudo-headers.
			bool linked = false;
			for (uint32_t p = 0; p < segment->pseudoHeaders->count; p++) {
				linked |= segment->pseudoHeaders->items[p] == h;
			}
			EXPECT_TRUE(linked) << h->name << " is not a pseudo-header of " << segment->name;
		}
		// Only the range is tested here; the pairing of the two lists is tested from the
		// pseudo-header's side above.
		for (uint32_t p = 0; p < h->pseudoHeaders->count; p++) {
			const quorvexHeader *pseudo = h->pseudoHeaders->items[p];
			ASSERT_TRUE(pseudo >= first && pseudo < end);
		}
	}
}

// A header that exists only as a segment is expected with uniqueId 0 and isDataSet false. Both
// lists are compared in order.
struct ExpectedHeader {
	std::string name;
	int32_t uniqueId;
	bool isDataSet;
	std::vector<std::string> segments;
	std::vector<std::string> pseudoHeaders;
};

// The names are in callback order and the expected headers in array order.
struct CreateCase {
	const char *title;
	std::vector<std::pair<std::string, int64_t>> names;
	std::vector<ExpectedHeader> expected;
};

TEST(Headers, CreateFromNames) {
	const std::string pseudo = joined({ "sec-ch-ua", "sec-ch-ua-mobile" });
	// Headers named by the data set come first, in callback order; those known only as segments
	// follow in order of first use. A segment that matches a named header shares it and shows its
	// spelling, hence "SEC-CH-UA" in the list of a pseudo-header written in lower case. Empty
	// segments are dropped, and a name with nothing else is ignored. Literals such as "a\x1f" "b"
	// are split because a, b and c are hex digits and would otherwise be read as part of the
	// escape.
	const CreateCase cases[] = {
		{ "plain names", { { "User-Agent", 10 }, { "Accept", 20 } },
			{ { "User-Agent", 10, true, {}, {} }, { "Accept", 20, true, {}, {} } } },
		{ "case duplicates keep the first", { { "User-Agent", 10 }, { "user-agent", 30 }, { "USER-AGENT", 40 } },
			{ { "User-Agent", 10, true, {}, {} } } },
		{ "pseudo-header only", { { pseudo, 5 } },
			{ { pseudo, 5, true, { "sec-ch-ua", "sec-ch-ua-mobile" }, {} },
			  { "sec-ch-ua", 0, false, {}, { pseudo } },
			  { "sec-ch-ua-mobile", 0, false, {}, { pseudo } } } },
		{ "segment also named before", { { "sec-ch-ua", 7 }, { pseudo, 5 } },
			{ { "sec-ch-ua", 7, true, {}, { pseudo } },
			  { pseudo, 5, true, { "sec-ch-ua", "sec-ch-ua-mobile" }, {} },
			  { "sec-ch-ua-mobile", 0, false, {}, { pseudo } } } },
		{ "segment also named after, in another case", { { pseudo, 5 }, { "SEC-CH-UA", 7 } },
			{ { pseudo, 5, true, { "SEC-CH-UA", "sec-ch-ua-mobile" }, {} },
			  { "SEC-CH-UA", 7, true, {}, { pseudo } },
			  { "sec-ch-ua-mobile", 0, false, {}, { pseudo } } } },
		{ "leading, trailing and doubled separators",
			{ { std::string("\x1f" "a\x1f\x1f" "b\x1f"), 1 } },
			{ { std::string("\x1f" "a\x1f\x1f" "b\x1f"), 1, true, { "a", "b" }, {} },
			  { "a", 0, false, {}, { std::string("\x1f" "a\x1f\x1f" "b\x1f") } },
			  { "b", 0, false, {}, { std::string("\x1f" "a\x1f\x1f" "b\x1f") } } } },
		{ "one segment with a trailing separator", { { "a\x1f", 1 }, { "a", 2 } },
			{ { "a\x1f", 1, true, { "a" }, {} }, { "a", 2, true, {}, { "a\x1f" } } } },
		{ "segment shared by two pseudo-headers", { { "a\x1f" "b", 1 }, { "b\x1f" "c", 2 } },
			{ { "a\x1f" "b", 1, true, { "a", "b" }, {} },
			  { "b\x1f" "c", 2, true, { "b", "c" }, {} },
			  { "a", 0, false, {}, { "a\x1f" "b" } },
			  { "b", 0, false, {}, { "a\x1f" "b", "b\x1f" "c" } },
			  { "c", 0, false, {}, { "b\x1f" "c" } } } },
		{ "separators only and empty names are ignored",
			{ { "\x1f\x1f", 1 }, { "", 2 }, { "Accept", 3 }, { "\x1f", 4 } },
			{ { "Accept", 3, true, {}, {} } } },
		{ "no names", {}, {} },
	};
	for (const CreateCase &c : cases) {
		SCOPED_TRACE(c.title);
		NameSource source(c.names);
		Created created(source);
		ASSERT_NE(created.headers, nullptr);
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(&created.exceptionValue));
		// Holds for duplicates and ignored names too: every item filled has to be released,
		// whether or not it became a header.
		EXPECT_EQ(source.released, source.filled);
		checkInvariants(created.headers);
		ASSERT_EQ(created.headers->count, c.expected.size());
		for (size_t i = 0; i < c.expected.size(); i++) {
			const quorvexHeader *h = &created.headers->items[i];
			const ExpectedHeader &e = c.expected[i];
			SCOPED_TRACE(testing::Message() << "header " << i);
			// Building the string from nameLength tests the stored length together with the text.
			EXPECT_EQ(std::string(h->name, h->nameLength), e.name);
			EXPECT_EQ(h->uniqueId, e.uniqueId);
			EXPECT_EQ(h->isDataSet, e.isDataSet);
			EXPECT_EQ(names(h->segmentHeaders), e.segments);
			EXPECT_EQ(names(h->pseudoHeaders), e.pseudoHeaders);
		}
	}
}

TEST(Headers, NamesWithoutTerminatorStopAtRecordSize) {
	// The record has 9 bytes: the size 7, six letters, and the NUL at offset 2 + 6 = 8.
	NameSource source({ { "Accept", 1 } });
	// Overwrite the terminating NUL: the name is cut at the record's size.
	source.records[0][2 + 6] = 'X';
	Created created(source);
	ASSERT_NE(created.headers, nullptr);
	ASSERT_EQ(created.headers->count, 1u);
	// Seven rather than six shows that the size set the end. The text comparison then needs the
	// header's own name to be terminated, as the record no longer is.
	EXPECT_EQ(created.headers->items[0].nameLength, 7u);
	EXPECT_STREQ(created.headers->items[0].name, "AcceptX");
}

TEST(Headers, GetIndex) {
	// The array becomes User-Agent 0, A 1, HTTP_A 2, the pseudo-header 3, and its segments x 4 and
	// y 5.
	NameSource source({ { "User-Agent", 1 }, { "A", 2 }, { "HTTP_A", 3 }, { joined({ "x", "y" }), 4 } });
	Created upper(source, true);
	Created plain(source, false);
	ASSERT_NE(upper.headers, nullptr);
	ASSERT_NE(plain.headers, nullptr);
	struct Case { const char *name; int withPrefix; int without; };
	// The prefix is taken off once, so "HTTP_HTTP_A" finds HTTP_A at 2. "HTTP_A" itself stays
	// whole and gives 2, not the 1 of "A". Case is ignored but an underscore does not match a
	// hyphen, so "HTTP_USER_AGENT" finds nothing.
	const Case cases[] = {
		{ "User-Agent", 0, 0 },
		{ "user-agent", 0, 0 },
		{ "HTTP_User-Agent", 0, -1 },
		{ "http_user-agent", 0, -1 },
		{ "HTTP_USER_AGENT", -1, -1 },
		{ "HTTP_A", 2, 2 },   // six characters keep the prefix
		{ "HTTP_HTTP_A", 2, -1 },
		{ "User-Agen", -1, -1 },
		{ "x", 4, 4 },
		{ "x\x1fy", 3, 3 },
		{ "", -1, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(quorvexHeaderGetIndex(upper.headers, c.name, strlen(c.name)), c.withPrefix);
		EXPECT_EQ(quorvexHeaderGetIndex(plain.headers, c.name, strlen(c.name)), c.without);
	}
	// The length, not the NUL, ends the name.
	EXPECT_EQ(quorvexHeaderGetIndex(plain.headers, "User-Agent-Extra", 10), 0);
}

TEST(Headers, GetHeaderFromUniqueId) {
	NameSource source({ { joined({ "a", "b" }), 0 }, { "c", 9 }, { "d", 9 } });
	Created created(source);
	ASSERT_NE(created.headers, nullptr);
	// Id 0 is shared by the data set's own name at offset 0 and the segment-only
	// headers; the data set's own comes first.
	EXPECT_EQ(quorvexHeadersGetHeaderFromUniqueId(created.headers, 0), &created.headers->items[0]);
	// Both "c" and "d" have id 9; the one earlier in the array is returned.
	EXPECT_EQ(quorvexHeadersGetHeaderFromUniqueId(created.headers, 9), &created.headers->items[1]);
	EXPECT_EQ(quorvexHeadersGetHeaderFromUniqueId(created.headers, 5), nullptr);
}

TEST(Headers, ComponentGetHeaders) {
	NameSource source({ { "User-Agent", 100 }, { "Accept", 200 } });
	Created created(source);
	ASSERT_NE(created.headers, nullptr);
	// A component record with pairs keyed 200, 300 (no such header) and 100.
	uint8_t record[11 + 3 * 8] = { 0 };
	// Sets the pair count. The pairs start at offset 11 and take 8 bytes each, so 11 + 3 * 8 = 35
	// bytes hold the whole record.
	record[9] = 3;
	int32_t keys[] = { 200, 300, 100 };
	// The keys land at offsets 11, 19 and 27; the other four bytes of each pair stay zero.
	for (int i = 0; i < 3; i++) memcpy(record + 11 + 8 * i, &keys[i], 4);
	QUORVEX_EXCEPTION_CREATE;
	quorvexHeaderPtrs *list = quorvexComponentGetHeaders(
		(const quorvexComponent *)record, created.headers, exception);
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->count, 3u);
	EXPECT_EQ(list->capacity, 3u);
	EXPECT_EQ(list->items[0], &created.headers->items[1]);
	// An unmatched key keeps its place as null, so a position in the list is still the position of
	// the pair.
	EXPECT_EQ(list->items[1], nullptr);
	EXPECT_EQ(list->items[2], &created.headers->items[0]);
	// Frees the list alone; the headers it points to belong to created.
	free(list);

	// A component without pairs gives a list with count 0 and null items, not a null list, which
	// is the result on failure.
	uint8_t empty[11] = { 0 };
	list = quorvexComponentGetHeaders((const quorvexComponent *)empty, created.headers, exception);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list->count, 0u);
	EXPECT_EQ(list->items, nullptr);
	free(list);

	// Zero lets no allocation succeed, so the first one in the call fails; -1 switches the
	// failures off again.
	quorvexMallocFailAfter(0);
	list = quorvexComponentGetHeaders((const quorvexComponent *)record, created.headers, exception);
	quorvexMallocFailAfter(-1);
	EXPECT_EQ(list, nullptr);
	EXPECT_EQ(exception->status, STATUS_INSUFFICIENT_MEMORY);
	EXPECT_STREQ(exception->function, "quorvexComponentGetHeaders");
}

// Every allocation of creation fails in turn: each failure returns null with the
// function of the failing step and frees everything (the sanitizer build checks).
TEST(Headers, EveryAllocationFailureIsReported) {
	NameSource source({ { "User-Agent", 1 }, { joined({ "sec-ch-ua", "sec-ch-ua-mobile" }), 2 }, { "sec-ch-ua", 3 } });
	std::set<std::string> functions;
	bool succeeded = false;
	// Each pass lets one more allocation succeed: pass 0 fails the first, pass 1 the second, and
	// so on until creation gets through. The limit of 200 ends the loop if it never does.
	for (long successes = 0; successes < 200 && !succeeded; successes++) {
		SCOPED_TRACE(testing::Message() << "failing allocation " << successes);
		quorvexException exception = { nullptr, nullptr, -1, STATUS_NOT_SET };
		quorvexMallocFailAfter(successes);
		quorvexHeaders *headers = quorvexHeadersCreate(false, &source, NameSource::get, &exception);
		// Switched off before the checks and the clean-up, so the failure is confined to the
		// creation.
		quorvexMallocFailAfter(-1);
		if (headers != nullptr) {
			EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(&exception));
			// Two plain names, the pseudo-header and "sec-ch-ua-mobile" make four; the segment
			// "sec-ch-ua" shares the header of that name.
			EXPECT_EQ(headers->count, 4u);
			quorvexHeadersFree(headers);
			succeeded = true;
			continue;
		}
		ASSERT_EQ(exception.status, STATUS_INSUFFICIENT_MEMORY);
		EXPECT_STREQ(exception.file, "src/common-cxx/headers.cpp");
		functions.insert(exception.function);
	}
	EXPECT_TRUE(succeeded);
	// The source serves all passes, so these totals also cover names held at the moment an
	// allocation failed.
	EXPECT_EQ(source.released, source.filled);
	// These steps must each have failed at least once. The loop below also admits compactHeaders
	// and quorvexHeadersCreate, without requiring them.
	for (const char *name : { "setHeaderName", "setHeader", "copyHeader" }) {
		EXPECT_EQ(functions.count(name), 1u) << name;
	}
	for (const std::string &name : functions) {
		EXPECT_TRUE(name == "setHeaderName" || name == "setHeader" || name == "copyHeader" ||
			name == "compactHeaders" || name == "quorvexHeadersCreate") << name;
	}
}

// The header-name callback of a Hash data set over the headers fixture: the n-th
// key-value pair over all components in component and pair order, its key being
// both the unique id and the string offset of the name.
struct FixtureHeaders {
	fixture::Image image { "headers" };
	std::vector<uint32_t> componentOffsets;
	std::vector<int32_t> keys;

	FixtureHeaders() {
		const quorvexCollection *components = image[HASH_COLLECTION_COMPONENTS];
		// Records differ in length, so the offset of the next component is known only after the
		// size of the current one has been read.
		uint32_t offset = 0;
		for (uint32_t c = 0; c < image.header.components.count; c++) {
			quorvexCollectionItem item;
			quorvexCollectionItemInit(&item);
			quorvexCollectionKey key = { offset, &quorvexCollectionKeyTypeComponent };
			const quorvexComponent *component = (const quorvexComponent *)
				components->get(components, &key, &item, nullptr);
			// Stopping early leaves keys short, which FromDataFile notices through its check for
			// eight keys.
			if (component == nullptr) break;
			componentOffsets.push_back(offset);
			for (uint16_t i = 0; i < component->keyValuesCount; i++) {
				int32_t key = quorvexComponentGetKeyValuePair(component, i, nullptr)->key;
				keys.push_back(key);
			}
			// The size is read while the item is still held, because component was obtained
			// through it.
			offset += quorvexComponentSize(component);
			quorvexCollectionRelease(&item);
		}
	}
	// Returns -1 past the last key and also when the string cannot be read. Otherwise the item
	// stays filled for the caller to release.
	static int64_t get(void *state, uint32_t index, quorvexCollectionItem *item) {
		FixtureHeaders *f = (FixtureHeaders *)state;
		if (index >= f->keys.size()) return -1;
		if (quorvexStringGet(f->image[HASH_COLLECTION_STRINGS], (uint32_t)f->keys[index], item, nullptr) == nullptr) return -1;
		return f->keys[index];
	}
	std::vector<std::string> componentHeaders(uint32_t c, const quorvexHeaders *headers) {
		const quorvexCollection *components = image[HASH_COLLECTION_COMPONENTS];
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		quorvexCollectionKey key = { componentOffsets[c], &quorvexCollectionKeyTypeComponent };
		const quorvexComponent *component = (const quorvexComponent *)components->get(components, &key, &item, nullptr);
		QUORVEX_EXCEPTION_CREATE;
		quorvexHeaderPtrs *list = quorvexComponentGetHeaders(component, headers, exception);
		std::vector<std::string> out;
		for (uint32_t i = 0; list != nullptr && i < list->count; i++) {
			out.push_back(list->items[i] == nullptr ? "<none>" : list->items[i]->name);
		}
		free(list);
		quorvexCollectionRelease(&item);
		return out;
	}
};

TEST(Headers, FromDataFile) {
	FixtureHeaders f;
	ASSERT_EQ(f.image.status, STATUS_SUCCESS);
	// Components 0 and 1 supply four keys each and component 2 none.
	ASSERT_EQ(f.keys.size(), 8u);
	QUORVEX_EXCEPTION_CREATE;
	quorvexHeaders *headers = quorvexHeadersCreate(true, &f, FixtureHeaders::get, exception);
	ASSERT_NE(headers, nullptr);
	checkInvariants(headers);
	// No split literals are needed here, since the s after each escape is not a hex digit.
	const std::string messy = "\x1fsec-ch-ua\x1f\x1fsec-ch-ua-mobile\x1f";
	const std::string platform = joined({ "sec-ch-ua-platform", "sec-ch-ua-platform-version" });
	// Keys 1 and 4 are absent because their names repeat earlier ones in another case. The six
	// names left and two headers known only as segments make eight.
	const std::vector<ExpectedHeader> expected = {
		{ "User-Agent", f.keys[0], true, {}, {} },
		{ messy, f.keys[2], true, { "sec-ch-ua", "sec-ch-ua-mobile" }, {} },
		{ "sec-ch-ua", f.keys[3], true, {}, { messy } },
		{ platform, f.keys[5], true, { "sec-ch-ua-platform", "sec-ch-ua-platform-version" }, {} },
		{ "sec-ch-ua-platform-version", f.keys[6], true, {}, { platform } },
		{ "Accept", f.keys[7], true, {}, {} },
		{ "sec-ch-ua-mobile", 0, false, {}, { messy } },
		{ "sec-ch-ua-platform", 0, false, {}, { platform } },
	};
	ASSERT_EQ(headers->count, expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		SCOPED_TRACE(testing::Message() << "header " << i);
		const quorvexHeader *h = &headers->items[i];
		EXPECT_EQ(std::string(h->name), expected[i].name);
		EXPECT_EQ(h->uniqueId, expected[i].uniqueId);
		EXPECT_EQ(h->isDataSet, expected[i].isDataSet);
		EXPECT_EQ(names(h->segmentHeaders), expected[i].segments);
		EXPECT_EQ(names(h->pseudoHeaders), expected[i].pseudoHeaders);
	}
	EXPECT_EQ(quorvexHeaderGetIndex(headers, "HTTP_user-agent", 15), 0);
	// Index 6 is a header that exists only as a segment, so such headers can be looked up by name
	// too.
	EXPECT_EQ(quorvexHeaderGetIndex(headers, "SEC-CH-UA-MOBILE", 16), 6);

	// A key whose name was a case duplicate names no unique header.
	EXPECT_EQ(f.componentHeaders(0, headers),
		std::vector<std::string>({ "User-Agent", "<none>", messy, "sec-ch-ua" }));
	EXPECT_EQ(f.componentHeaders(1, headers),
		std::vector<std::string>({ "<none>", platform, "sec-ch-ua-platform-version", "Accept" }));
	EXPECT_EQ(f.componentHeaders(2, headers), std::vector<std::string>());
	quorvexHeadersFree(headers);
}

} // namespace
