/* Key types of stored values: how many bytes of a value in the strings collection
 * to read first and how to get its full size, one constant record per stored
 * value type. Types that cannot be read get a key type whose size function records
 * STATUS_UNSUPPORTED_STORED_VALUE_TYPE, so the get fails cleanly. */
#ifndef QUORVEX_COLLECTION_KEY_TYPES_H
#define QUORVEX_COLLECTION_KEY_TYPES_H

#include "collection.h"
#include "storedValue.h"

/* The size function of the key type of unreadable types: records
 * STATUS_UNSUPPORTED_STORED_VALUE_TYPE and returns 0. */
uint32_t quorvexThrowUnsupportedStoredValueType(
	const void *initial,
	quorvexException *exception);

/* Returns the key type for values of the stored type; never null. */
const quorvexCollectionKeyType *quorvexGetCollectionKeyTypeFor(
	quorvexPropertyValueType storedValueType);

#endif
