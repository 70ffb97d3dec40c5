/* The client-hints transform: turns the JSON of a browser's high-entropy values
 * (GHEV), its base64 encoding, or a structured user agent object (SUA) into the
 * equivalent sec-ch-ua request headers in structured-field syntax.
 *
 * A single forward pass over the input with no allocation: the header names and
 * values are written into the caller's buffer through a string builder, and every
 * pair handed out points into that buffer. When the buffer is too small the scan
 * goes on counting, the result reports the size needed in `written`, and the caller
 * retries with at least that many bytes. */
#ifndef QUORVEX_TRANSFORMC_H
#define QUORVEX_TRANSFORMC_H

#include <stddef.h>
#include <stdint.h>

#include "common-cxx/exceptions.h"

/* One header: neither text is NUL-terminated. */
typedef struct quorvex_key_value_pair_t {
	const char *key;
	size_t keyLength;
	const char *value;
	size_t valueLength;
} quorvexKeyValuePair;

/* A counted array of pairs; items point into the same allocation, directly after
 * these fields. */
typedef struct quorvex_key_value_pair_array_t {
	uint32_t count;
	uint32_t capacity;
	quorvexKeyValuePair *items;
} quorvexKeyValuePairArray;

typedef struct quorvex_transform_iterate_result_t {
	uint32_t iterations;  /* headers produced: callback calls, the one that stopped included */
	size_t written;       /* bytes the whole output needs, NUL included */
	bool bufferTooSmall;  /* written is greater than the buffer length */
} quorvexTransformIterateResult;

/* Receives each header as it is produced; returns false to stop the transform. */
typedef bool (*quorvexTransformCallback)(void *state, quorvexKeyValuePair pair);

/* Returns a new array of the given capacity in one allocation, count 0, or null. */
quorvexKeyValuePairArray *quorvexKeyValuePairArrayCreate(uint32_t capacity);

/* Frees an array made by quorvexKeyValuePairArrayCreate. */
void quorvexKeyValuePairArrayFree(quorvexKeyValuePairArray *array);

/* Transforms GHEV JSON, calling the callback once per header. */
quorvexTransformIterateResult quorvexTransformIterateGhevFromJson(
	const char *json,
	char *buffer,
	size_t length,
	quorvexTransformCallback callback,
	void *state,
	quorvexException *exception);

/* Decodes base64 into the start of the buffer, then transforms the decoded GHEV
 * JSON with the output following it. */
quorvexTransformIterateResult quorvexTransformIterateGhevFromBase64(
	const char *base64,
	char *buffer,
	size_t length,
	quorvexTransformCallback callback,
	void *state,
	quorvexException *exception);

/* Transforms SUA JSON, calling the callback once per header. */
quorvexTransformIterateResult quorvexTransformIterateSua(
	const char *json,
	char *buffer,
	size_t length,
	quorvexTransformCallback callback,
	void *state,
	quorvexException *exception);

/* The same three, appending the pairs to the array until it is full; a header that
 * finds the array full records STATUS_INSUFFICIENT_CAPACITY. */
quorvexTransformIterateResult quorvexTransformGhevFromJson(
	const char *json,
	char *buffer,
	size_t length,
	quorvexKeyValuePairArray *headers,
	quorvexException *exception);

quorvexTransformIterateResult quorvexTransformGhevFromBase64(
	const char *base64,
	char *buffer,
	size_t length,
	quorvexKeyValuePairArray *headers,
	quorvexException *exception);

quorvexTransformIterateResult quorvexTransformSua(
	const char *json,
	char *buffer,
	size_t length,
	quorvexKeyValuePairArray *headers,
	quorvexException *exception);

#endif
