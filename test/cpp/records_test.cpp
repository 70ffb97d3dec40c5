// Every record of a fixture, read back through the core (components, properties,
// maps, values, profiles), must say what the fixture's model says. The expectation
// comes from the model alone (model-expect.js); the lines compared are canonical.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "component.h"
#include "fixture.h"
#include "profile.h"
#include "properties.h"
#include "value.h"

namespace {

// Prints a fixture's records as text and compares it with the text a Node script derives from the
// fixture's JSON model. Reader::dump works in a fixed order: components, then properties with
// their values, then profiles, because the later sections look up component names and property
// copies that the earlier ones stored. Strings are copied out before the collection item behind
// them is released. Separate tests check the ends of the string and profile id ranges.
std::string run(const std::string &command) {
	// A failed popen leaves the pointer null; pclose is then not called, the loop is skipped and
	// the result is empty, which the caller rejects.
	std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
	std::string output;
	char buffer[4096];
	size_t n;
	while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, n);
	return output;
}

// Keeps a reference to the image, so the image must outlive it. Dump once per Reader: a second
// call would append the property records again and repeat the values in the profile lines.
class Reader {
public:
	explicit Reader(const fixture::Image &image) : image_(image) {}

	std::string text(int32_t offset) const {
		// A negative offset marks an absent string, printed as a dash.
		if (offset < 0) return "-";
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		const quorvexString *s = quorvexStringGet(image_[HASH_COLLECTION_STRINGS], (uint32_t)offset, &item, nullptr);
		// EXPECT is used because gtest's ASSERT macros return without a value and so need a void
		// function.
		EXPECT_NE(s, nullptr) << "string at " << offset;
		std::string result = s != nullptr ? quorvexStringText(s) : "<missing>";
		quorvexCollectionRelease(&item);
		return result;
	}

	std::string valueName(uint32_t index) const {
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		const quorvexValue *v = quorvexValueGet(image_[HASH_COLLECTION_VALUES], index, &item, nullptr);
		std::string result = v != nullptr ? text(v->nameOffset) : "<missing>";
		quorvexCollectionRelease(&item);
		return result;
	}

