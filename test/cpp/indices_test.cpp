// The property-profile index: its layout over a small hand-made data set, its
// failures, and the same values as the binary search for every profile and available
// property of the basic fixture.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "allocation.h"
#include "fixture.h"
#include "indices.h"
#include "value.h"

namespace {

// A memory collection over bytes the test owns.
struct Memory {
	// The collection is created over this buffer's address and length, so the vector must not grow
	// or be replaced afterwards. Changing a byte in place is fine, and BadDataFails does so to
	// damage a profile offset.
	std::vector<uint8_t> bytes;
	quorvexCollection *collection = nullptr;
	// The reader's current, start and end pointers all come from the member `bytes`, not from the
	// parameter, which is already moved from. A `count` of 0 is passed for profiles, whose records
	// vary in length and are fetched by byte offset instead of by index.
	Memory(std::vector<uint8_t> b, uint32_t count) : bytes(std::move(b)) {
		quorvexMemoryReader reader = { bytes.data(), bytes.data(), bytes.data() + bytes.size(), (int32_t)bytes.size() };
		collection = quorvexCollectionCreateFromMemory(&reader, { 0, (uint32_t)bytes.size(), count });
	}
	// Runs before `bytes` is destroyed, so the collection is released while its memory still
	// exists.
	~Memory() { if (collection) collection->freeCollection(collection); }
};

// Appends the value with its lowest byte first, so 5 becomes 05 00 00 00, whatever the byte order
// of the host.
void put32(std::vector<uint8_t> &b, uint32_t v) {
	for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
}

// Three properties in the file with values 0-1, 2-3 and 4-6; profiles given as lists
// of value indexes.
struct SmallDataSet {
	// One block holds the header and the items behind it. `available` points into it, so the block
	// keeps its size once the constructor has set the pointers.
	std::vector<uint8_t> availableBlock;
	quorvexPropertiesAvailable *available;
	quorvexProperty properties[3] {};
	Memory *values, *profiles, *offsets;

	SmallDataSet(std::vector<std::pair<uint32_t, std::vector<uint32_t>>> profileList,
		std::vector<uint32_t> availableProperties) {
		// The position in this array is the value index and the entry is its property: values 0
		// and 1 belong to property 0, values 4 to 6 to property 2. It has to agree with `ranges`
		// below, because the binary search uses the ranges and the value records together.
		const int16_t valueProperty[] = { 0, 0, 1, 1, 2, 2, 2 };
		std::vector<uint8_t> v;
		for (int16_t p : valueProperty) {
			// A value record is 14 bytes: the property index in two bytes, then 12 zero bytes that
			// these tests do not use. The seven records make 98 bytes.
			v.push_back((uint8_t)p);
			v.push_back(0);
			for (int i = 0; i < 12; i++) v.push_back(0);
		}
		values = new Memory(v, 7);
		// Both ends are inclusive, so { 4, 6 } covers three values.
		const int32_t ranges[3][2] = { { 0, 1 }, { 2, 3 }, { 4, 6 } };
		for (int i = 0; i < 3; i++) {
			properties[i].firstValueIndex = ranges[i][0];
			properties[i].lastValueIndex = ranges[i][1];
		}
		std::vector<uint8_t> p, o;
		for (auto &profile : profileList) {
			put32(o, profile.first);
			// The offset is the size of the profile bytes so far, so it must be stored before the
			// record is appended. A profile takes 9 bytes plus 4 for each value: with six values
			// in the first profile, the second starts at 33.
			put32(o, (uint32_t)p.size());
			// A zero byte, the id and the value count come before the value indexes. The indexes
			// are written in the order given, so the test lists them ascending, as a binary search
			// needs.
			p.push_back(0);
			put32(p, profile.first);
			put32(p, (uint32_t)profile.second.size());
			for (uint32_t index : profile.second) put32(p, index);
		}
		profiles = new Memory(p, 0);
		offsets = new Memory(o, (uint32_t)profileList.size());
		availableBlock.resize(sizeof(quorvexPropertiesAvailable) +
			availableProperties.size() * sizeof(quorvexPropertyAvailable));
		available = (quorvexPropertiesAvailable *)availableBlock.data();
		available->count = available->capacity = (uint32_t)availableProperties.size();
		// The items start directly behind the header, in the space the resize above added for
		// them.
		available->items = (quorvexPropertyAvailable *)(available + 1);
		for (size_t i = 0; i < availableProperties.size(); i++) {
			memset(&available->items[i], 0, sizeof(quorvexPropertyAvailable));
			available->items[i].propertyIndex = availableProperties[i];
		}
	}
	~SmallDataSet() { delete values; delete profiles; delete offsets; }

