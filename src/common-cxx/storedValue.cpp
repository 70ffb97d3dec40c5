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
	quorvexCollectionKey key = {
		offset, quorvexGetCollectionKeyTypeFor(storedValueType) };
	return strings->get(strings, &key, item, exception);
}
