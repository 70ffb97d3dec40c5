/* Finding profiles by id and iterating a profile's values for one property. */
#include "profile.h"
#include "indices.h"
#include "value.h"

namespace {

// Comparing instead of subtracting keeps the sign right for unsigned ids: 1 - 4000000000 would
// wrap to a positive number.
int compareProfileId(void *state, quorvexCollectionItem *item, quorvexException *) {
	uint32_t sought = *(const uint32_t *)state;
	uint32_t id = ((const quorvexProfileOffset *)item->data.ptr)->profileId;
	return id < sought ? -1 : (id > sought ? 1 : 0);
}

/* Position in the profile's value indexes of its first value of the property
 * (whose values are the indexes first to last), or -1 when it has none. */
int64_t findStartPosition(const quorvexProfile *profile, uint32_t first, uint32_t last) {
	// Signed 64-bit positions let upper become -1, either at once when the profile has no values
	// or when the search moves below position 0. Both end the loop with nothing found.
	int64_t lower = 0, upper = (int64_t)profile->valueCount - 1, found = -1;
	while (lower <= upper) {
		int64_t middle = lower + (upper - lower) / 2;
		uint32_t valueIndex = quorvexProfileValueIndex(profile, (uint32_t)middle);
		if (valueIndex < first) {
			lower = middle + 1;
		} else if (valueIndex > last) {
			upper = middle - 1;
		} else {
			// This is some value within the range, not necessarily the first, so the loop further
			// down walks back to the start of the run.
			found = middle;
			break;
		}
	}
	if (found < 0) {
		return -1;
	}
	// With value indexes 3, 10, 11, 12, 40 and the range 10 to 12, the search hits position 2
	// (11), steps back to 1 (10) and stops there because 3 is below the range.
	while (found > 0 && quorvexProfileValueIndex(profile, (uint32_t)(found - 1)) >= first) {
		found--;
	}
	return found;
}

} // namespace

uint32_t *quorvexProfileGetOffsetForProfileId(
	const quorvexCollection *profileOffsets,
	uint32_t profileId,
	uint32_t *profileOffset,
	quorvexException *exception) {
	if (profileId == 0) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_EMPTY_PROFILE);
		return NULL;
	}
	// The search below takes count - 1 as its last position, so an empty collection has to be
	// answered first. No exception is set for it.
	if (profileOffsets->count == 0) {
		return NULL;
	}
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	int32_t index = quorvexCollectionBinarySearch(
		profileOffsets, &item, 0, profileOffsets->count - 1,
		&quorvexCollectionKeyTypeProfileOffset, &profileId, compareProfileId, exception);
	if (index < 0) {
		return NULL;
	}
	*profileOffset = ((const quorvexProfileOffset *)item.data.ptr)->offset;
	// The offset was copied out beforehand, since the record must not be read once the item is
	// released.
	quorvexCollectionRelease(&item);
	return profileOffset;
}

const quorvexProfile *quorvexProfileGetByProfileId(
	const quorvexCollection *profileOffsets,
	const quorvexCollection *profiles,
	uint32_t profileId,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	uint32_t offset;
	if (quorvexProfileGetOffsetForProfileId(profileOffsets, profileId, &offset, exception) == NULL) {
		return NULL;
	}
	// The key is a byte offset, not a position in the list. On success the caller's item holds the
	// profile and the caller has to release it.
	quorvexCollectionKey key = { offset, &quorvexCollectionKeyTypeProfile };
	return (const quorvexProfile *)profiles->get(profiles, &key, item, exception);
}

uint32_t quorvexProfileIterateValuesForProperty(
	const quorvexCollection *values,
	const quorvexProfile *profile,
	const quorvexProperty *property,
	const quorvexIndicesPropertyProfile *index,
	uint32_t availablePropertyIndex,
	void *state,
	quorvexProfileIterateMethod callback,
	quorvexException *exception) {
	// This must come before the casts: a firstValueIndex of -1, meaning no values, would otherwise
	// turn into a huge unsigned index.
	if (property->firstValueIndex < 0 || property->lastValueIndex < property->firstValueIndex) {
		return 0;
	}
	uint32_t first = (uint32_t)property->firstValueIndex;
	uint32_t last = (uint32_t)property->lastValueIndex;
	int64_t position;
	if (index != NULL) {
		uint32_t start = quorvexIndicesPropertyProfileLookup(
			index, profile->profileId, availablePropertyIndex);
		// A start at or past valueCount is taken to mean that the profile has no value for the
		// property.
		if (start >= profile->valueCount) {
			return 0;
		}
		position = start;
	} else {
		position = findStartPosition(profile, first, last);
		if (position < 0) {
			return 0;
		}
	}
	uint32_t count = 0;
	quorvexCollectionItem valueItem;
	quorvexCollectionItemInit(&valueItem);
	for (uint32_t i = (uint32_t)position; i < profile->valueCount; i++) {
		uint32_t valueIndex = quorvexProfileValueIndex(profile, i);
		// Value indexes ascend, so the first one above the range ends the run. Testing the
		// exception here also stops the loop after a fetch or callback that set it in the previous
		// round.
		if (valueIndex > last || QUORVEX_EXCEPTION_FAILED(exception)) {
			break;
		}
		if (quorvexValueGet(values, valueIndex, &valueItem, exception) == NULL) {
			continue;
		}
		bool more = callback(state, &valueItem);
		quorvexCollectionRelease(&valueItem);
		// The value at which the callback asks to stop is counted too, while values that could not
		// be fetched are not.
		count++;
		if (!more) {
			break;
		}
	}
	return count;
}