	// The caller owns the index returned and frees it; a null result comes with a failure in
	// `exception`.
	quorvexIndicesPropertyProfile *create(quorvexException *exception) {
		return quorvexIndicesPropertyProfileCreate(
			profiles->collection, offsets->collection, available, values->collection, exception);
	}
};

// Keeps the address of each value record instead of a copy, so two walks compare equal only if
// they reach the same records in the same order. Returning true asks for the next value.
bool collectIndex(void *state, quorvexCollectionItem *item) {
	std::vector<const void *> *seen = (std::vector<const void *> *)state;
	seen->push_back(item->data.ptr);
	return true;
}

// The value records visited for the property, with and without the index.
void expectSameValues(
	const quorvexCollection *values,
	const quorvexProfile *profile,
	const quorvexProperty *property,
	const quorvexIndicesPropertyProfile *index,
	uint32_t availableIndex,
	size_t *visited) {
	QUORVEX_EXCEPTION_CREATE;
	std::vector<const void *> withIndex, withSearch;
	// The same call is made twice, and the index argument alone differs: passing null for it
	// selects the binary search. Both calls share one exception, so a failure in either shows in
	// the check below.
	uint32_t a = quorvexProfileIterateValuesForProperty(
		values, profile, property, index, availableIndex, &withIndex, collectIndex, exception);
	uint32_t b = quorvexProfileIterateValuesForProperty(
		values, profile, property, nullptr, availableIndex, &withSearch, collectIndex, exception);
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	EXPECT_EQ(a, b);
	EXPECT_EQ(withIndex, withSearch) << "profile " << profile->profileId << " available " << availableIndex;
	*visited += withIndex.size();
}

TEST(Indices, LayoutOverProfileIdRange) {
	// Available position 0 is property 2 and position 1 property 0, so the map must
	// be sorted; property 1 is not available and its values sit between the others.
	SmallDataSet data({ { 5, { 0, 2, 3, 4, 5, 6 } }, { 6, { 1 } }, { 9, {} } }, { 2, 0 });
	// The table has a row for each id from 5 to 9, also for 7 and 8 which no profile has, and a
	// column for each available property: 5 * 2 = 10 entries. Three of them hold a position, which
	// is what `filled` counts.
	QUORVEX_EXCEPTION_CREATE;
	quorvexIndicesPropertyProfile *index = data.create(exception);
	ASSERT_NE(index, nullptr);
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	EXPECT_EQ(index->minProfileId, 5u);
	EXPECT_EQ(index->maxProfileId, 9u);
	EXPECT_EQ(index->profileCount, 3u);
	EXPECT_EQ(index->availablePropertyCount, 2u);
	EXPECT_EQ(index->size, 10u);
	EXPECT_EQ(index->filled, 3u);
	const uint32_t M = QUORVEX_INDICES_NO_VALUES;
	// An entry is the place in the profile's own value list where the property's values begin, not
	// a value index. Profile 5 lists 0, 2, 3, 4, 5, 6, so property 2 begins at place 3 (value 4)
	// and property 0 at place 0. Profile 6 holds just value 1, so its row is M, 0.
	const std::vector<uint32_t> expected = { 3, 0, M, 0, M, M, M, M, M, M };
	EXPECT_EQ(std::vector<uint32_t>(index->valueIndexes, index->valueIndexes + index->size), expected);
	struct Case { uint32_t id; uint32_t position; uint32_t entry; };
	// Id 7 lies inside the range without a profile. The last three cases are outside the table: an
	// id below the minimum, one above the maximum, and a position equal to the number of available
	// properties.
	const Case cases[] = {
		{ 5, 0, 3 }, { 5, 1, 0 }, { 6, 0, M }, { 7, 1, M }, { 9, 0, M },
		{ 4, 0, M }, { 10, 0, M }, { 5, 2, M },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(quorvexIndicesPropertyProfileLookup(index, c.id, c.position), c.entry)
			<< "id " << c.id << " position " << c.position;
	}

	// Iteration visits the same values either way, also where there are none.
	for (uint32_t i = 0; i < 3; i++) {
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		quorvexCollectionKey offsetKey = { i, &quorvexCollectionKeyTypeProfileOffset };
		const quorvexProfileOffset *offset = (const quorvexProfileOffset *)
			data.offsets->collection->get(data.offsets->collection, &offsetKey, &item, exception);
		ASSERT_NE(offset, nullptr);
		// The key takes a copy of the offset, so the item can be released on the next line and
		// used again for the profile.
		quorvexCollectionKey key = { offset->offset, &quorvexCollectionKeyTypeProfile };
		quorvexCollectionRelease(&item);
		const quorvexProfile *profile = (const quorvexProfile *)
			data.profiles->collection->get(data.profiles->collection, &key, &item, exception);
		ASSERT_NE(profile, nullptr);
		size_t visited = 0;
		expectSameValues(data.values->collection, profile, &data.properties[2], index, 0, &visited);
		expectSameValues(data.values->collection, profile, &data.properties[0], index, 1, &visited);
		// Profile 5 has values 4, 5 and 6 for property 2 and value 0 for property 0, four in all.
		// Profile 6 has value 1 alone, and profile 9 has none.
		EXPECT_EQ(visited, i == 0 ? 4u : (i == 1 ? 1u : 0u));
		quorvexCollectionRelease(&item);
	}
	quorvexIndicesPropertyProfileFree(index);
}

TEST(Indices, TwoAvailableEntriesForOneProperty) {
	// Names differing only in case give two entries with the same property index.
	SmallDataSet data({ { 1, { 0, 1, 4, 5 } } }, { 0, 2, 2 });
	QUORVEX_EXCEPTION_CREATE;
	quorvexIndicesPropertyProfile *index = data.create(exception);
	ASSERT_NE(index, nullptr);
	// In the value list 0, 1, 4, 5 property 0 begins at place 0 and property 2 at place 2. Both
	// entries for property 2 must be filled, not just the first or last one that matches.
	EXPECT_EQ(quorvexIndicesPropertyProfileLookup(index, 1, 0), 0u);
	EXPECT_EQ(quorvexIndicesPropertyProfileLookup(index, 1, 1), 2u);
	EXPECT_EQ(quorvexIndicesPropertyProfileLookup(index, 1, 2), 2u);
	quorvexIndicesPropertyProfileFree(index);
}

TEST(Indices, BadDataFails) {
	struct Case { const char *name; std::vector<std::pair<uint32_t, std::vector<uint32_t>>> profiles; quorvexStatusCode status; };
	// Seven values exist, so 7 is the first index out of range. In the last case the ids span
	// 0xFFFFFFFF rows of three properties, about 12.9 thousand million entries, which must be
	// refused before a table of a wrapped size is allocated.
	const Case cases[] = {
		{ "ids not ascending", { { 9, { 0 } }, { 5, { 0 } } }, STATUS_BAD_DATA_FORMAT },
		{ "value index past the values", { { 1, { 0, 7 } } }, STATUS_COLLECTION_INDEX_OUT_OF_RANGE },
		{ "table over 2^32 entries", { { 1, {} }, { 0xFFFFFFFFu, {} } }, STATUS_INSUFFICIENT_MEMORY },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		SmallDataSet data(c.profiles, { 0, 1, 2 });
		QUORVEX_EXCEPTION_CREATE;
		EXPECT_EQ(data.create(exception), nullptr);
		EXPECT_EQ(exception->status, c.status);
	}
	// A profile offset pointing past the profiles collection.
	SmallDataSet data({ { 1, { 0 } } }, { 0 });
	// Byte 4 is the lowest byte of the first record's offset, behind its four-byte id. The offset
	// goes from 0 to 255, while the profiles take 13 bytes.
	data.offsets->bytes[4] = 0xFF;
	QUORVEX_EXCEPTION_CREATE;
	EXPECT_EQ(data.create(exception), nullptr);
	EXPECT_TRUE(QUORVEX_EXCEPTION_FAILED(exception));
}

TEST(Indices, EveryAllocationFailureIsReported) {
	SmallDataSet data({ { 5, { 0, 2, 4 } }, { 6, { 1 } } }, { 2, 0 });
	std::set<std::string> functions;
	// Creating the index makes three allocations, and each round lets one more succeed before the
	// next fails. An allocation added to the creation has to raise this bound and the 3 passed
	// further down.
	for (long successes = 0; successes < 3; successes++) {
		QUORVEX_EXCEPTION_CREATE;
		quorvexMallocFailAfter(successes);
		quorvexIndicesPropertyProfile *index = data.create(exception);
		// Switched off straight after the call, so that the countdown covers the creation alone.
		quorvexMallocFailAfter(-1);
		EXPECT_EQ(index, nullptr);
		EXPECT_EQ(exception->status, STATUS_INSUFFICIENT_MEMORY);
		functions.insert(exception->function);
	}
	// Three failures give two names, because the set keeps a repeated one once. Both the helper
	// and the public function must report their own failures.
	EXPECT_EQ(functions, std::set<std::string>({ "createPropertyIndexes", "quorvexIndicesPropertyProfileCreate" }));
	QUORVEX_EXCEPTION_CREATE;
	quorvexMallocFailAfter(3);
	quorvexIndicesPropertyProfile *index = data.create(exception);
	quorvexMallocFailAfter(-1);
	EXPECT_NE(index, nullptr);
	quorvexIndicesPropertyProfileFree(index);
}

// Names of the fixture's properties, read through its properties and strings.
struct FixtureNames {
	const fixture::Image *image;
	// Callback for quorvexPropertiesCreate, which is given no count: a null for an index past the
	// last property tells it where the names end. The string returned is held by `item`, which the
	// caller releases.
	static const quorvexString *get(void *state, uint32_t index, quorvexCollectionItem *item) {
		const fixture::Image *image = ((FixtureNames *)state)->image;
		const quorvexCollection *properties = (*image)[HASH_COLLECTION_PROPERTIES];
		if (index >= properties->count) return nullptr;
		quorvexCollectionItem propertyItem;
		quorvexCollectionItemInit(&propertyItem);
		const quorvexProperty *property = quorvexPropertyGet(properties, index, &propertyItem, nullptr);
		if (property == nullptr) return nullptr;
		// Copied out because the property may not be read once its item is released.
		int32_t offset = property->nameOffset;
		quorvexCollectionRelease(&propertyItem);
		return quorvexStringGet((*image)[HASH_COLLECTION_STRINGS], (uint32_t)offset, item, nullptr);
	}
};

TEST(Indices, SameValuesAsBinarySearchForEveryProfile) {
	fixture::Image image("basic");
	ASSERT_EQ(image.status, STATUS_SUCCESS);
	const quorvexCollection *profiles = image[HASH_COLLECTION_PROFILES];
	const quorvexCollection *offsets = image[HASH_COLLECTION_PROFILE_OFFSETS];
	const quorvexCollection *values = image[HASH_COLLECTION_VALUES];
	const quorvexCollection *properties = image[HASH_COLLECTION_PROPERTIES];
	// Keeps the comparison from passing on a fixture with hardly any profiles.
	ASSERT_GE(offsets->count, 50u);
	FixtureNames names = { &image };

	// Every property, then every other one so that unavailable properties lie
	// between available ones.
	std::vector<std::string> everyOther;
	for (uint32_t i = 0; i < properties->count; i += 2) {
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		// The text is copied into a std::string before the item holding it is released.
		everyOther.push_back(quorvexStringText(FixtureNames::get(&names, i, &item)));
		quorvexCollectionRelease(&item);
	}
	std::string everyOtherText;
	// Leaves a comma after the last name as well; the count check below shows that it adds no
	// property.
	for (const std::string &n : everyOther) everyOtherText += n + ",";
	// Points into `everyOtherText`, which therefore has to stay unchanged while the requests run.
	quorvexPropertiesRequired subset = { nullptr, 0, everyOtherText.c_str(), nullptr };

	for (const quorvexPropertiesRequired *request : { (const quorvexPropertiesRequired *)nullptr,
		(const quorvexPropertiesRequired *)&subset }) {
		SCOPED_TRACE(request == nullptr ? "every property" : "every other property");
		quorvexPropertiesAvailable *available = quorvexPropertiesCreate(request, &names, FixtureNames::get, nullptr);
		ASSERT_NE(available, nullptr);
		EXPECT_EQ(available->count, request == nullptr ? properties->count : (uint32_t)everyOther.size());
		QUORVEX_EXCEPTION_CREATE;
		quorvexIndicesPropertyProfile *index =
			quorvexIndicesPropertyProfileCreate(profiles, offsets, available, values, exception);
		ASSERT_NE(index, nullptr);
		ASSERT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));