	std::string dump() {
		std::ostringstream out;
		QUORVEX_EXCEPTION_CREATE;
		quorvexList components;
		quorvexComponentInitList(image_[HASH_COLLECTION_COMPONENTS], &components,
			image_.header.components.count, exception);
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
		for (uint32_t i = 0; i < components.count; i++) {
			const quorvexComponent *c = (const quorvexComponent *)components.items[i].data.ptr;
			componentNames_.push_back(text(c->nameOffset));
			out << "component " << i << " id=" << (int)c->componentId << " name=" << componentNames_.back()
				<< " default=" << quorvexComponentGetDefaultProfileId(image_[HASH_COLLECTION_PROFILES], c, exception)
				<< " headers=";
			for (uint16_t k = 0; k < c->keyValuesCount; k++) {
				std::string name = text(quorvexComponentGetKeyValuePair(c, k, exception)->key);
				// Keys may contain the control character 0x1f; one made of A, 0x1f and B is
				// printed as A+B.
				for (char &ch : name) if (ch == '\x1f') ch = '+';
				out << (k > 0 ? "|" : "") << name;
			}
			out << "\n";
		}
		// The count is the first index out of range. This runs before the list is freed, because
		// the component is read through the list.
		EXPECT_EQ(quorvexComponentGetKeyValuePair(
			(const quorvexComponent *)components.items[0].data.ptr,
			((const quorvexComponent *)components.items[0].data.ptr)->keyValuesCount, exception), nullptr);
		EXPECT_EQ(exception->status, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
		// The expected failure is cleared, or the check at the end of the dump would fail.
		QUORVEX_EXCEPTION_CLEAR(exception);
		quorvexListFree(&components);

		const quorvexCollection *properties = image_[HASH_COLLECTION_PROPERTIES];
		for (uint32_t i = 0; i < properties->count; i++) {
			quorvexCollectionItem item;
			quorvexCollectionItemInit(&item);
			const quorvexProperty *p = quorvexPropertyGet(properties, i, &item, exception);
			EXPECT_NE(p, nullptr);
			// Copied by value, as the profile section uses the record after its item has been
			// released.
			propertyRecords_.push_back(*p);
			std::string flags;
			const std::pair<const char *, uint8_t> named[] = { { "isMandatory", p->isMandatory },
				{ "isList", p->isList }, { "showValues", p->showValues }, { "isObsolete", p->isObsolete }, { "show", p->show } };
			for (const auto &f : named) if (f.second) flags += (flags.empty() ? "" : ",") + std::string(f.first);
			out << "property " << text(p->nameOffset) << " component=" << componentNames_.at(p->componentIndex)
				<< " type=" << (int)p->valueType << " flags=" << flags << " order=" << (int)p->displayOrder
				<< " default=" << (p->defaultValueIndex >= 0 ? valueName((uint32_t)p->defaultValueIndex) : "-")
				<< " description=" << text(p->descriptionOffset) << " category=" << text(p->categoryOffset)
				<< " url=" << text(p->urlOffset) << " maps=";
			// The maps collection holds string offsets; firstMapIndex 4 with mapCount 2 reads
			// entries 4 and 5.
			for (int32_t m = 0; m < p->mapCount; m++) {
				out << (m > 0 ? "," : "") << text(quorvexCollectionGetInteger32(
					image_[HASH_COLLECTION_MAPS], (uint32_t)(p->firstMapIndex + m), exception));
			}
			out << "\n";
			// Both ends are inclusive: 5 to 7 visits three values. A negative first index means
			// the property has none.
			for (int32_t v = p->firstValueIndex; v >= 0 && v <= p->lastValueIndex; v++) {
				quorvexCollectionItem valueItem;
				quorvexCollectionItemInit(&valueItem);
				const quorvexValue *value = quorvexValueGet(image_[HASH_COLLECTION_VALUES], (uint32_t)v, &valueItem, exception);
				EXPECT_EQ((int)value->propertyIndex, (int)i);
				std::string name = text(value->nameOffset);
				out << "value " << text(p->nameOffset) << " " << name << " description=" << text(value->descriptionOffset)
					<< " url=" << text(value->urlOffset) << "\n";
				// Released here because the lookup by name below uses the same item.
				quorvexCollectionRelease(&valueItem);
				// Every value is found again by its name.
				const quorvexValue *found = quorvexValueGetByName(image_[HASH_COLLECTION_VALUES],
					image_[HASH_COLLECTION_STRINGS], p, name.c_str(), &valueItem, exception);
				EXPECT_NE(found, nullptr) << name;
				if (found != nullptr) {
					EXPECT_EQ(text(found->nameOffset), name);
					quorvexCollectionRelease(&valueItem);
				}
			}
			EXPECT_EQ(quorvexValueGetByName(image_[HASH_COLLECTION_VALUES], image_[HASH_COLLECTION_STRINGS],
				p, "no such value", &item, exception), nullptr);
			quorvexCollectionRelease(&item);
		}

		const quorvexCollection *offsets = image_[HASH_COLLECTION_PROFILE_OFFSETS];
		for (uint32_t i = 0; i < offsets->count; i++) {
			quorvexCollectionItem offsetItem, item;
			quorvexCollectionItemInit(&offsetItem);
			quorvexCollectionItemInit(&item);
			quorvexCollectionKey key = { i, &quorvexCollectionKeyTypeProfileOffset };
			// Takes just the id from the offset record and then finds the profile by that id, so
			// the search is exercised for each stored profile.
			uint32_t id = ((const quorvexProfileOffset *)offsets->get(offsets, &key, &offsetItem, exception))->profileId;
			quorvexCollectionRelease(&offsetItem);
			const quorvexProfile *profile = quorvexProfileGetByProfileId(offsets, image_[HASH_COLLECTION_PROFILES], id, &item, exception);
			EXPECT_NE(profile, nullptr) << id;
			out << "profile " << profile->profileId << " component=" << componentNames_.at(profile->componentIndex) << " ";
			// Shared by all properties of one profile, so the semicolon separates values across
			// properties as well: A=1;A=2;B=3.
			bool first = true;
			for (const quorvexProperty &p : propertyRecords_) {
				Visit visit{ this, &out, &first, text(p.nameOffset) };
				uint32_t count = quorvexProfileIterateValuesForProperty(image_[HASH_COLLECTION_VALUES], profile, &p,
					nullptr, 0, &visit, Visit::call, exception);
				EXPECT_EQ(count, visit.visited);
			}
			out << "\n";
			quorvexCollectionRelease(&item);
		}
		// The status has not been cleared since the component checks, so this also covers the
		// lookups of a value name that does not exist.
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
		return out.str();
	}

private:
	// Carries the dump's state through the callback's void pointer. It points at locals of dump,
	// so it is valid just for the iteration.
	struct Visit {
		Reader *reader;
		std::ostringstream *out;
		bool *first;
		std::string property;
		uint32_t visited = 0;
		static bool call(void *state, quorvexCollectionItem *item) {
			Visit *v = (Visit *)state;
			*v->out << (*v->first ? "" : ";") << v->property << "="
				<< v->reader->text(((const quorvexValue *)item->data.ptr)->nameOffset);
			*v->first = false;
			v->visited++;
			return true;
		}
	};

	const fixture::Image &image_;
	std::vector<std::string> componentNames_;
	std::vector<quorvexProperty> propertyRecords_;
};

// The parameter is a fixture name, which selects both the image and its JSON model.
class RecordsReadBack : public testing::TestWithParam<const char *> {};

TEST_P(RecordsReadBack, EveryRecordAsTheModelSays) {
	fixture::Image image(GetParam());
	ASSERT_EQ(image.status, STATUS_SUCCESS);
	std::string model = std::string(QVX_SOURCE_DIR) + "/test/fixtures/" + GetParam() + ".json";
	std::string expected = run(std::string(QVX_NODE) + " " + QVX_SOURCE_DIR + "/test/cpp/model-expect.js " + model);
	ASSERT_FALSE(expected.empty());
	EXPECT_EQ(Reader(image).dump(), expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordsReadBack, testing::Values("tiny", "basic"));

TEST(Records, StringRecordSizes) {
	fixture::Image image("tiny");
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	// "Quorvex Tiny" is the first string: 12 characters, size 13, 15 bytes in all.
	const quorvexString *name = quorvexStringGet(image[HASH_COLLECTION_STRINGS], 0, &item, nullptr);
	ASSERT_NE(name, nullptr);
	EXPECT_EQ((int)name->size, 13);
	EXPECT_STREQ(quorvexStringText(name), "Quorvex Tiny");
	quorvexCollectionRelease(&item);
	// The length is the first offset past the string data.
	EXPECT_EQ(quorvexStringGet(image[HASH_COLLECTION_STRINGS], image.header.strings.length, &item, nullptr), nullptr);
}

TEST(Records, ProfileIdLookups) {
	fixture::Image image("basic");
	const quorvexCollection *offsets = image[HASH_COLLECTION_PROFILE_OFFSETS];
	uint32_t first = 0, last = 0, offset = 0;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	quorvexCollectionKey key = { 0, &quorvexCollectionKeyTypeProfileOffset };
	// The test takes the first and last records as holding the smallest and largest ids.
	first = ((const quorvexProfileOffset *)offsets->get(offsets, &key, &item, nullptr))->profileId;
	quorvexCollectionRelease(&item);
	key.indexOrOffset = offsets->count - 1;
	last = ((const quorvexProfileOffset *)offsets->get(offsets, &key, &item, nullptr))->profileId;
	quorvexCollectionRelease(&item);

	QUORVEX_EXCEPTION_CREATE;
	// Id 0 stands for an empty profile and sets a status, unlike other ids that are not found.
	EXPECT_EQ(quorvexProfileGetOffsetForProfileId(offsets, 0, &offset, exception), nullptr);
	EXPECT_EQ(exception->status, STATUS_EMPTY_PROFILE);
	EXPECT_STREQ(exception->function, "quorvexProfileGetOffsetForProfileId");
	// Below, above and between the stored ids. The first id must be over 1, or first - 1 would be
	// 0 and set the empty profile status.
	const uint32_t misses[] = { first - 1, last + 1, 12282 /* between 12281 and the next */ };
	for (uint32_t id : misses) {
		QUORVEX_EXCEPTION_CLEAR(exception);
		EXPECT_EQ(quorvexProfileGetOffsetForProfileId(offsets, id, &offset, exception), nullptr) << id;
		EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception)) << id;
	}
	QUORVEX_EXCEPTION_CLEAR(exception);
	// A hit returns the caller's own pointer, so a result that is not null signals success.
	EXPECT_EQ(quorvexProfileGetOffsetForProfileId(offsets, last, &offset, exception), &offset);
}

} // namespace
