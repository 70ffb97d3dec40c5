// Resolving property requests to the sorted list of available properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "properties.h"

namespace {

// A strings collection holding the names of a data file's properties in index order.
class PropertyNames {
public:
	// Lays the names out as string records: a two-byte size, low byte first, that counts the
	// closing zero, then the characters and that zero. "IsMobile" has 8 characters, so its size is
	// 9, it takes 11 bytes and the next record starts at offset 11.
	explicit PropertyNames(std::vector<std::string> names) : names_(std::move(names)) {
		for (const std::string &name : names_) {
			offsets_.push_back((uint32_t)bytes_.size());
			int16_t size = (int16_t)(name.size() + 1);
			bytes_.push_back((uint8_t)size);
			bytes_.push_back((uint8_t)(size >> 8));
			bytes_.insert(bytes_.end(), name.begin(), name.end());
			bytes_.push_back(0);
		}
		// The reader points into bytes_, so it is built after the last append: a vector that grows
		// may move its storage.
		quorvexMemoryReader reader = { bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size(), (int32_t)bytes_.size() };
		strings_ = quorvexCollectionCreateFromMemory(&reader, { 0, (uint32_t)bytes_.size(), 0 });
	}
	// The body runs before the members are destroyed, so bytes_ still exists while the collection
	// is freed.
	~PropertyNames() { strings_->freeCollection(strings_); }

	static const quorvexString *getName(void *state, uint32_t index, quorvexCollectionItem *item) {
		PropertyNames *self = (PropertyNames *)state;
		// The library is given no count of names, so null past the last index is what tells it
		// where they end.
		if (index >= self->offsets_.size()) return nullptr;
		return quorvexStringGet(self->strings_, self->offsets_[index], item, nullptr);
	}

