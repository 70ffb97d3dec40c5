/* Reading stored values from the strings collection with the key type of their
 * stored type. */
#include "storedValue.h"
#include "collectionKeyTypes.h"

const void *quorvexStoredValueGet(
	const quorvexCollection *strings,
	uint32_t offset,
	quorvexPropertyValueType storedValueType,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		return NULL;
	}
	// The key type of an unreadable type fails through the exception, so a caller
	// without one still needs a record for the get to fail.
	quorvexException local;
	if (exception == NULL) {
		QUORVEX_EXCEPTION_CLEAR(&local);
		exception = &local;
	}
	quorvexCollectionKey key = {
		offset, quorvexGetCollectionKeyTypeFor(storedValueType) };
	return strings->get(strings, &key, item, exception);
}
