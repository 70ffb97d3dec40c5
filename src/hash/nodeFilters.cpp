/* Bit filters of large list nodes; see nodeFilters.h. */
#include "nodeFilters.h"

#include <stdlib.h>
#include <string.h>

#include "hashFile.h"

namespace {

const uint32_t kFixedSize = 18; /* a node's bytes before its records */
const uint32_t kRecordSize = 8;

int32_t readInt32(const uint8_t *p) {
	uint32_t v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
	return (int32_t)v;
}

uint32_t readUint32(const uint8_t *p) { return (uint32_t)readInt32(p); }

/* Bits for a node of n records: 16 per record, so that about one window in two hundred of
 * a text the node does not match passes; whole 64-bit words. */
uint32_t bitsFor(uint32_t records) {
	const uint64_t bits = ((uint64_t)records * 16 + 63) / 64 * 64;
	return bits > UINT32_C(0x80000000) ? UINT32_C(0x80000000) : (uint32_t)bits;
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

/* The first slot of an offset: scrambled, then scaled to the slot count. */
uint32_t slotOf(uint32_t offset, uint32_t mask) {
	return (uint32_t)(((uint64_t)(offset * UINT32_C(0x9E3779B1)) * ((uint64_t)mask + 1)) >> 32);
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
			words += bitsFor(records) / 64;
		}
	});
	if (count == 0) {
		return STATUS_SUCCESS;
	}
	uint32_t slots = 16;
	while (slots < count * 2 && slots < UINT32_C(0x80000000)) {
		slots *= 2;
	}
	filters->filters = (quorvexHashNodeFilter *)malloc(sizeof(quorvexHashNodeFilter) * count);
	filters->bits = (uint64_t *)calloc((size_t)words, sizeof(uint64_t));
	filters->slots = (uint32_t *)calloc(slots, sizeof(uint32_t));
	filters->slotMask = slots - 1;
	if (filters->filters == NULL || filters->bits == NULL || filters->slots == NULL) {
		quorvexHashNodeFiltersFree(filters);
		return STATUS_INSUFFICIENT_MEMORY;
	}
	uint64_t *next = filters->bits;
	eachNode(nodes, size, [&](uint32_t offset, uint32_t records) {
		if (records < QUORVEX_HASH_NODE_FILTER_MIN_CODES) {
			return;
		}
		const uint32_t bits = bitsFor(records);
		quorvexHashNodeFilter *f = &filters->filters[filters->count++];
		f->offset = offset;
		f->bitCount = bits;
		f->bits = next;
		const uint8_t *record = nodes + offset + kFixedSize;
		for (uint32_t i = 0; i < records; i++, record += kRecordSize) {
			const quorvexHashNodeFilterProbe probe = quorvexHashNodeFilterProbeOf(readUint32(record), bits);
			next[probe.word] |= probe.mask;
		}
		next += bits / 64;
		uint32_t slot = slotOf(offset, filters->slotMask);
		while (filters->slots[slot] != 0) {
			slot = (slot + 1) & filters->slotMask;
		}
		filters->slots[slot] = filters->count;
	});
	return STATUS_SUCCESS;
}

void quorvexHashNodeFiltersFree(quorvexHashNodeFilters *filters) {
	free(filters->filters);
	free(filters->bits);
	free(filters->slots);
	memset(filters, 0, sizeof(*filters));
}

const quorvexHashNodeFilter *quorvexHashNodeFiltersFind(const quorvexHashNodeFilters *filters, uint32_t offset) {
	if (filters->slots == NULL) {
		return NULL;
	}
	for (uint32_t slot = slotOf(offset, filters->slotMask);; slot = (slot + 1) & filters->slotMask) {
		const uint32_t index = filters->slots[slot];
		if (index == 0) {
			return NULL;
		}
		if (filters->filters[index - 1].offset == offset) {
			return &filters->filters[index - 1];
		}
	}
}
