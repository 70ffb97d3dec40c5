/* Profile records: one distinct variant of a component and the ascending indexes
 * of its values; and the profile offsets, sorted by profile id, through which a
 * profile is found from its id. */
#ifndef QUORVEX_PROFILE_H
#define QUORVEX_PROFILE_H

#include "collection.h"
#include "properties.h"

#pragma pack(push, 1)
typedef struct quorvex_profile_t {
	uint8_t componentIndex; /* position of the component in the data set's list */
	uint32_t profileId;     /* 0 is never a stored profile */
	uint32_t valueCount;
	/* valueCount unsigned 32-bit value indexes follow, ascending */
} quorvexProfile;

typedef struct quorvex_profile_offset_t {
	uint32_t profileId;
	uint32_t offset; /* byte offset of the profile in the profiles collection */
} quorvexProfileOffset;
#pragma pack(pop)

/* The table of first value positions per profile and available property. */
typedef struct quorvex_indices_property_profile_t quorvexIndicesPropertyProfile;

/* The value index at position i of the profile's value indexes. */
static inline uint32_t quorvexProfileValueIndex(const quorvexProfile *profile, uint32_t i) {
	return quorvexReadUInt32((const uint8_t *)(profile + 1) + 4u * i);
}

/* Called for each value visited; returns whether to continue. */
typedef bool (*quorvexProfileIterateMethod)(
	void *state,
	quorvexCollectionItem *valueItem);

/* Sets *profileOffset to the byte offset of the profile with the id and returns
 * profileOffset, or returns null when no profile has the id. Id 0 raises
 * STATUS_EMPTY_PROFILE. */
uint32_t *quorvexProfileGetOffsetForProfileId(
	const quorvexCollection *profileOffsets,
	uint32_t profileId,
	uint32_t *profileOffset,
	quorvexException *exception);

/* The profile with the id, held by the item, or null. */
const quorvexProfile *quorvexProfileGetByProfileId(
	const quorvexCollection *profileOffsets,
	const quorvexCollection *profiles,
	uint32_t profileId,
	quorvexCollectionItem *item,
	quorvexException *exception);

/* Calls the callback for each value of the profile that belongs to the property,
 * in value index order, and returns how many were visited. With an index the start
 * position is one lookup; without it a binary search of the profile's values. */
uint32_t quorvexProfileIterateValuesForProperty(
	const quorvexCollection *values,
	const quorvexProfile *profile,
	const quorvexProperty *property,
	const quorvexIndicesPropertyProfile *index,
	uint32_t availablePropertyIndex,
	void *state,
	quorvexProfileIterateMethod callback,
	quorvexException *exception);

#endif
