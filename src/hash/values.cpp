/* Property values of results: overrides first, then the profile of the result that
 * answers for the property's component; and the reasons a property has none. */
#include <stdlib.h>
#include <string.h>

#include "hash.h"
#include "profile.h"
#include "resultsHash.h"
#include "stringRecord.h"
#include "value.h"

namespace {

// Reads a property's values from the results and explains why there are none. A read releases what
// the previous one left, tries the overrides, and only without them goes from the property to its
// component, the result answering for it and that result's profile. Values are addressed in place
// when the collections are in memory and the property-profile index exists; otherwise the
// collections' iteration calls back for them. The values list and property item are shared state:
// reading values, asking for a reason or testing for values ends the use of items returned
// earlier.
const char *const REASON_MESSAGES[] = {
	"There were no values because the difference limit was exceeded so the results are invalid.",
	"There were no values because no hash nodes were matched in the evidence.",
	"The property index provided is invalid, either the property does not exist, or the data set has been initialized without it.",
	"None of the results contain a value for the requested property.",
	"The evidence required to determine this property was not supplied. The most common evidence passed to this engine is 'header.user-agent'.",
	NULL,
	"No matching profiles could be found for the supplied evidence. A 'best guess' can be returned by configuring more lenient matching rules. See " QUORVEX_FALSE_POSITIVE_DOCS_URL,
	NULL,
	"The reason for missing values is unknown."
};

/* Items pointing at an override's string belong to the overrides array: their
 * collection releases nothing. */
void releaseNothing(quorvexCollectionItem *item) {
	quorvexDataReset(&item->data);
}

quorvexCollection overrideStrings = { NULL, releaseNothing, NULL, NULL, 0, 0, 0, "CollectionOverride" };

// Initialising the property item after its release lets this run again without giving the same
// item back twice. The list remains ready for adding, which the readers do without another
// initialisation.
void releaseValues(quorvexResultsHash *results) {
	quorvexCollectionRelease(&results->propertyItem);
	quorvexCollectionItemInit(&results->propertyItem);
	quorvexListRelease(&results->values);
}

// The last test turns away entries whose property index does not fit a signed 32-bit number, the
// ones the JSON writer sees as negative after its cast.
bool validIndex(const quorvexResultsHash *results, int index) {
	const quorvexPropertiesAvailable *available = results->dataSet->b.available;
	return index >= 0 && available != NULL && (uint32_t)index < available->count &&
		available->items[index].propertyIndex <= INT32_MAX;
}

/* Fetches the available property's record into the results' property item. */
const quorvexProperty *fetchProperty(quorvexResultsHash *results, int index, quorvexException *exception) {
	const quorvexDataSetHash *dataSet = results->dataSet;
	// This overwrites the item without releasing it, so callers run releaseValues first. They also
	// check the index against the available count, as the lookup below does not.
	quorvexCollectionItemInit(&results->propertyItem);
	return quorvexPropertyGet(dataSet->properties, dataSet->b.available->items[index].propertyIndex,
		&results->propertyItem, exception);
}

// Returns how many strings were added; 0 sends the caller on to the profiles. Several entries for
// the same property add one value apiece, in the order of the array.
uint32_t addOverrides(quorvexResultsHash *results, int index) {
	uint32_t added = 0;
	const quorvexOverrideValueArray *overrides = results->overrides;
	for (uint32_t i = 0; overrides != NULL && i < overrides->count; i++) {
		const quorvexOverrideValue *entry = &overrides->items[i];
		if (entry->requiredPropertyIndex != index || entry->string == NULL) {
			continue;
		}
		quorvexCollectionItem item;
		item.data.ptr = (uint8_t *)entry->string;
		item.data.allocated = 0;
		// The record is a two-byte length followed by its bytes, so a size of 6 gives 8 used
		// bytes.
		item.data.used = (uint32_t)entry->string->size + 2;
		item.handle = NULL;
		item.collection = &overrideStrings;
		if (!quorvexListAdd(&results->values, &item)) {
			break;
		}
		added++;
	}
	return added;
}

typedef struct {
	quorvexResultsHash *results;
	quorvexException *exception;
} addState;

// Once the list is full this still returns true, so that the iteration goes on and its count
// covers the values that did not fit. False is kept for a string that could not be fetched.
bool addValue(void *s, quorvexCollectionItem *valueItem) {
	addState *state = (addState *)s;
	quorvexList *list = &state->results->values;
	if (list->count < list->capacity) {
		const quorvexValue *value = (const quorvexValue *)valueItem->data.ptr;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		if (quorvexStringGet(state->results->dataSet->strings, (uint32_t)value->nameOffset, &item, state->exception) == NULL) {
			return false;
		}
		quorvexListAdd(list, &item);
	}
	return true;
}

/* The string record at the offset of a memory strings collection, as its get finds it
 * (the same bound checks), or null where the get would refuse it. */
inline const uint8_t *stringInMemory(const quorvexCollection *strings, const uint8_t *bytes, uint32_t offset) {
	const uint32_t size = strings->size;
	// The offset is compared first so that the unsigned subtraction cannot wrap.
	if (offset >= size || size - offset < quorvexCollectionKeyTypeString.initialBytesCount) {
		return NULL;
	}
	const int16_t length = quorvexReadInt16(bytes + offset);
	// A negative length counts as 0. With 10 bytes left, a length of 8 needs 10 and passes, while
	// 9 needs 11 and gives null.
	return 2u + (uint32_t)(length > 0 ? length : 0) <= size - offset ? bytes + offset : NULL;
}

/* quorvexProfileIterateValuesForProperty with addValue, where the values and strings
 * are memory collections and the property-profile index is built: each record is
 * addressed in place, with the bound checks of the collections' gets, rather than
 * fetched into an item and released. A record a get would refuse is asked of the
 * get itself, so that its failure is recorded as it always is. */
uint32_t addValuesInMemory(
	quorvexResultsHash *results,
	const quorvexProfile *profile,
	const quorvexProperty *property,
	uint32_t index,
	const uint8_t *valueBytes,
	const uint8_t *stringBytes,
	quorvexException *exception) {
	const quorvexDataSetHash *dataSet = results->dataSet;
	if (property->firstValueIndex < 0 || property->lastValueIndex < property->firstValueIndex) {
		return 0;
	}
	const uint32_t last = (uint32_t)property->lastValueIndex;
	// The lookup takes the available-property index, not the property's index in the data set, and
	// gives the position in the profile where this property's values start. A position at or past
	// the value count means the profile has none.
	const uint32_t start = quorvexIndicesPropertyProfileLookup(dataSet->b.indexPropertyProfile, profile->profileId, index);
	if (start >= profile->valueCount) {
		return 0;
	}
	const quorvexCollection *values = dataSet->values;
	const quorvexCollection *strings = dataSet->strings;
	// A record must have room for the larger of the element size and the bytes the key type reads
	// first.
	uint32_t needed = values->elementSize;
	if (quorvexCollectionKeyTypeValue.initialBytesCount > needed) {
		needed = quorvexCollectionKeyTypeValue.initialBytesCount;
	}
	quorvexList *list = &results->values;
	uint32_t count = 0;
	for (uint32_t i = start; i < profile->valueCount; i++) {
		const uint32_t valueIndex = quorvexProfileValueIndex(profile, i);
		// Stopping here relies on the profile's value indexes ascending. With a last index of 40
		// and the indexes 38, 39 and 41 from the start position, two values are counted and 41
		// ends the loop.
		if (valueIndex > last || QUORVEX_EXCEPTION_FAILED(exception)) {
			break;
		}
		// The product is taken in 64 bits: index 400000000 with 12-byte elements gives 4800000000,
		// which would wrap in 32 bits and could pass the bound check.
		const uint64_t offset = (uint64_t)valueIndex * values->elementSize;
		if (valueIndex >= values->count || offset + needed > values->size) {
			quorvexCollectionItem refused;
			quorvexCollectionItemInit(&refused);
			// A refused value is not counted. If the get recorded a failure, the exception test at
			// the top of the next turn ends the loop.
			if (quorvexValueGet(values, valueIndex, &refused, exception) == NULL) {
				continue;
			}
			quorvexCollectionRelease(&refused);
		}
		count++;
		// The value has been counted already, so a full list skips only the string work and the
		// caller still learns the total it needs.
		if (list->count >= list->capacity) {
			continue;
		}
		const quorvexValue *value = (const quorvexValue *)(valueBytes + offset);
		const uint32_t nameOffset = (uint32_t)value->nameOffset;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		const uint8_t *name = stringInMemory(strings, stringBytes, nameOffset);
		if (name == NULL) {
			/* The get refuses it too and records why; the iteration ends there. */
			quorvexStringGet(strings, nameOffset, &item, exception);
			break;
		}
		// The item points into the collection's own memory. Its used size is everything from the
		// string to the end of the collection, so the length of the text has to come from the
		// record, not from this field.
		item.data.ptr = (uint8_t *)name;
		item.data.used = strings->size - nameOffset;
		item.collection = (quorvexCollection *)strings;
		quorvexListAdd(list, &item);
	}
	return count;
}

// The caller compares the return value with the list's count to detect a list that was too small,
// so both routes have to report the values found rather than the values stored.
uint32_t addValuesFromProfile(
	quorvexResultsHash *results,
	const quorvexProfile *profile,
	const quorvexProperty *property,
	int index,
	quorvexException *exception) {
	const quorvexDataSetHash *dataSet = results->dataSet;
	const uint8_t *valueBytes = quorvexCollectionMemoryFixedBytes(dataSet->values);
	const uint8_t *stringBytes = quorvexCollectionMemoryVariableBytes(dataSet->strings);
	if (valueBytes != NULL && stringBytes != NULL && dataSet->b.indexPropertyProfile != NULL) {
		return addValuesInMemory(results, profile, property, (uint32_t)index, valueBytes, stringBytes, exception);
	}
	addState state = { results, exception };
	return quorvexProfileIterateValuesForProperty(dataSet->values, profile, property,
		dataSet->b.indexPropertyProfile, (uint32_t)index, &state, addValue, exception);
}

/* The profile record at the offset of a memory profiles collection, with the bound
 * checks its get makes (the header, then the value indexes it counts), or null where
 * the collection is not in memory or the get would refuse the record: the get is
 * then asked, and records the failure. */
inline const quorvexProfile *profileInMemory(const quorvexCollection *profiles, uint32_t offset) {
	const uint8_t *bytes = quorvexCollectionMemoryVariableBytes(profiles);
	const uint32_t size = profiles->size;
	if (bytes == NULL || offset >= size || size - offset < quorvexCollectionKeyTypeProfile.initialBytesCount) {
		return NULL;
	}
	const quorvexProfile *profile = (const quorvexProfile *)(bytes + offset);
	// The value count can be read only after the header check above. The sum is in 64 bits because
	// a count of 1073741824 times 4 would wrap to 0 and let a truncated record through.
	const uint64_t needed = quorvexCollectionKeyTypeProfile.initialBytesCount + 4u * (uint64_t)profile->valueCount;
	return needed <= size - offset ? profile : NULL;
}

/* Fills the values list from the result's profile for the property's component,
 * growing the list to exactly the number of values when it is too small. False on
 * a failure. */
bool addValuesFromResult(
	quorvexResultsHash *results,
	const quorvexResultHash *result,
	const quorvexProperty *property,
	int index,
	quorvexException *exception) {
	const quorvexDataSetHash *dataSet = results->dataSet;
	// The component index needs no check here: the result came from the component lookup, which
	// gives null for an index outside the data set.
	int32_t offset = result->profileOffsets[property->componentIndex];
	if (offset == -1) {
		return true;
	}
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	const quorvexProfile *profile = profileInMemory(dataSet->profiles, (uint32_t)offset);
	if (profile == NULL) {
		quorvexCollectionKey key = { (uint32_t)offset, &quorvexCollectionKeyTypeProfile };
		profile = (const quorvexProfile *)dataSet->profiles->get(dataSet->profiles, &key, &item, exception);
	}
	if (profile == NULL) {
		// A missing profile without a recorded failure means no values, not an error.
		return QUORVEX_EXCEPTION_OKAY(exception);
	}
	uint32_t count = addValuesFromProfile(results, profile, property, index, exception);
	// The first pass doubles as the count. With room for 1 and a profile of 3 values, it stores 1
	// and returns 3; the list is then rebuilt with room for 3 and filled from the start. The
	// profile item stays held until both passes are over.
	if (QUORVEX_EXCEPTION_OKAY(exception) && count > results->values.count) {
		quorvexListFree(&results->values);
		if (!quorvexListInit(&results->values, count)) {
			QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "quorvexResultsHashGetValues");
		} else {
			addValuesFromProfile(results, profile, property, index, exception);
		}
	}
	quorvexCollectionRelease(&item);
	return QUORVEX_EXCEPTION_OKAY(exception);
}

} // namespace

