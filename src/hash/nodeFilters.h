/* Bit filters over the codes of the list nodes of a memory nodes collection, built once
 * when a data set is loaded. A scan tests a window's hash against the node's filter,
 * which sits in a few cache lines, before it reads the node's records: a clear bit means
 * no record holds the code, so the lookup can be skipped. Results are the same with and
 * without filters.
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

/* A node's filter, held in the slot table itself so that finding it is one read of one
 * cache line. */
typedef struct quorvex_hash_node_filter_t {
	uint32_t offset;      /* the node's byte offset in the nodes collection */
	uint32_t wordMask;    /* words - 1: a power of two 32-bit words, at least 16 bits per record */
	const uint32_t *bits; /* null in an empty slot */
} quorvexHashNodeFilter;

typedef struct quorvex_hash_node_filters_t {
	uint32_t count;                 /* filters held */
	uint32_t slotMask;              /* slots - 1; a power of two, at least twice count */
	quorvexHashNodeFilter *slots;   /* open addressing by offset */
	uint32_t *bits;                 /* one allocation for every filter's bits */
} quorvexHashNodeFilters;

/* Builds filters for the nodes laid end to end from the start of the bytes, stopping at
 * the first record that does not fit. Two to four bytes (in whole 32-bit words) are
 * allocated per record of a filtered node, at most half the record's own size, so the
 * filters never outgrow the nodes. Returns STATUS_SUCCESS or
 * STATUS_INSUFFICIENT_MEMORY, with the filters empty on failure. */
quorvexStatusCode quorvexHashNodeFiltersBuild(quorvexHashNodeFilters *filters, const uint8_t *nodes, uint32_t size);

void quorvexHashNodeFiltersFree(quorvexHashNodeFilters *filters);

/* The first slot looked at for a node offset: scrambled, then scaled to the slot count. */
static inline uint32_t quorvexHashNodeFiltersSlotOf(const quorvexHashNodeFilters *filters, uint32_t offset) {
	return (uint32_t)(((uint64_t)(offset * UINT32_C(0x9E3779B1)) * ((uint64_t)filters->slotMask + 1)) >> 32);
}

/* The filter of the node at the offset, or null: a walk asks at every list node, so this
 * is one probe of a table of slots rather than a search. */
static inline const quorvexHashNodeFilter *quorvexHashNodeFiltersFind(const quorvexHashNodeFilters *filters, uint32_t offset) {
	if (filters->slots == NULL) {
		return NULL;
	}
	for (uint32_t slot = quorvexHashNodeFiltersSlotOf(filters, offset);; slot = (slot + 1) & filters->slotMask) {
		const quorvexHashNodeFilter *filter = &filters->slots[slot];
		if (filter->bits == NULL) {
			return NULL;
		}
		if (filter->offset == offset) {
			return filter;
		}
	}
}

/* Asks the processor for the cache line of the slot where the node's filter is most
 * likely found, while the walk still scans the node before it. */
static inline void quorvexHashNodeFiltersPrefetch(const quorvexHashNodeFilters *filters, uint32_t offset) {
	if (filters->slots != NULL) {
		__builtin_prefetch(&filters->slots[quorvexHashNodeFiltersSlotOf(filters, offset)]);
	}
}

/* Where a code's bits are: one 32-bit word of the filter and three bits in it, all from
 * one scrambling multiply (the word from its high half, the bits from its low fifteen
 * bits). Three bits in one word (a blocked filter) let one absent code in two hundred
 * to a thousand pass at 16 to 32 bits per record (two bits: one in fifty to a hundred),
 * for one memory access still; every pass costs a probe of the node's records, which
 * are far larger than the filter and seldom in cache, so a third bit (one shift and
 * one or more per window) spares more than it costs. A power of two words makes the
 * word a mask of the scramble rather than a second multiply; 32-bit words let a vector
 * scan build eight probes' masks in one register. */
typedef struct quorvex_hash_node_filter_probe_t {
	uint32_t word;
	uint32_t mask;
} quorvexHashNodeFilterProbe;

static inline quorvexHashNodeFilterProbe quorvexHashNodeFilterProbeOf(uint32_t code, uint32_t wordMask) {
	const uint64_t y = (uint64_t)code * UINT64_C(0x9E3779B97F4A7C15);
	quorvexHashNodeFilterProbe probe;
	probe.word = (uint32_t)(y >> 32) & wordMask;
	probe.mask = (UINT32_C(1) << (y & 31)) | (UINT32_C(1) << ((y >> 5) & 31)) | (UINT32_C(1) << ((y >> 10) & 31));
	return probe;
}

/* False only when no record of the node holds the code. A code of 0 always passes (its
 * bits are set in every filter): a table's empty slots compare equal to it. */
static inline bool quorvexHashNodeFilterMayHold(const quorvexHashNodeFilter *filter, uint32_t code) {
	const quorvexHashNodeFilterProbe probe = quorvexHashNodeFilterProbeOf(code, filter->wordMask);
	return (filter->bits[probe.word] & probe.mask) == probe.mask;
}

#endif
