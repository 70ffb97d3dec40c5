/* The property-profile index: for every profile id in the data set's range and every
 * available property, the position in the profile's value indexes where that
 * property's values start. It replaces the binary search of a profile's values by
 * one array read, at the cost of 4 bytes per (profile id, available property) pair.
 * Built once while a data set is initialised, read-only afterwards. */
#ifndef QUORVEX_INDICES_H
#define QUORVEX_INDICES_H

#include <stdint.h>

#include "collection.h"
#include "exceptions.h"
#include "profile.h"
#include "properties.h"

/* The entry of a profile without values of the property; never below a count. */
#define QUORVEX_INDICES_NO_VALUES UINT32_MAX

struct quorvex_indices_property_profile_t {
	uint32_t *valueIndexes;          /* size entries */
	uint32_t availablePropertyCount; /* available properties when built */
	uint32_t minProfileId;           /* id of the first profile offset record */
	uint32_t maxProfileId;           /* id of the last profile offset record */
	uint32_t profileCount;           /* profile offset records */
	uint32_t size;                   /* (max - min + 1) * availablePropertyCount */
	uint32_t filled;                 /* entries written while building */
};

/* Builds the index over every profile. Returns null with the exception set when
 * memory runs out or the table would exceed 2^32 - 1 entries
 * (STATUS_INSUFFICIENT_MEMORY), when a record cannot be read (the collection's
 * status), or when the last profile id is below the first (STATUS_BAD_DATA_FORMAT).
 * Free with quorvexIndicesPropertyProfileFree. */
quorvexIndicesPropertyProfile *quorvexIndicesPropertyProfileCreate(
	const quorvexCollection *profiles,
	const quorvexCollection *profileOffsets,
	const quorvexPropertiesAvailable *available,
	const quorvexCollection *values,
	quorvexException *exception);

/* As quorvexIndicesPropertyProfileCreate, refusing with STATUS_BAD_DATA_FORMAT,
 * before anything is allocated for the table, an index of more than maxEntries
 * entries: a data set bounds the table by its file's size, so that a small file
 * whose profile ids lie far apart cannot claim gigabytes. */
quorvexIndicesPropertyProfile *quorvexIndicesPropertyProfileCreateWithin(
	const quorvexCollection *profiles,
	const quorvexCollection *profileOffsets,
	const quorvexPropertiesAvailable *available,
	const quorvexCollection *values,
	uint64_t maxEntries,
	quorvexException *exception);

/* The position of the profile's first value of the available property, or a number
 * not below the profile's value count (QUORVEX_INDICES_NO_VALUES) when it has none.
 * An id outside the index's range or a position outside the available properties
 * gives QUORVEX_INDICES_NO_VALUES. */
uint32_t quorvexIndicesPropertyProfileLookup(
	const quorvexIndicesPropertyProfile *index,
	uint32_t profileId,
	uint32_t availablePropertyIndex);

/* Frees the entries and the index. Null is allowed. */
void quorvexIndicesPropertyProfileFree(quorvexIndicesPropertyProfile *index);

#endif
