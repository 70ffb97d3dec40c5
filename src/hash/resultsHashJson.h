/* All property values of Hash results as one JSON object: property names as
 * member names in available-property order, each value as a JSON string, no white
 * space. Written through a string builder into the caller's buffer; output that
 * does not fit is cut and the size it needs is returned, so the caller can retry
 * with a larger buffer. */
#ifndef QUORVEX_RESULTS_HASH_JSON_H
#define QUORVEX_RESULTS_HASH_JSON_H

#include <stddef.h>
#include "exceptions.h"
#include "resultsHash.h"

/* Writes the object into the buffer and returns the bytes the whole output needs,
 * the terminating NUL included. Properties without values are left out; after a
 * failure recorded in the exception the remaining properties are left out, but the
 * object is still closed. Releases the values the results held from a previous
 * value read. */
size_t quorvexResultsHashWriteAllValuesJson(
	quorvexResultsHash *results,
	char *buffer,
	size_t bufferLength,
	quorvexException *exception);

#endif
