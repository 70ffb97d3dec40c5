/* String records of the strings collection: a signed 16-bit size counting the
 * terminating zero, then the text. Values of other stored types (numbers, IP
 * addresses, geometries) live in the same collection behind the same size field. */
#ifndef QUORVEX_STRING_RECORD_H
#define QUORVEX_STRING_RECORD_H

#include "collection.h"

#pragma pack(push, 1)
typedef struct quorvex_string_t {
	int16_t size; /* bytes that follow, counting the terminating zero */
	char value;   /* first byte of the text */
} quorvexString;
#pragma pack(pop)

/* The string record at the byte offset, held by the item, or null. */
const quorvexString *quorvexStringGet(
	const quorvexCollection *strings,
	uint32_t offset,
	quorvexCollectionItem *item,
	quorvexException *exception);

/* The text of a string record held by an item, or "" when the record holds no
 * zero-terminated text within its size. */
const char *quorvexStringText(const quorvexString *string);

#endif
