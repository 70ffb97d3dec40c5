/* The JSON object of all values of Hash results. */
#include "resultsHashJson.h"

#include "hash.h"
#include "json.h"
#include "properties.h"

// Walks the available properties in order, reads the values of one property at a time through the
// shared values list and writes them before the next read replaces them. A recorded failure ends
// the walk, yet the document is still closed and the builder completed, so the returned count
// covers the closing text too.
size_t quorvexResultsHashWriteAllValuesJson(
	quorvexResultsHash *results,
	char *buffer,
	size_t bufferLength,
	quorvexException *exception) {
	quorvexCollectionRelease(&results->propertyItem);
	quorvexListRelease(&results->values);

	quorvexDataSetHash *dataSet = results->dataSet;
	quorvexJson json;
	json.builder.ptr = buffer;
	json.builder.length = buffer == NULL ? 0 : bufferLength;
	quorvexStringBuilderInit(&json.builder);
	json.strings = dataSet->strings;
	json.property = NULL;
	json.values = NULL;
	json.exception = exception;
	json.storedValueType = VALUE_TYPE_STRING;

	quorvexJsonDocumentStart(&json);
	const quorvexPropertiesAvailable *available = dataSet->b.available;
	bool first = true;
	for (uint32_t i = 0; available != NULL && i < available->count; i++) {
		if (QUORVEX_EXCEPTION_FAILED(exception)) {
			break;
		}
		int32_t propertyIndex = (int32_t)available->items[i].propertyIndex;
		if (propertyIndex < 0) {
			continue;
		}
		const quorvexCollectionItem *values =
			quorvexResultsHashGetValues(results, (int)i, exception);
		if (values == NULL || QUORVEX_EXCEPTION_FAILED(exception)) {
			continue;
		}
		quorvexCollectionItem propertyItem;
		quorvexCollectionItemInit(&propertyItem);
		// The property is fetched into an item of its own because a read answered by an override
		// returns without filling the results' property item. It is held until its member is
		// written.
		const quorvexProperty *property = quorvexPropertyGet(
			dataSet->properties, (uint32_t)propertyIndex, &propertyItem, exception);
		if (property == NULL) {
			continue;
		}
		if (!first) {
			quorvexJsonPropertySeparator(&json);
		}
		// Cleared only when a member is about to be written, so skipped properties leave no stray
		// separator.
		first = false;
		json.property = property;
		json.values = &results->values;
		quorvexJsonPropertyStart(&json);
		quorvexJsonPropertyValues(&json);
		quorvexJsonPropertyEnd(&json);
		json.property = NULL;
		json.values = NULL;
		quorvexCollectionRelease(&propertyItem);
	}
	quorvexJsonDocumentEnd(&json);
	quorvexStringBuilderComplete(&json.builder);
	return json.builder.added;
}