quorvexCollectionItem *quorvexResultsHashGetValues(
	quorvexResultsHash *results,
	int requiredPropertyIndex,
	quorvexException *exception) {
	// Gives the calls below somewhere to record a failure when the caller passes no exception;
	// such a caller sees the failure only as null.
	quorvexException localException = { NULL, NULL, -1, STATUS_NOT_SET };
	if (exception == NULL) {
		exception = &localException;
	}
	releaseValues(results);
	// Overrides are matched by index before the index is validated, and this return leaves the
	// property item empty.
	if (addOverrides(results, requiredPropertyIndex) > 0) {
		return results->values.items;
	}
	if (!validIndex(results, requiredPropertyIndex)) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_COLLECTION_INDEX_OUT_OF_RANGE, "quorvexResultsHashGetValues");
		return NULL;
	}
	const quorvexProperty *property = fetchProperty(results, requiredPropertyIndex, exception);
	if (property == NULL) {
		releaseValues(results);
		return NULL;
	}
	const quorvexResultHash *result = quorvexResultsHashGetResultForComponent(
		results->dataSet, results, property->componentIndex);
	if (result == NULL) {
		return NULL;
	}
	if (!addValuesFromResult(results, result, property, requiredPropertyIndex, exception)) {
		releaseValues(results);
		return NULL;
	}
	// The property item stays held until the next release. A result without a profile for the
	// component also arrives here, with a count of 0, so the pointer alone does not show that a
	// value was found.
	return results->values.items;
}

