/* The unique request headers of a data set. Every header name the data set mentions
 * appears once (names compared without regard to case) with a stable index and the id
 * the data set gave the name. A pseudo-header is several header names joined by the
 * byte 0x1F; it is linked to its segment headers, and each segment header back to the
 * pseudo-headers that use it. The array is built once while a data set is initialised
 * and is read-only afterwards, so any number of threads may read it. */
#ifndef QUORVEX_HEADERS_H
#define QUORVEX_HEADERS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "collection.h"
#include "component.h"
#include "exceptions.h"

/* The byte that joins the segment names of a pseudo-header, and their values. */
#define QUORVEX_PSEUDO_HEADER_SEP '\x1f'

typedef struct quorvex_header_t quorvexHeader;

/* A counted list of header pointers in one allocation; it owns only its storage. */
typedef struct quorvex_header_ptrs_t {
	uint32_t count;
	uint32_t capacity;
	quorvexHeader **items; /* capacity pointers directly after these fields, or null */
} quorvexHeaderPtrs;

struct quorvex_header_t {
	uint32_t index;                    /* position in its array */
	char *name;                        /* owned, NUL-terminated */
	size_t nameLength;
	int32_t uniqueId;                  /* data set's id for the name; 0 for segment-only */
	bool isDataSet;                    /* false when added only as a segment */
	quorvexHeaderPtrs *pseudoHeaders;  /* owned: pseudo-headers this is a segment of */
	quorvexHeaderPtrs *segmentHeaders; /* owned: segments in name order */
};

typedef struct quorvex_headers_t {
	uint32_t count;
	uint32_t capacity;
	quorvexHeader *items; /* capacity records directly after these fields, or null */
	bool useUpperPrefixHeaders;
	/* Lookups built with the array (null in an array made by hand, which is then
	 * searched one header after another): slots of index + 1 (0 empty) by the hash
	 * of the lower-cased name, tableSize a power of two above twice the count; and
	 * the indexes ordered by unique id, then index. */
	uint32_t *table;
	uint32_t tableSize;
	uint32_t *byUniqueId;
} quorvexHeaders;

/* Supplies the data set's header names: for index 0, 1, 2 ... fills the item with the
 * name as a string record and returns the name's id (0 or more); returns a negative
 * number past the last name. The caller releases the item after every call. */
typedef int64_t (*quorvexHeadersGetMethod)(
	void *state,
	uint32_t index,
	quorvexCollectionItem *item);

/* Builds the unique headers from the names the callback supplies: case-insensitive
 * duplicates dropped (the first kept), pseudo-headers linked to their segments, and
 * segments the data set does not name on its own added with uniqueId 0. Returns the
 * compact array (capacity equals count), or null with the exception set to
 * STATUS_INSUFFICIENT_MEMORY. Free with quorvexHeadersFree. */
quorvexHeaders *quorvexHeadersCreate(
	bool useUpperPrefixHeaders,
	void *state,
	quorvexHeadersGetMethod get,
	quorvexException *exception);

/* Frees every header's name and lists, then the array. Null is allowed. */
void quorvexHeadersFree(quorvexHeaders *headers);

/* Index of the header whose name equals the length characters without regard to
 * case, or -1. With useUpperPrefixHeaders a leading "HTTP_" (any case) is skipped
 * when the name is at least 7 characters long. */
int quorvexHeaderGetIndex(
	const quorvexHeaders *headers,
	const char *name,
	size_t length);

/* As quorvexHeaderGetIndex, never skipping a prefix: the header named exactly so
 * (without regard to case), or -1. */
int quorvexHeadersFindName(
	const quorvexHeaders *headers,
	const char *name,
	size_t length);

/* The first header with the unique id, or null. A binary search where the array
 * was built by quorvexHeadersCreate, a linear scan otherwise. */
quorvexHeader *quorvexHeadersGetHeaderFromUniqueId(
	const quorvexHeaders *headers,
	int32_t uniqueId);

/* The unique headers the component reads, one per key-value pair in pair order (a
 * null entry where no header has the pair's key), in a list the caller frees with
 * free. Null with STATUS_INSUFFICIENT_MEMORY when it cannot be allocated. */
quorvexHeaderPtrs *quorvexComponentGetHeaders(
	const quorvexComponent *component,
	const quorvexHeaders *headers,
	quorvexException *exception);

#endif
