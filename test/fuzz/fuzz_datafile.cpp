// Fuzz target: any bytes as a Hash data file image. Opens it and, when it opens, reads
// every record the engine reads at start-up and during detection (components, header
// names, properties, profiles with their values per property, the property-profile
// index, values by name). Nothing in a damaged file may make the reader leave it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "component.h"
#include "hashFile.h"
#include "headers.h"
#include "indices.h"
#include "profile.h"
#include "properties.h"
#include "value.h"

namespace {

// Passed as the state pointer to the name callbacks, which need the collections and, for headers,
// the component list filled in first.
struct Image {
	quorvexDataSetHashHeader header;
	quorvexCollection *c[QUORVEX_HASH_COLLECTION_COUNT];
	quorvexList components;
};

// Follows a property record to its name string. The offset is copied before the property item is
// released, as the record may not be valid afterwards. The string's item stays held for the
// caller.
const quorvexString *getPropertyName(void *state, uint32_t index, quorvexCollectionItem *item) {
	Image *image = (Image *)state;
	quorvexCollectionItem propertyItem;
	quorvexCollectionItemInit(&propertyItem);
	const quorvexProperty *p = quorvexPropertyGet(image->c[HASH_COLLECTION_PROPERTIES], index, &propertyItem, nullptr);
	if (p == nullptr) return nullptr;
	int32_t nameOffset = p->nameOffset;
	quorvexCollectionRelease(&propertyItem);
	return quorvexStringGet(image->c[HASH_COLLECTION_STRINGS], (uint32_t)nameOffset, item, nullptr);
}

// Treats the key-value pairs of all components as one sequence. With components of 2 and 3 pairs,
// index 3 becomes 3 - 2 = 1, the second pair of the second component. Returns the name's string
// offset, or -1 past the end or when the string can't be read.
int64_t getHeaderName(void *state, uint32_t index, quorvexCollectionItem *item) {
	Image *image = (Image *)state;
	for (uint32_t i = 0; i < image->components.count; i++) {
		const quorvexComponent *component = (const quorvexComponent *)image->components.items[i].data.ptr;
		if (index < component->keyValuesCount) {
			int32_t key = quorvexComponentGetKeyValuePair(component, (uint16_t)index, nullptr)->key;
			if (quorvexStringGet(image->c[HASH_COLLECTION_STRINGS], (uint32_t)key, item, nullptr) == nullptr) return -1;
			return key;
		}
		index -= component->keyValuesCount;
	}
	return -1;
}

bool countValue(void *state, quorvexCollectionItem *) {
	(*(uint32_t *)state)++;
	// Returns true on every call, so the callback never asks for an early stop.
	return true;
}

// Runs once without and once with the property-profile index, so values are reached both ways.
// Either pointer may be null; without available properties only the profiles are read.
void readProfiles(Image &image, quorvexPropertiesAvailable *available, quorvexIndicesPropertyProfile *index) {
	const quorvexCollection *offsets = image.c[HASH_COLLECTION_PROFILE_OFFSETS];
	for (uint32_t i = 0; i < offsets->count && i < 256; i++) {
		quorvexCollectionItem offsetItem, profileItem;
		quorvexCollectionItemInit(&offsetItem);
		quorvexCollectionItemInit(&profileItem);
		quorvexCollectionKey key = { i, &quorvexCollectionKeyTypeProfileOffset };
		const quorvexProfileOffset *o = (const quorvexProfileOffset *)offsets->get(offsets, &key, &offsetItem, nullptr);
		if (o == nullptr) break;
		uint32_t id = o->profileId;
		quorvexCollectionRelease(&offsetItem);
		QUORVEX_EXCEPTION_CREATE;
		// Looks the profile up by its id instead of using the offset record just read, so repeated
		// or disordered ids in a damaged file reach the lookup too.
		const quorvexProfile *profile = quorvexProfileGetByProfileId(
			offsets, image.c[HASH_COLLECTION_PROFILES], id, &profileItem, exception);
		// One unreadable profile is skipped, whereas an unreadable offset record above ends the
		// loop.
		if (profile == nullptr) continue;
		for (uint32_t a = 0; available != nullptr && a < available->count; a++) {
			quorvexCollectionItem propertyItem;
			quorvexCollectionItemInit(&propertyItem);
			const quorvexProperty *p = quorvexPropertyGet(image.c[HASH_COLLECTION_PROPERTIES],
				available->items[a].propertyIndex, &propertyItem, exception);
			if (p == nullptr) break;
			uint32_t visited = 0;
			// The index is addressed by the position a in the available list, not by the
			// property's index in the file. The property item stays held until both value reads
			// are done.
			quorvexProfileIterateValuesForProperty(image.c[HASH_COLLECTION_VALUES], profile, p,
				index, a, &visited, countValue, exception);
			quorvexCollectionItem valueItem;
			quorvexCollectionItemInit(&valueItem);
			if (quorvexValueGetByName(image.c[HASH_COLLECTION_VALUES], image.c[HASH_COLLECTION_STRINGS],
					p, "True", &valueItem, exception) != nullptr) {
				quorvexCollectionRelease(&valueItem);
			}
			quorvexCollectionRelease(&propertyItem);
			// Keeps a failure on this property from carrying over to the next one.
			QUORVEX_EXCEPTION_CLEAR(exception);
		}
		quorvexCollectionRelease(&profileItem);
	}
}

/* Entries the property-profile index would allocate: the id range times the
 * properties. A damaged id range asks for gigabytes, which is an allocation that
 * fails, not a fault; the fuzzer skips it to stay within its memory limit. */
uint64_t indexEntries(const Image &image, const quorvexPropertiesAvailable *available) {
	const quorvexCollection *offsets = image.c[HASH_COLLECTION_PROFILE_OFFSETS];
	if (offsets->count == 0) return 0;
	// This cast holds only for collections opened from memory, as this target does.
	const uint8_t *records = ((const quorvexCollectionMemory *)offsets->state)->firstByte;
	uint32_t first = quorvexReadUInt32(records);
	uint32_t last = quorvexReadUInt32(records + 8u * (offsets->count - 1));
	// Takes the ids as ascending: first 10, last 14 and 3 properties give 5 * 3 = 15. Widening to
	// 64 bits first keeps the full id range from wrapping to zero.
	return last < first ? 0 : ((uint64_t)last - first + 1) * available->count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size > (1u << 20)) return 0;
	// The copy lives until return, past the freeing of the collections opened over it.
	std::vector<uint8_t> bytes(data, data + size);
	Image image;
	if (bytes.empty() || quorvexHashImageOpen(bytes.data(), (uint32_t)bytes.size(), &image.header, image.c) != STATUS_SUCCESS) {
		return 0;
	}
	QUORVEX_EXCEPTION_CREATE;
	quorvexComponentInitList(image.c[HASH_COLLECTION_COMPONENTS], &image.components,
		image.header.components.count, exception);
	if (QUORVEX_EXCEPTION_OKAY(exception)) {
		quorvexHeaders *headers = quorvexHeadersCreate(true, &image, getHeaderName, exception);
		for (uint32_t i = 0; headers != nullptr && i < image.components.count; i++) {
			// The headers array belongs to the caller, so it is freed at once.
			free(quorvexComponentGetHeaders((const quorvexComponent *)image.components.items[i].data.ptr, headers, nullptr));
		}
		quorvexHeadersFree(headers);
		quorvexPropertiesAvailable *available = quorvexPropertiesCreate(nullptr, &image, getPropertyName, nullptr);
		// Creating the headers may have failed; that status must not reach the index creation.
		QUORVEX_EXCEPTION_CLEAR(exception);
		// The null test must come first because indexEntries reads the available list. Above
		// 4194304 entries the index stays null, and the second readProfiles call then repeats the
		// first.
		quorvexIndicesPropertyProfile *index = available != nullptr && available->count > 0 &&
			indexEntries(image, available) <= (1u << 22) ?
			quorvexIndicesPropertyProfileCreate(image.c[HASH_COLLECTION_PROFILES],
				image.c[HASH_COLLECTION_PROFILE_OFFSETS], available, image.c[HASH_COLLECTION_VALUES], exception) : nullptr;
		readProfiles(image, available, nullptr);
		readProfiles(image, available, index);
		quorvexIndicesPropertyProfileFree(index);
		quorvexPropertiesFree(available);
	}
	// Runs even when filling the list failed, and before the collections its items came from are
	// freed.
	quorvexListFree(&image.components);
	quorvexHashImageFreeCollections(image.c);
	return 0;
}
