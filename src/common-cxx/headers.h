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
} quorvexHeaders;

#endif
