/* Overridable properties, override value arrays and the readers of override and
 * profile-id evidence. Field names are compared without regard to case; the "QVX_"
 * prefix is dropped only from names longer than five characters, so a field made of
 * the prefix and one character keeps it. */
#include "overrides.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "allocation.h"

// Turns evidence fields into override texts and profile ids. A filter first picks the overridable
// properties; extraction then runs over the query and cookie pairs, matches each field name
// against those properties and stores the text in a value array, which owns its strings. The
// boolean passed back through the iteration means that room is left, not that a pair matched.
// Profile ids take a separate route: they are parsed from one pair and handed to a callback
// without being stored.
static const char overridePrefix[] = "QVX_";
static const size_t overridePrefixLength = sizeof(overridePrefix) - 1;
static const char profileIdsField[] = "ProfileIds";

/* A string record's size counts the NUL in a signed 16-bit number. */
static const size_t maxTextLength = INT16_MAX - 1;

/* Drops the "QVX_" prefix from a field name longer than five characters. */
static void skipPrefix(const char **field, size_t *length) {
	// The length test comes first, so the comparison finds all the prefix characters inside the
	// field.
	if (*field != NULL && *length > overridePrefixLength + 1 &&
		quorvexStringCompareLength(*field, overridePrefix, overridePrefixLength) == 0) {
		*field += overridePrefixLength;
		*length -= overridePrefixLength;
	}
}

quorvexOverridePropertyArray *quorvexOverridePropertiesCreate(
	quorvexPropertiesAvailable *available,
	void *state,
	quorvexOverridesFilterMethod filter) {
	if (available == NULL || filter == NULL) {
		return NULL;
	}
	// The first pass only counts, so that the header and its entries fit in a single allocation.
	uint32_t passing = 0;
	for (uint32_t i = 0; i < available->count; i++) {
		if (filter(state, i)) {
			passing++;
		}
	}
	if (passing == 0) {
		return NULL;
	}
	quorvexOverridePropertyArray *properties = (quorvexOverridePropertyArray *)
		quorvexMalloc(sizeof(quorvexOverridePropertyArray) +
			(size_t)passing * sizeof(quorvexOverrideProperty));
	if (properties == NULL) {
		return NULL;
	}
	properties->count = 0;
	properties->capacity = passing;
	properties->items = (quorvexOverrideProperty *)(properties + 1);
	properties->prefix = true;
	/* The filter is asked again rather than remembered; a filter that changed its
	 * answer still cannot overfill the array. */
	for (uint32_t i = 0; i < available->count && properties->count < passing; i++) {
		if (filter(state, i)) {
			quorvexOverrideProperty *entry = &properties->items[properties->count++];
			entry->requiredPropertyIndex = (int32_t)i;
			// Points into the available properties, which must therefore outlive this array.
			entry->available = &available->items[i];
		}
	}
	return properties;
}

void quorvexOverridePropertiesFree(quorvexOverridePropertyArray *properties) {
	// The entries lie in the same block as the header, so one free releases both.
	free(properties);
}

quorvexOverrideValueArray *quorvexOverrideValuesCreate(uint32_t capacity) {
	quorvexOverrideValueArray *values = (quorvexOverrideValueArray *)quorvexMalloc(
		sizeof(quorvexOverrideValueArray) + (size_t)capacity * sizeof(quorvexOverrideValue));
	if (values == NULL) {
		return NULL;
	}
	values->count = 0;
	values->capacity = capacity;
	values->items = capacity == 0 ? NULL : (quorvexOverrideValue *)(values + 1);
	// The strings must start as null: addOverride tests them before reusing a buffer, and freeing
	// walks the full capacity.
	for (uint32_t i = 0; i < capacity; i++) {
		values->items[i].requiredPropertyIndex = 0;
		values->items[i].string = NULL;
		values->items[i].allocated = 0;
	}
	return values;
}

void quorvexOverrideValuesFree(quorvexOverrideValueArray *values) {
	if (values == NULL) {
		return;
	}
	// Goes by capacity and not count, so a buffer held by an entry beyond the count is freed as
	// well.
	for (uint32_t i = 0; i < values->capacity; i++) {
		free(values->items[i].string);
	}
	free(values);
}

/* Stores the first length characters of text as the property's override. */
static bool addOverride(
	quorvexOverrideValueArray *values,
	int32_t requiredPropertyIndex,
	const char *text,
	size_t length) {
	// A field that names no overridable property arrives here as -1. Reporting the room left lets
	// the iteration go on to the next pair.
	if (requiredPropertyIndex < 0) {
		return values->count < values->capacity;
	}
	// Checked before the search for an existing entry, so once the array is full even a property
	// already in it keeps its text.
	if (values->count >= values->capacity) {
		return false;
	}
	quorvexOverrideValue *entry = NULL;
	for (uint32_t i = 0; i < values->count; i++) {
		if (values->items[i].requiredPropertyIndex == requiredPropertyIndex) {
			entry = &values->items[i];
			break;
		}
	}
	// A new entry may still hold a buffer from earlier use; the size check below decides whether
	// it can serve again.
	if (entry == NULL) {
		entry = &values->items[values->count++];
		entry->requiredPropertyIndex = requiredPropertyIndex;
	}
	if (length > maxTextLength) {
		length = maxTextLength;
	}
	// Two bytes for the size field and one for the NUL. The text abc needs 6 bytes and is stored
	// with size 4.
	size_t needed = length + 3;
	if (entry->string == NULL || entry->allocated < needed) {
		// The old text is about to be overwritten, so it is freed rather than copied by a
		// reallocation. If the new allocation fails the entry stays counted, with a null string.
		free(entry->string);
		entry->string = (quorvexString *)quorvexMalloc(needed);
		if (entry->string == NULL) {
			entry->allocated = 0;
			return false;
		}
		entry->allocated = (uint32_t)needed;
	}
	entry->string->size = (int16_t)(length + 1);
	char *target = &entry->string->value;
	if (length > 0) {
		memcpy(target, text, length);
	}
	target[length] = '\0';
	// False here can follow a successful store: with capacity 1, the first override is kept and
	// the iteration is told to stop.
	return values->count < values->capacity;
}