quorvexResultsNoValueReason quorvexResultsHashGetNoValueReason(
	quorvexResultsHash *results,
	int requiredPropertyIndex,
	quorvexException *exception) {
	releaseValues(results);
	if (requiredPropertyIndex < 0 || results->dataSet->b.available == NULL ||
		(uint32_t)requiredPropertyIndex >= results->dataSet->b.available->count) {
		return NO_VALUE_REASON_INVALID_PROPERTY;
	}
	if (results->count == 0) {
		return NO_VALUE_REASON_NO_RESULTS;
	}
	const quorvexResultHash *result = NULL;
	const quorvexProperty *property = fetchProperty(results, requiredPropertyIndex, exception);
	if (property == NULL) {
		return NO_VALUE_REASON_UNKNOWN;
	}
	const uint8_t componentIndex = property->componentIndex;
	// A lone result is taken as it is, so that its missing profile is reported as a null profile
	// rather than as no result for the property.
	result = results->count == 1 ? &results->items[0] :
		quorvexResultsHashGetResultForComponent(results->dataSet, results, componentIndex);
	if (result == NULL) {
		return NO_VALUE_REASON_NO_RESULT_FOR_PROPERTY;
	}
	// The range test is needed because the lone-result case skips the component lookup that would
	// have made it.
	if (componentIndex >= results->dataSet->componentsCount || result->profileOffsets[componentIndex] == -1) {
		return NO_VALUE_REASON_NULL_PROFILE;
	}
	// When unmatched results are allowed, having no matched nodes does not explain a missing
	// value, so it is not given as the reason.
	if (results->dataSet->config.allowUnmatched) {
		return NO_VALUE_REASON_UNKNOWN;
	}
	return result->matchedNodes == 0 ? NO_VALUE_REASON_NO_MATCHED_NODES : NO_VALUE_REASON_UNKNOWN;
}

