/* Reading value records and finding a property's value by name. */
#include "value.h"
#include "stringRecord.h"

#include <string.h>

namespace {

// Carries what the comparison needs besides the value record through the search's untyped state
// pointer.
struct ValueSearch {
	const quorvexCollection *strings;
	const char *name;
};

// Orders a stored value against the wanted name: negative when the stored name sorts first, as
// "Bar" does against "Foo". strcmp compares bytes, which matches the order in which a property's
// values are stored.
int compareValueByName(void *state, quorvexCollectionItem *item, quorvexException *exception) {
	const ValueSearch *search = (const ValueSearch *)state;
	const quorvexValue *value = (const quorvexValue *)item->data.ptr;
	quorvexCollectionItem nameItem;
	quorvexCollectionItemInit(&nameItem);
	const quorvexString *name = quorvexStringGet(
		search->strings, (uint32_t)value->nameOffset, &nameItem, exception);
	if (name == NULL) {
		return 0;
	}
	int result = strcmp(quorvexStringText(name), search->name);
	// The name is released only after the comparison, as its text is read from the item.
	quorvexCollectionRelease(&nameItem);
	return result;
}

} // namespace

const quorvexValue *quorvexValueGet(
	const quorvexCollection *values,
	uint32_t index,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	quorvexCollectionKey key = { index, &quorvexCollectionKeyTypeValue };
	return (const quorvexValue *)values->get(values, &key, item, exception);
}

const quorvexValue *quorvexValueGetByName(
	const quorvexCollection *values,
	const quorvexCollection *strings,
	const quorvexProperty *property,
	const char *name,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	// A negative first index or a last index below the first means no values, which gives null
	// without recording a failure. Both ends are inclusive, so 4 and 4 is a run of one.
	if (property->firstValueIndex < 0 || property->lastValueIndex < property->firstValueIndex) {
		return NULL;
	}
	ValueSearch search = { strings, name };
	int32_t index = quorvexCollectionBinarySearch(
		values, item,
		(uint32_t)property->firstValueIndex, (uint32_t)property->lastValueIndex,
		&quorvexCollectionKeyTypeValue, &search, compareValueByName, exception);
	return index >= 0 ? (const quorvexValue *)item->data.ptr : NULL;
}