bool quorvexOverrideValuesAdd(
	quorvexOverrideValueArray *values,
	int32_t requiredPropertyIndex,
	const char *text) {
	if (values == NULL) {
		return false;
	}
	// The scan stops one character past the longest text kept, which is enough for addOverride to
	// see that it must cut. A null text is stored as an empty string.
	return addOverride(
		values,
		requiredPropertyIndex,
		text,
		text == NULL ? 0 : strnlen(text, maxTextLength + 1));
}

static int32_t getOverrideIndex(
	const quorvexOverridePropertyArray *properties,
	const char *field,
	size_t length) {
	// Linear search; the first property with a matching name wins, and -1 means none matched.
	for (uint32_t i = 0; i < properties->count; i++) {
		const quorvexOverrideProperty *property = &properties->items[i];
		const char *name = quorvexStringText(
			(const quorvexString *)property->available->name.data.ptr);
		if (quorvexStringEqualsIgnoringCase(field, length, name, strlen(name))) {
			return property->requiredPropertyIndex;
		}
	}
	return -1;
}

// Carries both arrays through the single state pointer of the evidence iteration. It lives on the
// caller's stack and borrows the arrays.
typedef struct extract_state_t {
	const quorvexOverridePropertyArray *properties;
	quorvexOverrideValueArray *values;
} extractState;

static bool extractFromPair(void *state, quorvexEvidenceKeyValuePair *pair) {
	extractState *extract = (extractState *)state;
	const char *field = pair->field;
	size_t fieldLength = field == NULL ? 0 : pair->fieldLength;
	if (extract->properties->prefix) {
		skipPrefix(&field, &fieldLength);
	}
	int32_t index = getOverrideIndex(extract->properties, field, fieldLength);
	/* The parsed value is taken up to its NUL but never past its length. */
	size_t length = pair->parsedValue == NULL ? 0 : strnlen(pair->parsedValue, pair->parsedLength);
	return addOverride(extract->values, index, pair->parsedValue, length);
}

uint32_t quorvexOverridesExtractFromEvidence(
	const quorvexOverridePropertyArray *properties,
	quorvexOverrideValueArray *values,
	quorvexEvidenceKeyValuePairArray *evidence) {
	if (properties == NULL || values == NULL) {
		return 0;
	}
	extractState state = { properties, values };
	return quorvexEvidenceIterate(
		evidence, EVIDENCE_QUERY | EVIDENCE_COOKIE, &state, extractFromPair);
}

/* Converts a run of ASCII digits as glibc's atol does: saturating at LONG_MAX on
 * overflow, computed without signed overflow. */
static long convertDigits(const char *digits, size_t length) {
	unsigned long value = 0;
	for (size_t i = 0; i < length; i++) {
		unsigned long digit = (unsigned long)(digits[i] - '0');
		// Tests before multiplying whether value * 10 + digit would pass LONG_MAX. With a 32-bit
		// long, 214748364 followed by 7 gives exactly 2147483647, while followed by 8 it
		// saturates.
		if (value > ((unsigned long)LONG_MAX - digit) / 10) {
			return LONG_MAX;
		}
		value = value * 10 + digit;
	}
	return (long)value;
}

static bool isDigit(char c) {
	return c >= '0' && c <= '9';
}

bool quorvexOverrideProfileIds(
	const quorvexEvidenceKeyValuePair *pair,
	void *state,
	quorvexOverrideProfileIdMethod callback) {
	if (pair == NULL || pair->field == NULL || callback == NULL) {
		return true;
	}
	const char *field = pair->field;
	size_t fieldLength = pair->fieldLength;
	// Moves only the local copies; the pair itself stays as it was.
	skipPrefix(&field, &fieldLength);
	if (!quorvexStringEqualsIgnoringCase(field, fieldLength, profileIdsField, sizeof(profileIdsField) - 1)) {
		return true;
	}
	// The raw value stands in when there is no parsed one. Text and length must come from the same
	// source, since the scan is bounded by the length and not by a NUL.
	const char *value = pair->parsedValue != NULL ? pair->parsedValue : pair->value;
	size_t length = pair->parsedValue != NULL ? pair->parsedLength : pair->valueLength;
	if (value == NULL) {
		return true;
	}
	size_t i = 0;
	while (i < length) {
		// Anything but a digit separates ids, a minus sign included: 12|34,-5 yields 12, 34 and 5.
		if (!isDigit(value[i])) {
			i++;
			continue;
		}
		size_t start = i;
		while (i < length && isDigit(value[i])) {
			i++;
		}
		long id = convertDigits(value + start, i - start);
		if (id >= 0) {
			callback(state, (uint32_t)(unsigned long)id);
		}
	}
	return true;
}
