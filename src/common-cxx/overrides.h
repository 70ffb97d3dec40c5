/* Property value overrides carried by evidence. Properties answered in the browser
 * (by a JavaScript snippet) can have their answer sent back as a query or cookie
 * field named after the property, optionally with the prefix "QVX_"; the results then
 * keep that text as the property's only value. The data set holds the overridable
 * properties, read-only and shared; each results record owns an override value array
 * that detection fills and value reads consult. The profile-id reader turns a
 * QVX_ProfileIds field into profile ids for the detection to apply. */
#ifndef QUORVEX_OVERRIDES_H
#define QUORVEX_OVERRIDES_H

#include <stdbool.h>
#include <stdint.h>

#include "evidence.h"
#include "properties.h"
#include "stringRecord.h"

typedef struct quorvex_override_property_t {
	int32_t requiredPropertyIndex;       /* position in the available properties */
	quorvexPropertyAvailable *available; /* that entry, not owned */
} quorvexOverrideProperty;

typedef struct quorvex_override_property_array_t {
	uint32_t count;
	uint32_t capacity;
	quorvexOverrideProperty *items; /* capacity entries directly after these fields */
	bool prefix;                    /* evidence field names carry "QVX_" */
} quorvexOverridePropertyArray;

typedef struct quorvex_override_value_t {
	int32_t requiredPropertyIndex;
	quorvexString *string; /* owned string record (size, text, NUL), or null */
	uint32_t allocated;    /* bytes allocated for string, 0 when none */
} quorvexOverrideValue;

typedef struct quorvex_override_value_array_t {
	uint32_t count;
	uint32_t capacity;
	quorvexOverrideValue *items; /* capacity entries after these fields, or null */
} quorvexOverrideValueArray;

/* Returns whether the available property at the position can be overridden. */
typedef bool (*quorvexOverridesFilterMethod)(void *state, uint32_t requiredPropertyIndex);

/* Receives one profile id read from evidence. */
typedef void (*quorvexOverrideProfileIdMethod)(void *state, uint32_t profileId);

/* Returns the available properties that pass the filter, in position order, with
 * prefix set; null when none passes or memory runs out. Free with
 * quorvexOverridePropertiesFree. */
quorvexOverridePropertyArray *quorvexOverridePropertiesCreate(
	quorvexPropertiesAvailable *available,
	void *state,
	quorvexOverridesFilterMethod filter);

void quorvexOverridePropertiesFree(quorvexOverridePropertyArray *properties);

/* Returns an empty array of the capacity, or null when memory runs out. */
quorvexOverrideValueArray *quorvexOverrideValuesCreate(uint32_t capacity);

/* Frees every entry's string, then the array. Null is allowed. */
void quorvexOverrideValuesFree(quorvexOverrideValueArray *values);

/* Sets the override text of the property (one entry per property, reusing its
 * buffer when large enough) and returns whether the array still has room. A full
 * array or a negative index changes nothing. When the text's buffer cannot be
 * allocated the entry is left without a string (string null) and false is returned.
 * Texts longer than 32766 characters are cut to that length, the most a string
 * record can hold. */
bool quorvexOverrideValuesAdd(
	quorvexOverrideValueArray *values,
	int32_t requiredPropertyIndex,
	const char *text);

/* Stores an override for every query and cookie pair of the evidence that names an
 * overridable property, in storage order (so a later pair wins), stopping once the
 * array is full. Returns the number of query and cookie pairs examined. */
uint32_t quorvexOverridesExtractFromEvidence(
	const quorvexOverridePropertyArray *properties,
	quorvexOverrideValueArray *values,
	quorvexEvidenceKeyValuePairArray *evidence);

/* When the pair's field is ProfileIds (with or without "QVX_", any case), calls the
 * callback with every id of its parsed value: runs of digits separated by anything
 * else, each converted as atol converts it. Always returns true, so that it can be
 * the body of an evidence iteration. */
bool quorvexOverrideProfileIds(
	const quorvexEvidenceKeyValuePair *pair,
	void *state,
	quorvexOverrideProfileIdMethod callback);

#endif
