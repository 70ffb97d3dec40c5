// Reading a profile's values for a property with and without the property-profile
// index, over every profile and property of the basic fixture.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hashFile.h"
#include "indices.h"
#include "profile.h"
#include "properties.h"

namespace {

// Opens the fixture image from memory, builds the property-profile index and collects pointers to
// the profiles and properties before timing starts. The items vector holds the collection items
// behind those pointers, which keeps them usable until the destructor releases them. iterateAll
// then runs the same profile-by-property loop for both benchmarks, and passing the index or null
// is the only difference between them.
struct DataSet {
	std::vector<uint8_t> bytes;
	quorvexDataSetHashHeader header;
	quorvexCollection *collections[QUORVEX_HASH_COLLECTION_COUNT] = {};
	quorvexPropertiesAvailable *available = nullptr;
	quorvexIndicesPropertyProfile *index = nullptr;
	std::vector<const quorvexProfile *> profiles;
	std::vector<const quorvexProperty *> properties;
	std::vector<quorvexCollectionItem> items;
	bool ok = false;

	static const quorvexString *getName(void *state, uint32_t i, quorvexCollectionItem *item) {
		DataSet *d = (DataSet *)state;
		const quorvexCollection *properties = d->collections[HASH_COLLECTION_PROPERTIES];
		if (i >= properties->count) return nullptr;
		quorvexCollectionItem propertyItem;
		quorvexCollectionItemInit(&propertyItem);
		const quorvexProperty *property = quorvexPropertyGet(properties, i, &propertyItem, nullptr);
		if (property == nullptr) return nullptr;
		// The offset is copied out first because the property may not be read once its item is
		// released. The string's item is left to the caller.
		int32_t offset = property->nameOffset;
		quorvexCollectionRelease(&propertyItem);
		return quorvexStringGet(d->collections[HASH_COLLECTION_STRINGS], (uint32_t)offset, item, nullptr);
	}

	DataSet() {
		std::ifstream in(std::string(QVX_FIXTURE_DIR) + "/basic.hash", std::ios::binary);
		bytes.assign(std::istreambuf_iterator<char>(in), {});
		// The image is passed by pointer, so bytes is a member that must not be resized while the
		// collections are open.
		if (quorvexHashImageOpen(bytes.data(), (uint32_t)bytes.size(), &header, collections) != STATUS_SUCCESS) return;
		available = quorvexPropertiesCreate(nullptr, this, getName, nullptr);
		QUORVEX_EXCEPTION_CREATE;
		index = quorvexIndicesPropertyProfileCreate(collections[HASH_COLLECTION_PROFILES],
			collections[HASH_COLLECTION_PROFILE_OFFSETS], available, collections[HASH_COLLECTION_VALUES], exception);
		const quorvexCollection *offsets = collections[HASH_COLLECTION_PROFILE_OFFSETS];
		// Sized once, up front: pointers to the elements are handed out below, and growing the
		// vector later would move them. With 3 offsets and 2 properties, items 0 to 2 hold
		// profiles and 3 to 4 properties.
		items.resize(offsets->count + available->count);
		size_t n = 0;
		for (uint32_t i = 0; i < offsets->count; i++) {
			quorvexCollectionItem offsetItem;
			quorvexCollectionItemInit(&offsetItem);
			quorvexCollectionKey key = { i, &quorvexCollectionKeyTypeProfileOffset };
			const quorvexProfileOffset *offset = (const quorvexProfileOffset *)offsets->get(offsets, &key, &offsetItem, exception);
			quorvexCollectionKey profileKey = { offset->offset, &quorvexCollectionKeyTypeProfile };
			// The key already has its own copy of the offset, so this item can go, unlike the
			// profile's item, which stays held.
			quorvexCollectionRelease(&offsetItem);
			quorvexCollectionItemInit(&items[n]);
			profiles.push_back((const quorvexProfile *)collections[HASH_COLLECTION_PROFILES]->get(
				collections[HASH_COLLECTION_PROFILES], &profileKey, &items[n++], exception));
		}
		for (uint32_t a = 0; a < available->count; a++) {
			quorvexCollectionItemInit(&items[n]);
			// Pushed in available-property order, so that position a in properties is also the
			// index that iterateAll passes with it.
			properties.push_back(quorvexPropertyGet(collections[HASH_COLLECTION_PROPERTIES],
				available->items[a].propertyIndex, &items[n++], exception));
		}
		ok = index != nullptr && QUORVEX_EXCEPTION_OKAY(exception);
	}
	~DataSet() {
		// Items go back first, while the collections they came from still exist; the collections
		// are freed last.
		for (quorvexCollectionItem &item : items) quorvexCollectionRelease(&item);
		quorvexIndicesPropertyProfileFree(index);
		quorvexPropertiesFree(available);
		quorvexHashImageFreeCollections(collections);
	}
};

// Counts a value without looking at it, so the timing covers finding values rather than using
// them.
bool count(void *state, quorvexCollectionItem *) {
	++*(uint64_t *)state;
	return true;
}

void iterateAll(benchmark::State &state, bool withIndex) {
	// Both benchmarks share this one instance, loaded on the first call and outside the timed
	// loop.
	static DataSet data;
	if (!data.ok) {
		state.SkipWithError("basic fixture not available");
		return;
	}
	uint64_t lookups = 0;
	for (auto _ : state) {
		uint64_t visited = 0;
		for (const quorvexProfile *profile : data.profiles) {
			for (uint32_t a = 0; a < data.properties.size(); a++) {
				quorvexProfileIterateValuesForProperty(data.collections[HASH_COLLECTION_VALUES], profile,
					data.properties[a], withIndex ? data.index : nullptr, a, &visited, count, nullptr);
			}
		}
		benchmark::DoNotOptimize(visited);
		// Counts calls, not values found: 4 profiles and 10 properties add 40 per iteration.
		lookups += data.profiles.size() * data.properties.size();
	}
	state.counters["lookups/s"] = benchmark::Counter((double)lookups, benchmark::Counter::kIsRate);
}

void BM_ValuesWithIndex(benchmark::State &state) { iterateAll(state, true); }
void BM_ValuesWithBinarySearch(benchmark::State &state) { iterateAll(state, false); }

} // namespace

BENCHMARK(BM_ValuesWithIndex)->Repetitions(3);
BENCHMARK(BM_ValuesWithBinarySearch)->Repetitions(3);
BENCHMARK_MAIN();
