/* Stored value types: how the values of a property are kept in the strings
 * collection of a data set. The codes are fixed by the data file format. A
 * property's valueType names one of them; rendering (stringBuilder) and reading
 * (quorvexStoredValueGet, through the key types of collectionKeyTypes) switch on
 * it. Codes without a name here (7, 10, above 13) can be neither read nor
 * rendered. */
#ifndef QUORVEX_STORED_VALUE_H
#define QUORVEX_STORED_VALUE_H

#include <stdint.h>

#include "collection.h"
#include "exceptions.h"

typedef enum quorvex_property_value_type_e {
	VALUE_TYPE_STRING = 0,       /* int16 size, then size bytes ending in NUL */
	VALUE_TYPE_INTEGER = 1,      /* int32 */
	VALUE_TYPE_DOUBLE = 2,       /* declared type only; values are text */
	VALUE_TYPE_BOOLEAN = 3,      /* declared type only; values are text */
	VALUE_TYPE_JAVASCRIPT = 4,   /* declared type only; values are JavaScript text */
	VALUE_TYPE_FLOAT = 5,        /* IEEE 754 single precision */
	VALUE_TYPE_BYTE = 6,         /* uint8 */
	VALUE_TYPE_IP_ADDRESS = 8,   /* int16 size (4 or 16), then the address bytes */
	VALUE_TYPE_WKB = 9,          /* int16 size, then standard well-known binary */
	VALUE_TYPE_ANGLE_90 = 11,    /* int16 v meaning v * 90 / 32767 */
	VALUE_TYPE_ANGLE_180 = 12,   /* int16 v meaning v * 180 / 32767 */
	VALUE_TYPE_WKB_REDUCED = 13, /* int16 size, then reduced well-known binary */
} quorvexPropertyValueType;

/* Gets the value of the stored type at the byte offset of the strings collection
 * into the item, which the caller releases. Returns the value's bytes (the size
 * field first for the sized types), or null. Reads nothing and returns null when
 * the exception has already failed. */
const void *quorvexStoredValueGet(
	const quorvexCollection *strings,
	uint32_t offset,
	quorvexPropertyValueType storedValueType,
	quorvexCollectionItem *item,
	quorvexException *exception);

#endif
