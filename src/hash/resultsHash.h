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
#include "evidence.h"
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

typedef struct quorvex_resource_manager_t quorvexResourceManager;

/* Creates results against the manager's active data set, taking a reference on it,
 * with room for overridesCapacity property overrides. Returns null when anything
 * cannot be allocated, with everything taken given back. */
quorvexResultsHash *quorvexResultsHashCreate(
	quorvexResourceManager *manager,
	uint32_t overridesCapacity);

/* Frees the results and gives their data set reference back. Null is allowed. */
void quorvexResultsHashFree(quorvexResultsHash *results);

/* Empties one result: no target, no profiles, the matched User-Agent all '_'. */
void quorvexResultHashReset(const quorvexDataSetHash *dataSet, quorvexResultHash *result);

/* The result that answers for the component: the first whose profile for it came
 * from profile id evidence or a default; else the only result when it came from
 * profile ids; else the first with a profile for the component; else, with
 * allowUnmatched, the first result; otherwise null. */
quorvexResultHash *quorvexResultsHashGetResultForComponent(
	const quorvexDataSetHash *dataSet,
	const quorvexResultsHash *results,
	uint32_t componentIndex);

/* Size of a device id text buffer: 49 characters and the terminator. */
#define QUORVEX_HASH_DEVICE_ID_SIZE 50

/* Detects from one text matched against every component's User-Agent graphs. A null
 * text counts as empty. The text must outlive the results' use of it. */
void quorvexResultsHashFromUserAgent(
	quorvexResultsHash *results,
	const char *userAgent,
	size_t userAgentLength,
	quorvexException *exception);

/* Detects from the evidence: a lone User-Agent takes the shortcut above; otherwise
 * device id, overrides and client-hint pseudo evidence (when special evidence is
 * on), then each component's query and header evidence, then profile ids. The
 * evidence gains or changes pairs (client-hint headers) whose texts live in the
 * results, so it must not be used after the results are freed. */
void quorvexResultsHashFromEvidence(
	quorvexResultsHash *results,
	quorvexEvidenceKeyValuePairArray *evidence,
	quorvexException *exception);

/* Writes the device id text of the result into the buffer of length bytes (one
 * profile id per component joined by '-', 0 for none) and returns the buffer, or
 * null when it was cut to length - 1 characters. */
char *quorvexHashGetDeviceIdFromResult(
	const quorvexDataSetHash *dataSet,
	const quorvexResultHash *result,
	char *buffer,
	size_t length,
	quorvexException *exception);

/* As quorvexHashGetDeviceIdFromResult over all results: per component the profile
 * of the result that answers for it. */
char *quorvexHashGetDeviceIdFromResults(
	const quorvexResultsHash *results,
	char *buffer,
	size_t length,
	quorvexException *exception);

/* Why a property has no values. */
typedef enum quorvex_results_no_value_reason_e : int32_t {
	NO_VALUE_REASON_DIFFERENCE = 0,
	NO_VALUE_REASON_NO_MATCHED_NODES = 1,
	NO_VALUE_REASON_INVALID_PROPERTY = 2,
	NO_VALUE_REASON_NO_RESULT_FOR_PROPERTY = 3,
	NO_VALUE_REASON_NO_RESULTS = 4,
	NO_VALUE_REASON_NULL_PROFILE = 6,
	NO_VALUE_REASON_UNKNOWN = 8
} quorvexResultsNoValueReason;

/* Address named at the end of the null-profile message. */
#define QUORVEX_FALSE_POSITIVE_DOCS_URL "https://quorvex.example/docs/false-positive-control"

/* The values of the available property at the index: the override when the
 * evidence gave one, otherwise the values in the profile of the result that answers
 * for the property's component. Returns the item array (count in results->values),
 * or null when there is no result for the component or on failure. Valid until the
 * next value read on the same results. */
quorvexCollectionItem *quorvexResultsHashGetValues(
	quorvexResultsHash *results,
	int requiredPropertyIndex,
	quorvexException *exception);

/* Why quorvexResultsHashGetValues would give nothing for the property. */
quorvexResultsNoValueReason quorvexResultsHashGetNoValueReason(
	quorvexResultsHash *results,
	int requiredPropertyIndex,
	quorvexException *exception);

/* The text of a reason; unknown numbers get the text of NO_VALUE_REASON_UNKNOWN. */
const char *quorvexResultsHashGetNoValueReasonMessage(quorvexResultsNoValueReason reason);

/* True when the property has values in the results. */
bool quorvexHashHasValues(
	quorvexResultsHash *results,
	int requiredPropertyIndex,
	quorvexException *exception);

#endif
