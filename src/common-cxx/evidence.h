/* The evidence of one request as the core sees it: a chain of arrays of key-value
 * pairs, each pair tagged with the prefix flag that says where its value came from
 * (header, server, query or cookie). The texts are not copied: fields and values stay
 * owned by whoever filled the array and must outlive it. The first array of the chain
 * is the handle callers pass around; pairs added once it is full go to overflow
 * arrays appended to the chain. Lookups and iterations write the default parsed value
 * into the pairs they examine, so an array belongs to one thread at a time. */
#ifndef QUORVEX_EVIDENCE_H
#define QUORVEX_EVIDENCE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "headers.h"

/* Bit flags, so that prefixes can be combined into masks. The value 2 is unassigned. */
typedef enum quorvex_evidence_prefix_e : uint32_t {
	EVIDENCE_HEADER = 1,
	EVIDENCE_SERVER = 4,
	EVIDENCE_QUERY = 8,
	EVIDENCE_COOKIE = 16,
	EVIDENCE_EMPTY = 128,        /* prefix of a slot no pair has filled */
	EVIDENCE_ALL = 0x7FFFFFFF    /* mask holding every prefix */
} quorvexEvidencePrefix;

/* One row of the static map from key prefix texts to prefix flags. */
typedef struct quorvex_evidence_prefix_map_t {
	const char *prefix;           /* "header." and the others */
	size_t prefixLength;
	quorvexEvidencePrefix prefixEnum;
} quorvexEvidencePrefixMap;

typedef struct quorvex_evidence_key_value_pair_t {
	quorvexEvidencePrefix prefix;
	const char *field;          /* key without its prefix; null in temporary pairs */
	size_t fieldLength;
	const char *value;
	size_t valueLength;
	const char *parsedValue;    /* null until first examined, then value by default */
	size_t parsedLength;        /* meaningful only while parsedValue is not null */
	const quorvexHeader *header; /* unique header the pair was matched to, or null */
} quorvexEvidenceKeyValuePair;

typedef struct quorvex_evidence_key_value_pair_array_t quorvexEvidenceKeyValuePairArray;
struct quorvex_evidence_key_value_pair_array_t {
	uint32_t count;
	uint32_t capacity;
	quorvexEvidenceKeyValuePair *items; /* slots directly after these fields, or null */
	quorvexEvidenceKeyValuePairArray *next;     /* overflow array, or null */
	quorvexEvidenceKeyValuePairArray *previous; /* array this one overflows, or null */
};

/* Called once per pair of an iteration; returns true to continue, false to stop. */
typedef bool (*quorvexEvidenceIterateMethod)(
	void *state,
	quorvexEvidenceKeyValuePair *pair);

/* Returns a new empty array of the capacity, or null when it cannot be allocated.
 * Free it with quorvexEvidenceFree. */
quorvexEvidenceKeyValuePairArray *quorvexEvidenceCreate(uint32_t capacity);

/* Frees the whole chain the array belongs to the end of; pass the first array. */
void quorvexEvidenceFree(quorvexEvidenceKeyValuePairArray *evidence);

/* Stores a pair in the first array of the chain, from the given one on, that has a
 * free slot, appending an overflow array (same capacity as the last, at least 1) when
 * none has. Returns the stored pair, or null when an overflow array was needed and
 * could not be allocated, in which case nothing is added and the chain is unchanged. */
quorvexEvidenceKeyValuePair *quorvexEvidenceAddPair(
	quorvexEvidenceKeyValuePairArray *evidence,
	quorvexEvidencePrefix prefix,
	const char *field,
	size_t fieldLength,
	const char *value,
	size_t valueLength);

/* Returns the prefix map row whose text begins the key (exactly, with case) and is
 * shorter than the key, or null when the key is not evidence. */
const quorvexEvidencePrefixMap *quorvexEvidenceMapPrefix(const char *key);

/* Calls the callback, in storage order, for each pair whose prefix lies inside the
 * mask. Returns the number of calls made, including one that returned false. */
uint32_t quorvexEvidenceIterate(
	quorvexEvidenceKeyValuePairArray *evidence,
	uint32_t prefixMask,
	void *state,
	quorvexEvidenceIterateMethod callback);

/* Returns the first pair inside the mask that was matched to the header or whose
 * field equals the header's name without regard to case, or null. */
quorvexEvidenceKeyValuePair *quorvexEvidenceFindHeaderPair(
	quorvexEvidenceKeyValuePairArray *evidence,
	uint32_t prefixMask,
	const quorvexHeader *header);

/* Calls the callback for each header of the list that has a value in the evidence:
 * the pair found for the header itself, and for a pseudo-header with at least two
 * segments also a temporary pair holding the segment values joined by 0x1F, built in
 * the buffer (only when all segments are present and the joined text with its NUL
 * fits; a null buffer builds nothing). A built value is valid only during its call.
 * Returns true when a callback asked to stop, false when the whole list was done. */
bool quorvexEvidenceIterateForHeaders(
	quorvexEvidenceKeyValuePairArray *evidence,
	uint32_t prefixMask,
	const quorvexHeaderPtrs *headers,
	char *buffer,
	size_t length,
	void *state,
	quorvexEvidenceIterateMethod callback);

/* Compares the first n characters of two texts lower-cased with tolower; returns the
 * difference of the first pair that differs, or 0. Does not stop at a NUL, so callers
 * compare lengths first. */
int quorvexStringCompareLength(const char *a, const char *b, size_t n);

/* True when the texts have the same length and the same characters without regard
 * to case. A null first text equals nothing. */
bool quorvexStringEqualsIgnoringCase(const char *a, size_t aLength, const char *b, size_t bLength);

#endif
