/* Value records: one possible value of one property, 14 bytes, in the values
 * collection. The values of a property form one run sorted by name in byte order. */
#ifndef QUORVEX_VALUE_H
#define QUORVEX_VALUE_H

#include "collection.h"
#include "properties.h"

#pragma pack(push, 1)
typedef struct quorvex_value_t {
	int16_t propertyIndex;
	int32_t nameOffset;
	int32_t descriptionOffset; /* -1 when absent */
	int32_t urlOffset;         /* negative when absent */
} quorvexValue;
#pragma pack(pop)

/* The value record at the index, held by the item, or null. */
const quorvexValue *quorvexValueGet(
	const quorvexCollection *values,
	uint32_t index,
	quorvexCollectionItem *item,
	quorvexException *exception);

/* The value of the property whose name is exactly the text, held by the item, or
 * null when the property has none such. */
const quorvexValue *quorvexValueGetByName(
	const quorvexCollection *values,
	const quorvexCollection *strings,
	const quorvexProperty *property,
	const char *name,
	quorvexCollectionItem *item,
	quorvexException *exception);

#endif
