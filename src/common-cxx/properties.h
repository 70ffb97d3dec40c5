/* Property records (44 bytes each in the properties collection) and the list of
 * available properties: the properties a caller asked for, resolved against the
 * data file and sorted by name without regard to case. A property's position in
 * that list (its required property index) is how results, values and the
 * property-profile index address it. */
#ifndef QUORVEX_PROPERTIES_H
#define QUORVEX_PROPERTIES_H

#include "collection.h"
#include "stringRecord.h"

#pragma pack(push, 1)
typedef struct quorvex_property_t {
	uint8_t componentIndex;
	uint8_t displayOrder;
	uint8_t isMandatory;
	uint8_t isList;
	uint8_t showValues;
	uint8_t isObsolete;
	uint8_t show;
	uint8_t valueType; /* 4 marks a JavaScript property */
	int32_t defaultValueIndex; /* -1 when none */
	int32_t nameOffset;
	int32_t descriptionOffset; /* -1 when none */
	int32_t categoryOffset;    /* -1 when none */
	int32_t urlOffset;         /* -1 when none */
	int32_t firstValueIndex;   /* -1 when the property has no values */
	int32_t lastValueIndex;    /* inclusive */
	int32_t mapCount;
	int32_t firstMapIndex;
} quorvexProperty;
#pragma pack(pop)

/* Other properties whose values are evidence for a property. */
typedef struct quorvex_evidence_properties_t {
	uint32_t count;
	uint32_t capacity;
	int32_t *items; /* capacity property indexes, null when capacity is 0 */
} quorvexEvidenceProperties;

typedef struct quorvex_property_available_t {
	uint32_t propertyIndex;     /* index in the data file's properties collection */
	quorvexCollectionItem name; /* holds the name string for the life of the list */
	quorvexEvidenceProperties *evidenceProperties;
} quorvexPropertyAvailable;

typedef struct quorvex_properties_available_t {
	uint32_t count;
	uint32_t capacity;
	quorvexPropertyAvailable *items;
} quorvexPropertiesAvailable;

/* The caller's request; see quorvexPropertiesCreate for the order of sources. */
typedef struct quorvex_properties_required_t {
	const char **array;                   /* property names, may be null */
	int32_t count;                        /* names in array */
	const char *string;                   /* names separated by '|', ',' or ' ' */
	const quorvexPropertiesAvailable *existing; /* an earlier data set's list */
} quorvexPropertiesRequired;

/* Returns the name string of the data file's property at the index, held by the
 * item, or null when the index is past the last property. */
typedef const quorvexString *(*quorvexPropertiesGetMethod)(
	void *state,
	uint32_t propertyIndex,
	quorvexCollectionItem *item);

/* Returns how many evidence properties the entry has, writing their indexes into
 * the block when one is given. */
typedef uint32_t (*quorvexEvidencePropertiesGetMethod)(
	void *state,
	quorvexPropertyAvailable *entry,
	quorvexEvidenceProperties *evidenceProperties);

/* A request that asks for every property. */
extern const quorvexPropertiesRequired quorvexPropertiesDefault;

/* Resolves the request (null for every property) against the data file's
 * properties and returns the sorted list, or null when nothing was requested that
 * the data file has or memory ran out. Sources, in order: existing, array (count
 * above 0), string (not empty), otherwise every property. */
quorvexPropertiesAvailable *quorvexPropertiesCreate(
	const quorvexPropertiesRequired *properties,
	void *state,
	quorvexPropertiesGetMethod getPropertyName,
	quorvexEvidencePropertiesGetMethod getEvidenceProperties);

/* Releases every name, frees every evidence block and the list. Null is allowed. */
void quorvexPropertiesFree(quorvexPropertiesAvailable *available);

/* Position of the entry whose name equals the text without regard to case, or -1. */
int quorvexPropertiesGetRequiredPropertyIndexFromName(
	const quorvexPropertiesAvailable *available,
	const char *propertyName);

/* The data file's property index of the entry with the name, or -1. */
int quorvexPropertiesGetPropertyIndexFromName(
	const quorvexPropertiesAvailable *available,
	const char *propertyName);

/* The name string of the entry at the position, or null when out of range. */
const quorvexString *quorvexPropertiesGetNameFromRequiredIndex(
	const quorvexPropertiesAvailable *available,
	int requiredPropertyIndex);

/* Position of the first other entry whose name is longer than the entry's and
 * begins with all of it (compared with case), or -1. */
int quorvexPropertiesGetSiblingIndex(
	const quorvexPropertiesAvailable *available,
	int requiredPropertyIndex);

/* The property record at the index, held by the item, or null. */
const quorvexProperty *quorvexPropertyGet(
	const quorvexCollection *properties,
	uint32_t index,
	quorvexCollectionItem *item,
	quorvexException *exception);

#endif
