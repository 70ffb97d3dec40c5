/* The JSON writer: writes one object whose members are properties of a data set,
 * each with its value or its list of values, every value as a JSON string, with
 * no white space. It writes through a string builder, so output that does not fit
 * is cut and counted like any other builder output.
 *
 * Calling order for a document: quorvexJsonDocumentStart; per property, the
 * separator before all but the first, set property and values, then
 * quorvexJsonPropertyStart, quorvexJsonPropertyValues, quorvexJsonPropertyEnd;
 * finally quorvexJsonDocumentEnd and quorvexStringBuilderComplete. */
#ifndef QUORVEX_JSON_H
#define QUORVEX_JSON_H

#include "collection.h"
#include "exceptions.h"
#include "properties.h"
#include "storedValue.h"
#include "stringBuilder.h"

typedef struct quorvex_json_t {
	quorvexStringBuilder builder;      /* the output */
	const quorvexCollection *strings;  /* the data set's strings, for property names */
	const quorvexProperty *property;   /* the property being written */
	const quorvexList *values;         /* its values: items holding string records */
	quorvexException *exception;       /* where failures go; may be null */
	quorvexPropertyValueType storedValueType; /* how the values are stored */
} quorvexJson;

void quorvexJsonDocumentStart(quorvexJson *json);
void quorvexJsonDocumentEnd(quorvexJson *json);
void quorvexJsonPropertySeparator(quorvexJson *json);

/* Writes the property's name as a JSON string and a colon, and an opening bracket
 * for a list property. Without a property records STATUS_NULL_POINTER. */
void quorvexJsonPropertyStart(quorvexJson *json);

/* Writes the values as JSON strings separated by commas; a single-value property
 * without values gets the empty string. Without a value list records
 * STATUS_NULL_POINTER. */
void quorvexJsonPropertyValues(quorvexJson *json);

/* Writes the closing bracket of a list property. Without a property records
 * STATUS_NULL_POINTER. */
void quorvexJsonPropertyEnd(quorvexJson *json);

/* Appends the characters with JSON escapes. */
void quorvexJsonString(quorvexJson *json, const char *value, size_t length);

#endif
