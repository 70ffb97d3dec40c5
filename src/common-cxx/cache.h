/* A bounded cache of records, split into shards with one lock each.
 *
 * A key's hash picks its shard. Within a shard the records present are found through
 * a red-black tree keyed by the hash; nodes nobody holds sit in a list ordered by
 * their last release, so a miss evicts the node released longest ago. A held node is
 * never evicted; when every node of a shard is held a get returns null without
 * raising. The cache does not know where records come from: the load function given
 * at creation fills a node's buffer on a miss, under the shard's lock. The cache
 * record, its shards and all nodes are one allocation made at creation. */
#ifndef QUORVEX_CACHE_H
#define QUORVEX_CACHE_H

#include <stdint.h>
#include "data.h"
#include "exceptions.h"
#include "threading.h"
#include "tree.h"

typedef struct quorvex_cache_t quorvexCache;
typedef struct quorvex_cache_shard_t quorvexCacheShard;
typedef struct quorvex_cache_node_t quorvexCacheNode;

struct quorvex_cache_node_t {
	quorvexTreeNode tree;           /* first, so a tree node is a cache node */
	quorvexData data;               /* the record's bytes, reused across loads */
	quorvexCacheShard *shard;
	quorvexCacheNode *listPrevious; /* towards the most recently released end */
	quorvexCacheNode *listNext;     /* towards the least recently released end */
	int32_t activeCount;            /* holders */
};

struct quorvex_cache_shard_t {
	quorvexCache *cache;
	quorvexTreeRoot root;
	uint32_t capacity;       /* nodes of this shard */
	uint32_t allocated;      /* nodes of this shard used at least once */
	quorvexCacheNode *nodes; /* this shard's run of nodes */
	quorvexCacheNode *first; /* most recently released node not in use */
	quorvexCacheNode *last;  /* least recently released node not in use */
	quorvexMutex mutex;
};

/* Fills the node's buffer with the record of the key; failure is told through the
 * exception. */
typedef void (*quorvexCacheLoadMethod)(const void *state, quorvexData *data, const void *key,
	quorvexException *exception);
typedef int64_t (*quorvexCacheHashMethod)(const void *key);

struct quorvex_cache_t {
	quorvexCacheShard *shards;
	quorvexCacheNode *nodes;
	uint16_t concurrency; /* shards */
	uint32_t capacity;    /* nodes in all */
	quorvexCacheLoadMethod load;
	quorvexCacheHashMethod hash;
	const void *loadState;
};

/* Returns a cache of `concurrency` shards of capacity / concurrency + capacity %
 * concurrency nodes each, or null when concurrency is 0, when capacity / concurrency
 * is below concurrency, or when memory runs out. */
quorvexCache *quorvexCacheCreate(uint32_t capacity, uint16_t concurrency,
	quorvexCacheLoadMethod load, quorvexCacheHashMethod hash, const void *loadState);

/* Returns the node holding the key's record with one more holder, loading it on a
 * miss; null when the load failed (the exception says why) or when every node of the
 * key's shard is held (the exception is left alone). */
quorvexCacheNode *quorvexCacheGet(quorvexCache *cache, const void *key,
	quorvexException *exception);

/* One holder fewer; the last makes the node evictable. */
void quorvexCacheRelease(quorvexCacheNode *node);

/* Frees every node buffer, the shard locks and the cache. No node may be held. */
void quorvexCacheFree(quorvexCache *cache);

#endif
