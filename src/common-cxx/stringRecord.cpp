/* Reading string records. */
#include "stringRecord.h"

const quorvexString *quorvexStringGet(
	const quorvexCollection *strings,
	uint32_t offset,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	quorvexCollectionKey key = { offset, &quorvexCollectionKeyTypeString };
	return (const quorvexString *)strings->get(strings, &key, item, exception);
}

// The text points into the record, so it is usable only while the record is.
const char *quorvexStringText(const quorvexString *string) {
	if (string == NULL || string->size < 1) {
		return "";
	}
	const char *text = &string->value;
	// Without a NUL as its last byte the record yields "", so readers cannot run past its end.
	return text[string->size - 1] == '\0' ? text : "";
}
