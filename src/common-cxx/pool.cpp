/* The lock-free pool: a free list of item indexes behind one 32-bit head. */
#include "pool.h"

#include <stdlib.h>
#include <new>

// Hands out preallocated resources to many threads without a lock. The head packs the index of the
// top free item with a counter that rises on every get and release, and each item holds the index
// of the next. Item 0 never gets a resource and marks the end of the list. Initialisation and
// freeing must run while no other thread uses the pool.
static inline uint32_t headIndex(uint32_t head) { return head & 0xFFFFu; }
static inline uint32_t headCounter(uint32_t head) { return head >> 16; }
// Index 3 with counter 1 packs to 0x00010003. The masks let the counter wrap to 0 after 65535
// without touching the index.
static inline uint32_t headMake(uint32_t index, uint32_t counter) {
	return ((counter & 0xFFFFu) << 16) | (index & 0xFFFFu);
}

// Releases nothing; it gives the fields values on which quorvexPoolFree has nothing to do.
void quorvexPoolReset(quorvexPool *pool) {
	pool->items = NULL;
	pool->head.store(0, std::memory_order_relaxed);
	pool->count = 0;
	pool->resourceFree = NULL;
}

quorvexStatusCode quorvexPoolInit(quorvexPool *pool, uint16_t count, void *state,
	quorvexPoolResourceCreate resourceCreate, quorvexPoolResourceFree resourceFree,
	quorvexException *exception) {
	if (count == 0) {
		return STATUS_INVALID_COLLECTION_CONFIG;
	}
	pool->resourceFree = resourceFree;
	pool->count = 0;
	pool->head.store(0, std::memory_order_relaxed);
	pool->items = (quorvexPoolItem *)malloc(sizeof(quorvexPoolItem) * ((size_t)count + 1));
	if (pool->items == NULL) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "quorvexPoolInit");
		return STATUS_INSUFFICIENT_MEMORY;
	}
	// The 32-bit counter matters: with count 65535 a 16-bit one would wrap and never end the loop.
	for (uint32_t i = 0; i <= count; i++) {
		new (&pool->items[i]) quorvexPoolItem;
		pool->items[i].resource = NULL;
		pool->items[i].next.store(0, std::memory_order_relaxed);
		pool->items[i].pool = pool;
	}
	/* Initialisation is single-threaded: plain stores build the free list. */
	uint32_t head = 0;
	quorvexStatusCode status = STATUS_SUCCESS;
	for (uint32_t i = 1; i <= count; i++) {
		void *resource = resourceCreate(pool, state, exception);
		if (resource == NULL || QUORVEX_EXCEPTION_FAILED(exception)) {
			if (resource != NULL && resourceFree != NULL) {
				resourceFree(pool, resource);
			}
			status = exception != NULL && QUORVEX_EXCEPTION_FAILED(exception) ?
				exception->status : STATUS_INSUFFICIENT_MEMORY;
			// Items completed so far stay linked and counted, so quorvexPoolFree can give their
			// resources back.
			break;
		}
		pool->items[i].resource = resource;
		pool->items[i].next.store((uint16_t)headIndex(head), std::memory_order_relaxed);
		// Each item goes on top of the one before: three items give the list 3, 2, 1, 0.
		head = headMake(i, headCounter(head));
		pool->count++;
	}
	// Pairs with the acquiring load in quorvexPoolItemGet, so a thread that sees this head also
	// sees the items behind it.
	pool->head.store(head, std::memory_order_release);
	return status;
}

quorvexPoolItem *quorvexPoolItemGet(quorvexPool *pool, quorvexException *exception) {
	uint32_t head = pool->head.load(std::memory_order_acquire);
	for (;;) {
		quorvexPoolItem *item = &pool->items[headIndex(head)];
		if (item->resource == NULL) {
			QUORVEX_EXCEPTION_SET_FN(exception, STATUS_POOL_EXHAUSTED, "quorvexPoolItemGet");
			return NULL;
		}
		/* `next` may be rewritten by a thread that takes and returns this item
		 * meanwhile; the counter in head then fails the swap and we read again. */
		uint32_t next = item->next.load(std::memory_order_relaxed);
		// A failed swap loads the current head into the variable, so the next round starts from
		// fresh data.
		if (pool->head.compare_exchange_weak(head, headMake(next, headCounter(head) + 1),
				std::memory_order_acq_rel, std::memory_order_acquire)) {
			return item;
		}
	}
}

void quorvexPoolItemRelease(quorvexPoolItem *item) {
	quorvexPool *pool = item->pool;
	// Valid only for an item from this pool's own array. Release it once per get; a second release
	// could make the list loop back on itself.
	uint32_t index = (uint32_t)(item - pool->items);
	uint32_t head = pool->head.load(std::memory_order_acquire);
	do {
		item->next.store((uint16_t)headIndex(head), std::memory_order_relaxed);
	} while (!pool->head.compare_exchange_weak(head, headMake(index, headCounter(head) + 1),
		std::memory_order_acq_rel, std::memory_order_acquire));
}

void quorvexPoolFree(quorvexPool *pool) {
	if (pool->items != NULL) {
		// Goes by index, not along the free list, so items still handed out lose their resources
		// too.
		for (uint32_t i = 1; i <= pool->count; i++) {
			if (pool->items[i].resource != NULL && pool->resourceFree != NULL) {
				pool->resourceFree(pool, pool->items[i].resource);
			}
			pool->items[i].resource = NULL;
		}
		free(pool->items);
	}
	pool->items = NULL;
	pool->head.store(0, std::memory_order_relaxed);
	pool->count = 0;
}
