// The JSON writer: documents of single-value and list properties, escapes, typed
// values, the empty value list and the failures of a missing property or list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "json.h"
#include "stringsCollection.h"

namespace {

// Builds a property with just the fields these tests need. The value range stays at -1 because the
// values are handed to the writer as a list, not looked up through the property.
quorvexProperty property(uint32_t nameOffset, bool isList) {
	quorvexProperty p;
	memset(&p, 0, sizeof(p));
	p.nameOffset = (int32_t)nameOffset;
	p.isList = isList ? 1 : 0;
	p.firstValueIndex = -1;
	p.lastValueIndex = -1;
	return p;
}

// The offsets are those the strings builder returned, and an empty vector stands for a property
// without values.
struct Member {
	quorvexProperty property;
	std::vector<uint32_t> valueOffsets;
};

// Writes a document of the members into a buffer of the given size, with the
// value items fetched from the strings collection as results hold them.
class Writer {
public:
	// The collection is made from the builder here, so the tests add their strings first and build
	// another Writer for strings added later.
	Writer(const strings::Builder &b) : strings(b) {}

	// Drives the writer in the order it needs: document start, then start, values and end for each
	// member with separators between them, then document end. `size` must be at least 1 for the
	// terminator. The builder and exception stay readable until the next call.
	std::string write(
		const std::vector<Member> &members,
		size_t size = 1024,
		quorvexPropertyValueType type = VALUE_TYPE_STRING) {
		// Filled with a visible character, so that output without a terminator or with a gap does
		// not look right by chance.
		buffer.assign(size, 'X');
		QUORVEX_EXCEPTION_CLEAR(&exception);
		json.builder.ptr = buffer.data();
		json.builder.length = buffer.size();
		// Comes after the pointer and length are set, and starts the count of added characters
		// afresh for each document.
		quorvexStringBuilderInit(&json.builder);
		json.strings = strings.collection;
		json.exception = &exception;
		json.storedValueType = type;
		quorvexJsonDocumentStart(&json);
		bool first = true;
		for (const Member &m : members) {
			quorvexList values;
			// Asks for one item more than needed, so that a member without values does not request
			// a list of none.
			quorvexListInit(&values, (uint32_t)m.valueOffsets.size() + 1);
			for (uint32_t offset : m.valueOffsets) {
				quorvexCollectionItem item;
				quorvexCollectionItemInit(&item);
				if (quorvexStringGet(strings.collection, offset, &item, &exception) != nullptr) {
					// The list holds the item from here on, and quorvexListFree releases it after
					// the member is written.
					quorvexListAdd(&values, &item);
				}
			}
			if (!first) quorvexJsonPropertySeparator(&json);
			first = false;
			// Both pointers are good for this round only: `values` is local and freed at its end.
			json.property = &m.property;
			json.values = &values;
			quorvexJsonPropertyStart(&json);
			quorvexJsonPropertyValues(&json);
			quorvexJsonPropertyEnd(&json);
			quorvexListFree(&values);
		}
		quorvexJsonDocumentEnd(&json);
		quorvexStringBuilderComplete(&json.builder);
		return std::string(buffer.data());
	}

	strings::Collection strings;
	std::vector<char> buffer;
	quorvexJson json;
	quorvexException exception;
};

TEST(Json, Documents) {
	strings::Builder b;
	uint32_t isMobile = b.text("IsMobile");
	uint32_t languages = b.text("Languages");
	uint32_t name = b.text("Name");
	uint32_t yes = b.text("True");
	uint32_t en = b.text("en");
	uint32_t fr = b.text("fr");
	uint32_t quoted = b.text("say \"hi\"");
	uint32_t slash = b.text("a\\b");
	uint32_t controls = b.text("\b\t\n\f\r");
	uint32_t others = b.text("\x01x\x1f\x7f");
	uint32_t empty = b.text("");
	Writer w(b);
	const struct { std::vector<Member> members; const char *text; } cases[] = {
		{ {}, "{}" },
		{ { { property(isMobile, false), { yes } } }, R"({"IsMobile":"True"})" },
		{ { { property(isMobile, false), { yes } }, { property(languages, true), { en, fr } } },
			R"({"IsMobile":"True","Languages":["en","fr"]})" },
		{ { { property(languages, true), {} } }, R"({"Languages":[]})" },
		{ { { property(name, false), {} } }, R"({"Name":""})" },
		{ { { property(name, false), { empty } } }, R"({"Name":""})" },
		{ { { property(name, false), { quoted } } }, R"({"Name":"say \"hi\""})" },
		{ { { property(name, false), { slash } } }, R"({"Name":"a\\b"})" },
		{ { { property(name, false), { controls } } }, R"({"Name":"\b\t\n\f\r"})" },
		{ { { property(name, false), { others } } }, "{\"Name\":\"\\u0001x\\u001f\x7f\"}" },
		{ { { property(quoted, false), { en } } }, R"({"say \"hi\"":"en"})" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.text, w.write(c.members));
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(&w.exception));
		// The count includes the terminator, so "{}" counts 3.
		EXPECT_EQ(strlen(c.text) + 1, w.json.builder.added);
	}
}

