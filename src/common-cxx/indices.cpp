/* Building the property-profile index. A profile's value indexes ascend and each
 * property's values form one run in property order, so one pass over a profile's
 * values against the available properties sorted by property index finds the first
 * position of every available property. */
#include "indices.h"

#include <stdlib.h>

#include "allocation.h"
#include "value.h"

/* Failures of building are reported under the public name of the operation. */
#define CREATE "quorvexIndicesPropertyProfileCreate"

// Builds and reads a table with one row per profile id and one column per available property.
// Creation sorts a map of the available properties, takes the id range from the first and last
// offset records, sizes the table and fills it with the no-values marker. It then walks the offset
// records to each profile and overwrites the cells that have values. Failures travel in the shared
// exception, which is tested between the steps, so a failed build ends in one place that frees
// everything. Lookups are plain array reads and change nothing.
typedef struct property_index_t {
	uint32_t availableIndex; /* position in the available properties */
	int16_t propertyIndex;   /* index in the properties collection */
} propertyIndex;

// Ties on the property index are settled by available position, because qsort leaves the order of
// equal elements open. Comparing instead of subtracting keeps the result right for every pair of
// values.
static int comparePropertyIndex(const void *a, const void *b) {
	const propertyIndex *x = (const propertyIndex *)a;
	const propertyIndex *y = (const propertyIndex *)b;
	if (x->propertyIndex != y->propertyIndex) {
		return x->propertyIndex < y->propertyIndex ? -1 : 1;
	}
	return x->availableIndex < y->availableIndex ? -1 : (x->availableIndex > y->availableIndex ? 1 : 0);
}

static propertyIndex *createPropertyIndexes(
	const quorvexPropertiesAvailable *available,
	quorvexException *exception) {
	/* One spare element so that an empty list still allocates. */
	propertyIndex *map = (propertyIndex *)quorvexMalloc(
		((size_t)available->count + 1) * sizeof(propertyIndex));
	if (map == NULL) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "createPropertyIndexes");
		return NULL;
	}
	for (uint32_t i = 0; i < available->count; i++) {
		map[i].availableIndex = i;
		map[i].propertyIndex = (int16_t)available->items[i].propertyIndex;
	}
	// For available properties with property indexes 7, 2, 7 the sorted map holds the available
	// positions 1, 0, 2. addProfile relies on this order to move forward only.
	qsort(map, available->count, sizeof(propertyIndex), comparePropertyIndex);
	return map;
}

// Copies the record out, so no collection item stays held. A failed read gives 0, which is also a
// possible id, so callers must look at the exception and not at the result.
static uint32_t readProfileId(
	const quorvexCollection *profileOffsets,
	uint32_t index,
	quorvexException *exception) {
	quorvexCollectionKey key = { index, &quorvexCollectionKeyTypeProfileOffset };
	quorvexProfileOffset record;
	return quorvexCollectionGetCopy(profileOffsets, &key, &record, sizeof(record), exception) ?
		record.profileId : 0;
}

/* Writes the first position of every available property the profile has values of. */
static void addProfile(
	quorvexIndicesPropertyProfile *index,
	const propertyIndex *map,
	const quorvexProfile *profile,
	const quorvexCollection *values,
	quorvexException *exception) {
	const uint32_t count = index->availablePropertyCount;
	/* Ids outside the range of the offsets records (unsorted data) have no row. */
	if (profile->profileId < index->minProfileId || profile->profileId > index->maxProfileId) {
		return;
	}
	uint32_t *row = index->valueIndexes +
		(size_t)(profile->profileId - index->minProfileId) * count;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	// h is the first map entry not yet passed; it never moves back. Take a map with property
	// indexes 2, 7, 7 and values of properties 2, 2, 5, 7. Value 0 fills the entry for 2 and moves
	// h to 1, values 1 and 2 match nothing, and value 3 fills both entries for 7 with position 3.
	// Then h equals count and the loop ends without reading further values.
	uint32_t h = 0;
	for (uint32_t j = 0; j < profile->valueCount && h < count; j++) {
		const quorvexValue *value = quorvexValueGet(
			values, quorvexProfileValueIndex(profile, j), &item, exception);
		if (value == NULL) {
			if (QUORVEX_EXCEPTION_FAILED(exception)) {
				return;
			}
			continue;
		}
		// Copied first because value points into the item, which must not be read after the
		// release.
		int16_t m = value->propertyIndex;
		quorvexCollectionRelease(&item);
		uint32_t k = h;
		while (k < count && map[k].propertyIndex < m) {
			k++;
		}
		// Every available property lies below this value's property, and later values only have
		// higher ones, so nothing more can match.
		if (k == count) {
			break;
		}
		if (map[k].propertyIndex == m) {
			/* Two available entries may name one property (names differing only in
			 * case); both start where its values start. */
			while (k < count && map[k].propertyIndex == m) {
				// A cell keeps the first position written, so if two offset records lead to the
				// same profile id the earlier record wins and filled counts the cell once.
				if (row[map[k].availableIndex] == QUORVEX_INDICES_NO_VALUES) {
					row[map[k].availableIndex] = j;
					index->filled++;
				}
				k++;
			}
			h = k;
		} else {
			h = k;
		}
	}
}

