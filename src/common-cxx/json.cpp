/* The JSON writer over the string builder. Escapes are written as whole appends
 * so that a cut output is counted exactly as if it had fitted. */
#include "json.h"
#include "stringRecord.h"

namespace {

// Each function appends its piece of the document to the one builder in the quorvexJson and
// reports failures through its exception. The caller changes property and values between members,
// and the functions keep no state of their own, so brackets and commas come out right only if the
// calls are made in order. This constant is the precision handed to the builder for values not
// stored as strings.
const uint8_t DECIMAL_PLACES = 15;

/* The text of a string record without its NUL; the collection guarantees that
 * the size field's bytes are inside the record. */
size_t stringLength(const quorvexString *string) {
	// A size of 4 stands for three characters and the NUL. Sizes of 1 or less give 0, as
	// subtracting from them could turn into a huge unsigned length.
	return string->size > 1 ? (size_t)string->size - 1 : 0;
}

} // namespace

void quorvexJsonDocumentStart(quorvexJson *json) {
	quorvexStringBuilderAddChar(&json->builder, '{');
}

void quorvexJsonDocumentEnd(quorvexJson *json) {
	quorvexStringBuilderAddChar(&json->builder, '}');
}

void quorvexJsonPropertySeparator(quorvexJson *json) {
	quorvexStringBuilderAddChar(&json->builder, ',');
}

void quorvexJsonString(quorvexJson *json, const char *value, size_t length) {
	static const char hex[] = "0123456789abcdef";
	quorvexStringBuilder *builder = &json->builder;
	// Start of the characters not yet written. Plain characters only extend the run; an escape
	// first flushes it. For a"b the appends are a, then the escaped quote, then b.
	size_t run = 0;
	for (size_t i = 0; i < length; i++) {
		unsigned char c = (unsigned char)value[i];
		char escape = 0;
		switch (c) {
		case '\b': escape = 'b'; break;
		case '\t': escape = 't'; break;
		case '\n': escape = 'n'; break;
		case '\f': escape = 'f'; break;
		case '\r': escape = 'r'; break;
		case '"': escape = '"'; break;
		case '\\': escape = '\\'; break;
		default: break;
		}
		if (escape == 0 && c >= 0x20) {
			continue;
		}
		quorvexStringBuilderAddChars(builder, value + run, i - run);
		run = i + 1;
		if (escape != 0) {
			const char pair[2] = { '\\', escape };
			quorvexStringBuilderAddChars(builder, pair, sizeof(pair));
		}
		else {
			// Other control characters are not valid in a JSON string as they are.
			const char unicode[6] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0x0f] };
			quorvexStringBuilderAddChars(builder, unicode, sizeof(unicode));
		}
	}
	// Writes what follows the last escape, or the whole text when nothing needed one.
	quorvexStringBuilderAddChars(builder, value + run, length - run);
}

void quorvexJsonPropertyStart(quorvexJson *json) {
	if (json->property == NULL) {
		QUORVEX_EXCEPTION_SET(json->exception, STATUS_NULL_POINTER);
		return;
	}
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	const quorvexString *name = quorvexStringGet(
		json->strings, (uint32_t)json->property->nameOffset, &item, json->exception);
	if (name == NULL || QUORVEX_EXCEPTION_FAILED(json->exception)) {
		quorvexCollectionRelease(&item);
		return;
	}
	quorvexStringBuilderAddChar(&json->builder, '"');
	quorvexJsonString(json, &name->value, stringLength(name));
	quorvexStringBuilderAddChar(&json->builder, '"');
	quorvexStringBuilderAddChar(&json->builder, ':');
	if (json->property->isList) {
		quorvexStringBuilderAddChar(&json->builder, '[');
	}
	// Released only now because name points into the item's data.
	quorvexCollectionRelease(&item);
}

void quorvexJsonPropertyValues(quorvexJson *json) {
	if (json->values == NULL) {
		QUORVEX_EXCEPTION_SET(json->exception, STATUS_NULL_POINTER);
		return;
	}
	// A member needs a value to keep the document valid JSON.
	if (json->values->count == 0 && json->property != NULL && !json->property->isList) {
		// An empty list skips this and the loop, leaving the brackets from the start and end calls
		// as [].
		quorvexStringBuilderAddChars(&json->builder, "\"\"", 2);
		return;
	}
	for (uint32_t i = 0; i < json->values->count; i++) {
		const quorvexCollectionItem *item = &json->values->items[i];
		if (i > 0) {
			quorvexStringBuilderAddChar(&json->builder, ',');
		}
		if (item->data.ptr == NULL) {
			continue;
		}
		quorvexStringBuilderAddChar(&json->builder, '"');
		// The stored type alone decides how the pointer is read, so it must match the items in
		// values.
		if (json->storedValueType == VALUE_TYPE_STRING) {
			const quorvexString *value = (const quorvexString *)item->data.ptr;
			quorvexJsonString(json, &value->value, stringLength(value));
		}
		else {
			quorvexStringBuilderAddStringValue(
				&json->builder,
				item->data.ptr,
				json->storedValueType,
				DECIMAL_PLACES,
				json->exception);
		}
		quorvexStringBuilderAddChar(&json->builder, '"');
		// Tested after the closing quote, so a failed conversion doesn't leave the string open.
		if (QUORVEX_EXCEPTION_FAILED(json->exception)) {
			return;
		}
	}
}

void quorvexJsonPropertyEnd(quorvexJson *json) {
	if (json->property == NULL) {
		QUORVEX_EXCEPTION_SET(json->exception, STATUS_NULL_POINTER);
		return;
	}
	// Must see the same property as quorvexJsonPropertyStart did, or the brackets won't balance.
	if (json->property->isList) {
		quorvexStringBuilderAddChar(&json->builder, ']');
	}
}
