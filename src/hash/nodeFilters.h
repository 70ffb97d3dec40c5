/* Bit filters over the codes of the large list nodes of a memory nodes collection,
 * built once when a data set is loaded. A scan tests a window's hash against the
 * node's filter, which sits in a few cache lines, before it reads the node's records:
 * a clear bit means no record holds the code, so the lookup can be skipped. Results are
 * the same with and without filters.
 *
 * The filters are found by the node's byte offset in the collection. A data set owns
 * its filters; they are read-only once built, so any number of walks may share them. */
#ifndef QUORVEX_HASH_NODE_FILTERS_H
#define QUORVEX_HASH_NODE_FILTERS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "status.h"

/* Every list node has a filter: even a table of a few codes costs a division per window
 * (the slot is the code modulo the table size), which the filter's multiply and bit test
 * spare about fifteen windows in sixteen. A single-hash node compares its one code. */
#define QUORVEX_HASH_NODE_FILTER_MIN_CODES 2

typedef struct quorvex_hash_node_filter_t {
	uint32_t offset;      /* the node's byte offset in the nodes collection */
	uint32_t bitCount;    /* 16 per record of the node */
	const uint64_t *bits;
} quorvexHashNodeFilter;

typedef struct quorvex_hash_node_filters_t {
	uint32_t count;                 /* filters, sorted by offset */
	quorvexHashNodeFilter *filters;
	uint64_t *bits;                 /* one allocation for every filter's bits */
	uint32_t *slots;                /* open addressing by offset: filter index + 1, 0 empty */
	uint32_t slotMask;              /* slots - 1; a power of two, at least twice count */
} quorvexHashNodeFilters;

/* Builds filters for the nodes laid end to end from the start of the bytes, stopping at
 * the first record that does not fit. Two bytes (rounded up to eight) are allocated per
 * record of a filtered node, a quarter of the record's own size, so the filters never
 * outgrow the nodes. Returns STATUS_SUCCESS or
 * STATUS_INSUFFICIENT_MEMORY, with the filters empty on failure. */
quorvexStatusCode quorvexHashNodeFiltersBuild(quorvexHashNodeFilters *filters, const uint8_t *nodes, uint32_t size);

void quorvexHashNodeFiltersFree(quorvexHashNodeFilters *filters);

/* The filter of the node at the offset, or null: a walk asks at every large node, so
 * this is one probe of a table of slots rather than a search. */
const quorvexHashNodeFilter *quorvexHashNodeFiltersFind(const quorvexHashNodeFilters *filters, uint32_t offset);

/* Where a code's bits are: one 64-bit word of the filter and two bits in it, all from
 * one scrambling multiply. Two bits in one word (a blocked filter) let about one absent
 * code in two hundred pass at 16 bits per record, against one in sixteen with one bit,
 * for one memory access still; every pass costs a probe of the node's records, which are
 * far larger than the filter and seldom in cache. */
typedef struct quorvex_hash_node_filter_probe_t {
	uint32_t word;
	uint64_t mask;
} quorvexHashNodeFilterProbe;

static inline quorvexHashNodeFilterProbe quorvexHashNodeFilterProbeOf(uint32_t code, uint32_t bitCount) {
	const uint64_t y = (uint64_t)code * UINT64_C(0x9E3779B97F4A7C15);
	quorvexHashNodeFilterProbe probe;
	probe.word = (uint32_t)(((y >> 32) * (uint64_t)(bitCount >> 6)) >> 32);
	probe.mask = (UINT64_C(1) << (y & 63)) | (UINT64_C(1) << ((y >> 6) & 63));
	return probe;
}

/* False only when no record of the node holds the code. A code of 0 always passes: a
 * table's empty slots compare equal to it. */
static inline bool quorvexHashNodeFilterMayHold(const quorvexHashNodeFilter *filter, uint32_t code) {
	if (code == 0) {
		return true;
	}
	const quorvexHashNodeFilterProbe probe = quorvexHashNodeFilterProbeOf(code, filter->bitCount);
	return (filter->bits[probe.word] & probe.mask) == probe.mask;
}

#endif