// A value item without data keeps its comma.
TEST(Json, ItemWithoutDataIsSkipped) {
	strings::Builder b;
	uint32_t list = b.text("L");
	uint32_t a = b.text("a");
	Writer w(b);
	quorvexProperty p = property(list, true);
	quorvexCollectionItem items[2];
	// The first item is initialised but never filled, which makes it the one without data.
	quorvexCollectionItemInit(&items[0]);
	quorvexCollectionItemInit(&items[1]);
	ASSERT_NE(nullptr, quorvexStringGet(w.strings.collection, a, &items[1], nullptr));
	// The list wraps the array on the stack, so it is not passed to quorvexListFree; the one
	// filled item is released by hand at the end.
	quorvexList values = { items, 2, 2 };
	char buffer[64];
	w.json.builder = { buffer, sizeof(buffer), nullptr, 0, 0, false };
	quorvexStringBuilderInit(&w.json.builder);
	w.json.strings = w.strings.collection;
	w.json.property = &p;
	w.json.values = &values;
	w.json.exception = nullptr;
	w.json.storedValueType = VALUE_TYPE_STRING;
	quorvexJsonPropertyStart(&w.json);
	quorvexJsonPropertyValues(&w.json);
	quorvexJsonPropertyEnd(&w.json);
	quorvexStringBuilderComplete(&w.json.builder);
	// There are no braces because the document start and end are not called. The comma belongs to
	// the second item and is written although nothing precedes it.
	EXPECT_STREQ(R"("L":[,"a"])", buffer);
	quorvexCollectionRelease(&items[1]);
}

TEST(Json, TypedValuesAreWrittenAsStrings) {
	strings::Builder b;
	uint32_t name = b.text("Address");
	// Four raw bytes, written as dotted text because of the value type passed to `write`.
	uint32_t ip = b.sized({ 192, 168, 0, 1 });
	Writer w(b);
	EXPECT_EQ(R"({"Address":"192.168.0.1"})",
		w.write({ { property(name, false), { ip } } }, 1024, VALUE_TYPE_IP_ADDRESS));
	// A failing value stops the values with the failure recorded.
	uint32_t bad = b.sized({ 1, 2, 3 });
	Writer failing(b);
	failing.write({ { property(name, true), { bad, ip } } }, 1024, VALUE_TYPE_IP_ADDRESS);
	EXPECT_EQ(STATUS_BAD_IP_ADDRESS_FORMAT, failing.exception.status);
}

// Cut output is counted as if it fitted, escapes included, so a retry with the
// size reported holds the whole document.
TEST(Json, SmallBufferCountsTheWholeDocument) {
	strings::Builder b;
	uint32_t name = b.text("Name");
	uint32_t value = b.text("\"quoted\"\t\x02");
	Writer w(b);
	std::vector<Member> members = { { property(name, false), { value } } };
	std::string whole = w.write(members);
	// Read before the next write resets it. The escaped document has 29 characters, so 30 are
	// needed with the terminator.
	size_t needed = w.json.builder.added;
	for (size_t size = 1; size < needed; size++) {
		std::string cut = w.write(members, size);
		EXPECT_TRUE(w.json.builder.full) << size;
		EXPECT_EQ(needed, w.json.builder.added) << size;
		// The output is cut by character, even within an escape: at size 11 it is the first 10
		// characters, ending in the backslash of the first \".
		EXPECT_EQ(whole.substr(0, size - 1), cut) << size;
	}
	EXPECT_EQ(whole, w.write(members, needed));
	EXPECT_FALSE(w.json.builder.full);
}

TEST(Json, MissingPropertyOrValues) {
	strings::Builder b;
	b.text("Name");
	Writer w(b);
	char buffer[16] = { 0 };
	w.json.builder = { buffer, sizeof(buffer), nullptr, 0, 0, false };
	quorvexStringBuilderInit(&w.json.builder);
	w.json.strings = w.strings.collection;
	w.json.property = nullptr;
	w.json.values = nullptr;
	w.json.storedValueType = VALUE_TYPE_STRING;
	const struct { void (*fn)(quorvexJson *); const char *name; } cases[] = {
		{ quorvexJsonPropertyStart, "quorvexJsonPropertyStart" },
		{ quorvexJsonPropertyValues, "quorvexJsonPropertyValues" },
		{ quorvexJsonPropertyEnd, "quorvexJsonPropertyEnd" },
	};
	for (const auto &c : cases) {
		// A fresh exception for each function, so that a status left by the previous one cannot
		// satisfy the check.
		QUORVEX_EXCEPTION_CREATE;
		w.json.exception = exception;
		c.fn(&w.json);
		EXPECT_EQ(STATUS_NULL_POINTER, exception->status);
		EXPECT_STREQ(c.name, exception->function);
		EXPECT_STREQ("src/common-cxx/json.cpp", exception->file);
		// The builder is not reset between the cases, so 0 here means that none of the functions
		// so far wrote anything, not even an opening quote or bracket.
		EXPECT_EQ(0u, w.json.builder.added);
	}
	// A name offset outside the strings writes nothing and records the get failure.
	quorvexProperty p = property(5000, false);
	QUORVEX_EXCEPTION_CREATE;
	w.json.exception = exception;
	w.json.property = &p;
	quorvexJsonPropertyStart(&w.json);
	EXPECT_EQ(STATUS_COLLECTION_OFFSET_OUT_OF_RANGE, exception->status);
	EXPECT_EQ(0u, w.json.builder.added);
}

} // namespace