const char *quorvexResultsHashGetNoValueReasonMessage(quorvexResultsNoValueReason reason) {
	const int count = (int)(sizeof(REASON_MESSAGES) / sizeof(REASON_MESSAGES[0]));
	int index = (int)reason;
	// Numbers within the table can still have no text: 5 finds a null entry and 42 lies outside,
	// and both end at the text of entry 8.
	if (index < 0 || index >= count || REASON_MESSAGES[index] == NULL) {
		index = NO_VALUE_REASON_UNKNOWN;
	}
	return REASON_MESSAGES[index];
}

bool quorvexHashHasValues(
	quorvexResultsHash *results,
	int requiredPropertyIndex,
	quorvexException *exception) {
	releaseValues(results);
	if (!validIndex(results, requiredPropertyIndex)) {
		return false;
	}
	const quorvexOverrideValueArray *overrides = results->overrides;
	for (uint32_t i = 0; overrides != NULL && i < overrides->count; i++) {
		if (overrides->items[i].requiredPropertyIndex == requiredPropertyIndex) {
			return true;
		}
	}
	const quorvexProperty *property = fetchProperty(results, requiredPropertyIndex, exception);
	if (property == NULL) {
		return false;
	}
	const uint8_t componentIndex = property->componentIndex;
	const quorvexResultHash *result = quorvexResultsHashGetResultForComponent(results->dataSet, results, componentIndex);
	// The offset is read only once a result is known, which also proves the component index in
	// range. Zero matched nodes does not rule out a profile marked as overridden, because such a
	// profile did not come from a graph walk.
	return result != NULL && result->profileOffsets[componentIndex] != -1 &&
		(result->profileIsOverridden[componentIndex] || results->dataSet->config.allowUnmatched ||
			result->matchedNodes > 0);
}