static void addProfiles(
	quorvexIndicesPropertyProfile *index,
	const propertyIndex *map,
	const quorvexCollection *profiles,
	const quorvexCollection *profileOffsets,
	const quorvexCollection *values,
	quorvexException *exception) {
	quorvexCollectionItem offsetItem;
	quorvexCollectionItem profileItem;
	quorvexCollectionItemInit(&offsetItem);
	quorvexCollectionItemInit(&profileItem);
	// Both items are reused in every round, so each is released before the next get. A failure
	// inside addProfile ends the loop through the exception.
	for (uint32_t i = 0; i < index->profileCount && QUORVEX_EXCEPTION_OKAY(exception); i++) {
		quorvexCollectionKey offsetKey = { i, &quorvexCollectionKeyTypeProfileOffset };
		const quorvexProfileOffset *offset = (const quorvexProfileOffset *)
			profileOffsets->get(profileOffsets, &offsetKey, &offsetItem, exception);
		if (offset == NULL) {
			continue;
		}
		quorvexCollectionKey profileKey = { offset->offset, &quorvexCollectionKeyTypeProfile };
		const quorvexProfile *profile = (const quorvexProfile *)
			profiles->get(profiles, &profileKey, &profileItem, exception);
		if (profile != NULL) {
			addProfile(index, map, profile, values, exception);
			quorvexCollectionRelease(&profileItem);
		}
		quorvexCollectionRelease(&offsetItem);
	}
}

quorvexIndicesPropertyProfile *quorvexIndicesPropertyProfileCreate(
	const quorvexCollection *profiles,
	const quorvexCollection *profileOffsets,
	const quorvexPropertiesAvailable *available,
	const quorvexCollection *values,
	quorvexException *exception) {
	// With this limit the entry check can't refuse anything; the 32-bit limit on the table size
	// still applies.
	return quorvexIndicesPropertyProfileCreateWithin(profiles, profileOffsets, available, values, UINT64_MAX, exception);
}

quorvexIndicesPropertyProfile *quorvexIndicesPropertyProfileCreateWithin(
	const quorvexCollection *profiles,
	const quorvexCollection *profileOffsets,
	const quorvexPropertiesAvailable *available,
	const quorvexCollection *values,
	uint64_t maxEntries,
	quorvexException *exception) {
	if (profiles == NULL || profileOffsets == NULL || available == NULL || values == NULL) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_NULL_POINTER, CREATE);
		return NULL;
	}
	propertyIndex *map = createPropertyIndexes(available, exception);
	if (map == NULL) {
		return NULL;
	}
	quorvexIndicesPropertyProfile *index = (quorvexIndicesPropertyProfile *)
		quorvexMalloc(sizeof(quorvexIndicesPropertyProfile));
	if (index == NULL) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, CREATE);
		free(map);
		return NULL;
	}
	// Set before anything can fail, since the shared failure path hands the index to
	// quorvexIndicesPropertyProfileFree, which frees this pointer.
	index->valueIndexes = NULL;
	index->filled = 0;
	index->profileCount = profileOffsets->count;
	index->availablePropertyCount = available->count;
	index->minProfileId = 0;
	index->maxProfileId = 0;
	index->size = 0;
	// Only the two end records are read, so the range is right only when the records ascend by
	// profile id. Without records both ids stay 0 and the table gets a single row of no-values
	// entries.
	if (index->profileCount > 0) {
		index->minProfileId = readProfileId(profileOffsets, 0, exception);
		index->maxProfileId = readProfileId(profileOffsets, index->profileCount - 1, exception);
	}
	uint64_t size = 0;
	if (QUORVEX_EXCEPTION_OKAY(exception)) {
		if (index->maxProfileId < index->minProfileId) {
			QUORVEX_EXCEPTION_SET_FN(exception, STATUS_BAD_DATA_FORMAT, CREATE);
		} else {
			// Worked out in 64 bits: at most 2^32 ids times 2^32 - 1 properties still fits. Ids
			// 100 to 103 with 3 properties give 4 * 3 = 12 entries.
			size = ((uint64_t)index->maxProfileId - index->minProfileId + 1) *
				index->availablePropertyCount;
			if (size > maxEntries) {
				/* The ids span far more than the data the file holds. */
				QUORVEX_EXCEPTION_SET_FN(exception, STATUS_BAD_DATA_FORMAT, CREATE);
			} else if (size > UINT32_MAX) {
				QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, CREATE);
			}
		}
	}
	if (QUORVEX_EXCEPTION_OKAY(exception)) {
		index->size = (uint32_t)size;
		/* One spare entry so that an empty table still allocates. */
		index->valueIndexes = (uint32_t *)quorvexMalloc(((size_t)size + 1) * sizeof(uint32_t));
		if (index->valueIndexes == NULL) {
			QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, CREATE);
		}
	}
	if (QUORVEX_EXCEPTION_OKAY(exception)) {
		for (uint64_t i = 0; i < size; i++) {
			index->valueIndexes[i] = QUORVEX_INDICES_NO_VALUES;
		}
		addProfiles(index, map, profiles, profileOffsets, values, exception);
	}
	// The map serves only the build; the finished index keeps no pointer to it.
	free(map);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		quorvexIndicesPropertyProfileFree(index);
		return NULL;
	}
	return index;
}

uint32_t quorvexIndicesPropertyProfileLookup(
	const quorvexIndicesPropertyProfile *index,
	uint32_t profileId,
	uint32_t availablePropertyIndex) {
	// The range test must come before the subtraction below, which would wrap for an id under the
	// minimum. With ids from 100 and 3 properties, id 102 and property 1 read entry 2 * 3 + 1 = 7.
	if (profileId < index->minProfileId ||
		profileId > index->maxProfileId ||
		availablePropertyIndex >= index->availablePropertyCount) {
		return QUORVEX_INDICES_NO_VALUES;
	}
	return index->valueIndexes[
		(size_t)(profileId - index->minProfileId) * index->availablePropertyCount +
		availablePropertyIndex];
}

void quorvexIndicesPropertyProfileFree(quorvexIndicesPropertyProfile *index) {
	if (index != NULL) {
		free(index->valueIndexes);
		free(index);
	}
}
