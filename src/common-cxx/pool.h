/* A fixed set of reusable resources shared by many threads without a lock.
 *
 * The pool owns `count` resources created at initialisation. Free items form a
 * singly linked list threaded through their `next` indexes; `head` packs the index of
 * the first free item (low 16 bits) with a counter bumped by every change (high 16
 * bits), so one 32-bit compare-and-swap both pops or pushes an item and detects that
 * other threads took and returned items in between. Item 0 is a sentinel with a null
 * resource: a head index of 0 means the pool is empty, and a get then fails at once
 * with STATUS_POOL_EXHAUSTED instead of waiting. Initialisation and freeing happen on
 * one thread before and after all use. The file-handle pool (file.h) is one use. */
#ifndef QUORVEX_POOL_H
#define QUORVEX_POOL_H

#include <atomic>
#include <stdint.h>
#include "exceptions.h"

typedef struct quorvex_pool_t quorvexPool;

typedef struct quorvex_pool_item_t {
	void *resource;             /* null only in the sentinel */
	std::atomic<uint16_t> next; /* next free item while this one is free */
	quorvexPool *pool;
} quorvexPoolItem;

/* Creates one resource; returns null with the exception set on failure. */
typedef void *(*quorvexPoolResourceCreate)(quorvexPool *pool, void *state, quorvexException *exception);
/* Frees one resource when the pool is freed. */
typedef void (*quorvexPoolResourceFree)(quorvexPool *pool, void *resource);

struct quorvex_pool_t {
	quorvexPoolItem *items;       /* count + 1 items; item 0 is the sentinel */
	std::atomic<uint32_t> head;   /* low 16 bits free index, high 16 bits change counter */
	uint16_t count;
	quorvexPoolResourceFree resourceFree;
};

/* Leaves the pool empty without freeing anything: items null, head and count 0. */
void quorvexPoolReset(quorvexPool *pool);

/* Creates `count` resources with resourceCreate. Returns STATUS_SUCCESS, or the
 * failure; resources created before a failure stay in the pool for quorvexPoolFree. */
quorvexStatusCode quorvexPoolInit(quorvexPool *pool, uint16_t count, void *state,
	quorvexPoolResourceCreate resourceCreate, quorvexPoolResourceFree resourceFree,
	quorvexException *exception);

/* Returns a free item for the caller's exclusive use, or null with
 * STATUS_POOL_EXHAUSTED when none is free. Never waits. */
quorvexPoolItem *quorvexPoolItemGet(quorvexPool *pool, quorvexException *exception);

/* Gives an item obtained from quorvexPoolItemGet back to its pool. */
void quorvexPoolItemRelease(quorvexPoolItem *item);

/* Frees every resource and the items; the pool is left empty. Safe on an empty or
 * partly initialised pool. */
void quorvexPoolFree(quorvexPool *pool);

#endif
