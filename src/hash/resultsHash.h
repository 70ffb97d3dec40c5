/* Results of one detection: one result per component that could be answered, each
 * holding a profile offset per component of the data set and the diagnostics of
 * the graph walks that produced it. A results record is created against the active
 * data set of a resource manager, keeps a reference on that data set until it is
 * freed, and belongs to one request (one thread) at a time. */
#ifndef QUORVEX_RESULTS_HASH_H
#define QUORVEX_RESULTS_HASH_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "collection.h"
#include "exceptions.h"
#include "overrides.h"

/* How a result was matched. Stored in a result as a signed 32-bit number. */
typedef enum quorvex_hash_match_method_e : int32_t {
	MATCH_METHOD_NONE = 0,        /* no node matched */
	MATCH_METHOD_PERFORMANCE = 1, /* performance walks matched, no predictive walk did */
	MATCH_METHOD_COMBINED = 2,    /* performance and predictive walks both matched */
	MATCH_METHOD_PREDICTIVE = 3   /* only predictive walks matched */
} quorvexHashMatchMethod;

/* One labelled entry of a result's route trace. The walk records none beyond the
 * root, so a trace is its root entry alone. */
typedef struct quorvex_hash_trace_t {
	char label[32];
	struct quorvex_hash_trace_t *next;
} quorvexHashTrace;

typedef struct quorvex_data_set_hash_t quorvexDataSetHash;

typedef struct quorvex_result_hash_t {
	int32_t headerIndex;           /* unique header matched; -1 when from profile ids */
	char *matchedUserAgent;        /* maxMatchedUserAgentLength + 1 bytes, or null */
	size_t matchedUserAgentLength; /* capacity of matchedUserAgent, 0 without it */
	const char *targetUserAgent;   /* text matched, not owned (or targetCopy) */
	size_t targetUserAgentLength;
	int32_t *profileOffsets;       /* one per component, -1 for none */
	uint8_t *profileIsOverridden;  /* one per component */
	quorvexHashMatchMethod method;
	int32_t iterations;
	int32_t difference;
	int32_t drift;
	int32_t matchedNodes;
	quorvexHashTrace *trace;       /* root entry when traceRoute is set, else null */
	/* Own copy of a pseudo-header value matched by this result: the results' one
	 * pseudo-header buffer is rewritten for every pseudo-header joined, so a result
	 * that pointed into it would show another component's text. */
	char *targetCopy;              /* maxMatchedUserAgentLength + 1 bytes, or null */
} quorvexResultHash;

typedef struct quorvex_results_hash_t {
	uint32_t count;
	uint32_t capacity;
	quorvexResultHash *items;           /* capacity entries after the record */
	quorvexDataSetHash *dataSet;        /* referenced through the resource manager */
	quorvexOverrideValueArray *overrides;
	char *pseudoHeaderBuffer;           /* maxMatchedUserAgentLength + 1 bytes */
	int32_t pseudoHeaderBufferSize;
	char *transformBuffer;              /* 2 * maxMatchedUserAgentLength bytes */
	int32_t transformBufferSize;
	quorvexCollectionItem propertyItem; /* property last fetched by a value read */
	quorvexList values;                 /* value strings of the last value read */
} quorvexResultsHash;

#endif