	quorvexPropertiesAvailable *create(const quorvexPropertiesRequired *request) {
		return quorvexPropertiesCreate(request, this, getName, nullptr);
	}

private:
	std::vector<std::string> names_;
	std::vector<uint8_t> bytes_;
	std::vector<uint32_t> offsets_;
	quorvexCollection *strings_ = nullptr;
};

std::vector<std::string> entryNames(const quorvexPropertiesAvailable *list) {
	std::vector<std::string> names;
	// A null list gives an empty vector, just like a list with no entries, so callers must test
	// for null themselves.
	for (uint32_t i = 0; list != nullptr && i < list->count; i++) {
		names.push_back(quorvexStringText((const quorvexString *)list->items[i].name.data.ptr));
	}
	return names;
}

// The order matters to the tests, which check indexes such as 0 for IsMobile and 1 for
// BrowserName. The names include a pair that differs only in case and a pair where one name is the
// other plus "JavaScript".
const std::vector<std::string> fileProperties = {
	"IsMobile", "BrowserName", "ScreenPixelsWidth", "ScreenPixelsWidthJavaScript", "browsername", "DeviceType" };

struct RequestCase {
	const char *name;
	quorvexPropertiesRequired request;
	std::vector<std::string> expected; // empty with nullList true means no list at all
	bool nullList;
};

const char *arrayOfTwo[] = { "devicetype", "ismobile" };
const char *arrayUnknown[] = { "Nothing" };
const char *arrayDuplicate[] = { "IsMobile", "ISMOBILE" };

TEST(Properties, RequestForms) {
	// Expected names are in sorted order, not request order, and the sort ignores case:
	// "browsername" comes before "DeviceType" although b has a higher character code than D. A
	// non-empty string that matches nothing gives no list, while an array that matches nothing
	// gives an empty one.
	const RequestCase cases[] = {
		{ "null request takes all", { nullptr, 0, nullptr, nullptr },
			{ "BrowserName", "browsername", "DeviceType", "IsMobile", "ScreenPixelsWidth", "ScreenPixelsWidthJavaScript" }, false },
		{ "comma", { nullptr, 0, "IsMobile,DeviceType", nullptr }, { "DeviceType", "IsMobile" }, false },
		{ "bar", { nullptr, 0, "IsMobile|DeviceType", nullptr }, { "DeviceType", "IsMobile" }, false },
		{ "blank", { nullptr, 0, "IsMobile DeviceType", nullptr }, { "DeviceType", "IsMobile" }, false },
		{ "comma and blank", { nullptr, 0, "IsMobile, DeviceType", nullptr }, { "DeviceType", "IsMobile" }, false },
		{ "empty token and unknown ignored", { nullptr, 0, "IsMobile,,Unknown", nullptr }, { "IsMobile" }, false },
		{ "only separators", { nullptr, 0, ",| ", nullptr }, {}, true },
		{ "unknown names in a string", { nullptr, 0, "Nope,Nada", nullptr }, {}, true },
		{ "lower case finds file case", { nullptr, 0, "ismobile", nullptr }, { "IsMobile" }, false },
		{ "prefix does not match", { nullptr, 0, "IsMob", nullptr }, {}, true },
		{ "array wins over string", { arrayOfTwo, 2, "BrowserName", nullptr }, { "DeviceType", "IsMobile" }, false },
		{ "array of unknown names gives an empty list", { arrayUnknown, 1, nullptr, nullptr }, {}, false },
		{ "empty string takes all", { nullptr, 0, "", nullptr },
			{ "BrowserName", "browsername", "DeviceType", "IsMobile", "ScreenPixelsWidth", "ScreenPixelsWidthJavaScript" }, false },
	};
	PropertyNames names(fileProperties);
	for (const RequestCase &c : cases) {
		quorvexPropertiesAvailable *list = names.create(&c.request);
		if (c.nullList) {
			EXPECT_EQ(list, nullptr) << c.name;
		} else {
			ASSERT_NE(list, nullptr) << c.name;
			EXPECT_EQ(entryNames(list), c.expected) << c.name;
		}
		quorvexPropertiesFree(list);
	}
}

TEST(Properties, DuplicateRequestGivesOneEntry) {
	PropertyNames names(fileProperties);
	quorvexPropertiesRequired request = { arrayDuplicate, 2, nullptr, nullptr };
	quorvexPropertiesAvailable *list = names.create(&request);
	ASSERT_NE(list, nullptr);
	// There is room for both requested names, but they resolve to the same property, so one entry
	// is stored.
	EXPECT_EQ(list->capacity, 2u);
	EXPECT_EQ(list->count, 1u);
	EXPECT_EQ(list->items[0].propertyIndex, 0u);
	quorvexPropertiesFree(list);
}

TEST(Properties, ExistingListWinsAndKeepsNames) {
	PropertyNames names(fileProperties);
	quorvexPropertiesRequired first = { nullptr, 0, "DeviceType,IsMobile", nullptr };
	quorvexPropertiesAvailable *existing = names.create(&first);
	PropertyNames reordered({ "Other", "IsMobile", "DeviceType" });
	// The existing list overrides both the array and the string. Its names are looked up again in
	// the new file, so DeviceType gets index 2 and IsMobile index 1.
	quorvexPropertiesRequired again = { arrayUnknown, 1, "Other", existing };
	quorvexPropertiesAvailable *list = reordered.create(&again);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(entryNames(list), (std::vector<std::string>{ "DeviceType", "IsMobile" }));
	EXPECT_EQ(list->items[0].propertyIndex, 2u);
	EXPECT_EQ(list->items[1].propertyIndex, 1u);
	quorvexPropertiesFree(list);
	quorvexPropertiesFree(existing);
}

TEST(Properties, CaseTwinsShareTheFirstIndex) {
	PropertyNames names(fileProperties);
	quorvexPropertiesAvailable *list = names.create(nullptr);
	ASSERT_NE(list, nullptr);
	// "BrowserName" (1) and "browsername" (4) both resolve to the first.
	EXPECT_EQ(list->items[0].propertyIndex, 1u);
	EXPECT_EQ(list->items[1].propertyIndex, 1u);
	quorvexPropertiesFree(list);
}

TEST(Properties, LookupsByNameAndPosition) {
	PropertyNames names(fileProperties);
	// Sorted, these take positions 0 DeviceType, 1 IsMobile, 2 ScreenPixelsWidth and 3
	// ScreenPixelsWidthJavaScript. Positions in the list differ from indexes in the file: IsMobile
	// is at position 1 but has file index 0.
	quorvexPropertiesRequired request = { nullptr, 0, "ScreenPixelsWidthJavaScript,ScreenPixelsWidth,DeviceType,IsMobile", nullptr };
	quorvexPropertiesAvailable *list = names.create(&request);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(quorvexPropertiesGetRequiredPropertyIndexFromName(list, "devicetype"), 0);
	EXPECT_EQ(quorvexPropertiesGetRequiredPropertyIndexFromName(list, "SCREENPIXELSWIDTH"), 2);
	EXPECT_EQ(quorvexPropertiesGetRequiredPropertyIndexFromName(list, "ScreenPixels"), -1);
	EXPECT_EQ(quorvexPropertiesGetRequiredPropertyIndexFromName(list, "Zzz"), -1);
	EXPECT_EQ(quorvexPropertiesGetPropertyIndexFromName(list, "IsMobile"), 0);
	EXPECT_EQ(quorvexPropertiesGetPropertyIndexFromName(list, "Nothing"), -1);
	EXPECT_STREQ(quorvexStringText(quorvexPropertiesGetNameFromRequiredIndex(list, 1)), "IsMobile");
	EXPECT_EQ(quorvexPropertiesGetNameFromRequiredIndex(list, 4), nullptr);
	// The sibling is the entry named like this one with "JavaScript" added; the longer name has no
	// sibling of its own.
	EXPECT_EQ(quorvexPropertiesGetSiblingIndex(list, 2), 3);
	EXPECT_EQ(quorvexPropertiesGetSiblingIndex(list, 3), -1);
	EXPECT_EQ(quorvexPropertiesGetSiblingIndex(list, 0), -1);
	quorvexPropertiesFree(list);
}

TEST(Properties, SiblingComparisonIsCaseSensitive) {
	// Name lookup ignores case but sibling matching does not: "widthJavaScript" does not start
	// with "Width", so there is no sibling.
	PropertyNames names({ "Width", "widthJavaScript" });
	quorvexPropertiesAvailable *list = names.create(nullptr);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(quorvexPropertiesGetSiblingIndex(list, 0), -1);
	quorvexPropertiesFree(list);
}

// Works in two passes: with a null block it just reports how many items it needs, then it fills
// the block. The count must be the same both times, or the second pass could write beyond the room
// reserved.
uint32_t twoEvidenceProperties(void *, quorvexPropertyAvailable *entry, quorvexEvidenceProperties *block) {
	if (block != nullptr) {
		block->items[0] = (int32_t)entry->propertyIndex;
		block->items[1] = 99;
	}
	return 2;
}

TEST(Properties, EvidencePropertiesAreCountedThenFilled) {
	PropertyNames names({ "A", "B" });
	quorvexPropertiesAvailable *list = quorvexPropertiesCreate(nullptr, &names, PropertyNames::getName, twoEvidenceProperties);
	ASSERT_NE(list, nullptr);
	for (uint32_t i = 0; i < list->count; i++) {
		ASSERT_NE(list->items[i].evidenceProperties, nullptr);
		EXPECT_EQ(list->items[i].evidenceProperties->count, 2u);
		EXPECT_EQ(list->items[i].evidenceProperties->capacity, 2u);
		EXPECT_EQ(list->items[i].evidenceProperties->items[1], 99);
	}
	quorvexPropertiesFree(list);
}

} // namespace
