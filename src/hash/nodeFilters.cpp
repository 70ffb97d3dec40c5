/* Bit filters of list nodes; see nodeFilters.h. */
#include "nodeFilters.h"

#include <stdlib.h>
#include <string.h>

#include "hashFile.h"
#include "image.h"

namespace {

const uint32_t kFixedSize = 18; /* a node's bytes before its records */
const uint32_t kRecordSize = 8;

int32_t readInt32(const uint8_t *p) {
	uint32_t v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
	return (int32_t)v;
}

uint32_t readUint32(const uint8_t *p) { return (uint32_t)readInt32(p); }

/* 32-bit words for a node of n records: a power of two holding at least 16 bits per
 * record, so that about one window in two hundred to a thousand of a text the node does
 * not match passes. */
uint32_t wordsFor(uint32_t records) {
	const uint64_t needed = ((uint64_t)records * 16 + 31) / 32;
	uint32_t words = 1;
	while (words < needed && words < (UINT32_C(1) << 26)) {
		words *= 2;
	}
	return words;
}

/* Calls visit(offset, hashCount) for each node laid end to end that fits. */
template <typename Visit> void eachNode(const uint8_t *nodes, uint32_t size, Visit visit) {
	uint64_t offset = 0;
	while (offset + kFixedSize <= size) {
		const int32_t hashCount = readInt32(nodes + offset + 10);
		const uint64_t records = hashCount > 0 ? (uint64_t)hashCount : 0;
		const uint64_t end = offset + kFixedSize + records * kRecordSize;
		if (end > size) {
			break;
		}
		visit((uint32_t)offset, (uint32_t)records);
		offset = end;
	}
}

void setCode(uint32_t *bits, uint32_t wordMask, uint32_t code) {
	const quorvexHashNodeFilterProbe probe = quorvexHashNodeFilterProbeOf(code, wordMask);
	bits[probe.word] |= probe.mask;
}

} // namespace

quorvexStatusCode quorvexHashNodeFiltersBuild(quorvexHashNodeFilters *filters, const uint8_t *nodes, uint32_t size) {
	memset(filters, 0, sizeof(*filters));
	if (nodes == NULL) {
		return STATUS_SUCCESS;
	}
	uint32_t count = 0;
	uint64_t words = 0;
	eachNode(nodes, size, [&](uint32_t, uint32_t records) {
		if (records >= QUORVEX_HASH_NODE_FILTER_MIN_CODES) {
			count++;
			words += wordsFor(records);
		}
	});
	if (count == 0) {
		return STATUS_SUCCESS;
	}
	uint32_t slots = 16;
	while (slots < count * 2 && slots < UINT32_C(0x80000000)) {
		slots *= 2;
	}
	/* Images, not malloc: the bits of the default data are some 4 MB and its slots 2 MB,
	 * and glibc raises its mmap and trim thresholds the first time it frees a block that
	 * large, after which every thread's arena keeps its freed memory resident. */
	filters->bits = (uint32_t *)quorvexImageAllocateZeroed((size_t)words, sizeof(uint32_t));
	filters->slots = (quorvexHashNodeFilter *)quorvexImageAllocateZeroed(slots, sizeof(quorvexHashNodeFilter));
	filters->slotMask = slots - 1;
	if (filters->bits == NULL || filters->slots == NULL) {
		quorvexHashNodeFiltersFree(filters);
		return STATUS_INSUFFICIENT_MEMORY;
	}
	uint32_t *next = filters->bits;
	eachNode(nodes, size, [&](uint32_t offset, uint32_t records) {
		if (records < QUORVEX_HASH_NODE_FILTER_MIN_CODES) {
			return;
		}
		const uint32_t wordMask = wordsFor(records) - 1;
		/* A window whose hash is 0 must reach the records, where it compares equal to
		 * every empty slot of a table. */
		setCode(next, wordMask, 0);
		const uint8_t *record = nodes + offset + kFixedSize;
		for (uint32_t i = 0; i < records; i++, record += kRecordSize) {
			setCode(next, wordMask, readUint32(record));
		}
		uint32_t slot = quorvexHashNodeFiltersSlotOf(filters, offset);
		while (filters->slots[slot].bits != NULL) {
			slot = (slot + 1) & filters->slotMask;
		}
		filters->slots[slot].offset = offset;
		filters->slots[slot].wordMask = wordMask;
		filters->slots[slot].bits = next;
		filters->count++;
		next += (size_t)wordMask + 1;
	});
	return STATUS_SUCCESS;
}

void quorvexHashNodeFiltersFree(quorvexHashNodeFilters *filters) {
	quorvexImageFree(filters->bits);
	quorvexImageFree(filters->slots);
	memset(filters, 0, sizeof(*filters));
}