		// `visited` runs on over all profiles and properties. A pair counts as having values when
		// `visited` grew during its comparison.
		size_t visited = 0, pairsWithValues = 0;
		for (uint32_t i = 0; i < offsets->count; i++) {
			quorvexCollectionItem offsetItem, profileItem, propertyItem;
			quorvexCollectionItemInit(&offsetItem);
			quorvexCollectionItemInit(&profileItem);
			quorvexCollectionItemInit(&propertyItem);
			quorvexCollectionKey offsetKey = { i, &quorvexCollectionKeyTypeProfileOffset };
			const quorvexProfileOffset *offset = (const quorvexProfileOffset *)
				offsets->get(offsets, &offsetKey, &offsetItem, exception);
			ASSERT_NE(offset, nullptr);
			quorvexCollectionKey profileKey = { offset->offset, &quorvexCollectionKeyTypeProfile };
			const quorvexProfile *profile = (const quorvexProfile *)
				profiles->get(profiles, &profileKey, &profileItem, exception);
			ASSERT_NE(profile, nullptr);
			for (uint32_t a = 0; a < available->count; a++) {
				const quorvexProperty *property =
					quorvexPropertyGet(properties, available->items[a].propertyIndex, &propertyItem, exception);
				ASSERT_NE(property, nullptr);
				size_t before = visited;
				expectSameValues(values, profile, property, index, a, &visited);
				pairsWithValues += visited > before ? 1 : 0;
				// Released in each round, because the next property is fetched into the same item.
				quorvexCollectionRelease(&propertyItem);
			}
			quorvexCollectionRelease(&profileItem);
			quorvexCollectionRelease(&offsetItem);
		}
		// Each profile has values for its own component's properties only, so both
		// kinds of entries were compared.
		EXPECT_GT(pairsWithValues, 0u);
		EXPECT_LT(pairsWithValues, (size_t)offsets->count * available->count);
		// Ties the index to the walk: a table entry is filled exactly when its profile and
		// property have at least one value.
		EXPECT_EQ(index->filled, pairsWithValues);
		quorvexIndicesPropertyProfileFree(index);
		quorvexPropertiesFree(available);
	}
}

} // namespace
