/* The sharded least-recently-released cache. Every field of a shard and of its nodes
 * is guarded by the shard's mutex; a node's buffer is written only while nobody holds
 * the node, so holders read it without the lock. */
#include "cache.h"

#include <stdlib.h>

/* True while the node is in its shard's tree: every node in a tree has a parent
 * (the top node's is the root sentinel); nodes outside have the empty sentinel. */
static bool inTree(const quorvexCacheNode *node) {
	return node->tree.parent != &node->shard->root.empty;
}

static void listUnlink(quorvexCacheNode *node) {
	quorvexCacheShard *shard = node->shard;
	if (node->listPrevious != NULL) {
		node->listPrevious->listNext = node->listNext;
	}
	else if (shard->first == node) {
		shard->first = node->listNext;
	}
	if (node->listNext != NULL) {
		node->listNext->listPrevious = node->listPrevious;
	}
	else if (shard->last == node) {
		shard->last = node->listPrevious;
	}
	node->listPrevious = NULL;
	node->listNext = NULL;
}

static void listPushFirst(quorvexCacheNode *node) {
	quorvexCacheShard *shard = node->shard;
	node->listPrevious = NULL;
	node->listNext = shard->first;
	if (shard->first != NULL) {
		shard->first->listPrevious = node;
	}
	shard->first = node;
	if (shard->last == NULL) {
		shard->last = node;
	}
}

/* A node whose load failed goes to the evicted-first end, outside the tree, so the
 * next miss of the shard reuses it. */
static void listPushLast(quorvexCacheNode *node) {
	quorvexCacheShard *shard = node->shard;
	node->listNext = NULL;
	node->listPrevious = shard->last;
	if (shard->last != NULL) {
		shard->last->listNext = node;
	}
	shard->last = node;
	if (shard->first == NULL) {
		shard->first = node;
	}
}

quorvexCache *quorvexCacheCreate(uint32_t capacity, uint16_t concurrency,
	quorvexCacheLoadMethod load, quorvexCacheHashMethod hash, const void *loadState) {
	if (concurrency == 0 || capacity / concurrency < concurrency) {
		return NULL;
	}
	uint64_t perShard = capacity / concurrency + capacity % concurrency;
	uint64_t nodeCount = perShard * concurrency;
	size_t bytes = sizeof(quorvexCache) + sizeof(quorvexCacheShard) * concurrency +
		sizeof(quorvexCacheNode) * nodeCount;
	quorvexCache *cache = (quorvexCache *)malloc(bytes);
	if (cache == NULL) {
		return NULL;
	}
	cache->shards = (quorvexCacheShard *)(cache + 1);
	cache->nodes = (quorvexCacheNode *)(cache->shards + concurrency);
	cache->concurrency = concurrency;
	cache->capacity = (uint32_t)nodeCount;
	cache->load = load;
	cache->hash = hash;
	cache->loadState = loadState;
	for (uint32_t s = 0; s < concurrency; s++) {
		quorvexCacheShard *shard = &cache->shards[s];
		shard->cache = cache;
		quorvexTreeRootInit(&shard->root);
		shard->capacity = (uint32_t)perShard;
		shard->allocated = 0;
		shard->nodes = cache->nodes + s * perShard;
		shard->first = NULL;
		shard->last = NULL;
		quorvexMutexCreate(&shard->mutex);
		for (uint32_t n = 0; n < shard->capacity; n++) {
			quorvexCacheNode *node = &shard->nodes[n];
			quorvexTreeNodeInit(&node->tree, &shard->root);
			quorvexDataReset(&node->data);
			node->shard = shard;
			node->listPrevious = NULL;
			node->listNext = NULL;
			node->activeCount = 0;
		}
	}
	return cache;
}

quorvexCacheNode *quorvexCacheGet(quorvexCache *cache, const void *key,
	quorvexException *exception) {
	int64_t hash = cache->hash(key);
	int32_t low = (int32_t)(uint32_t)(uint64_t)hash;
	uint32_t magnitude = low < 0 ? (uint32_t)0 - (uint32_t)low : (uint32_t)low;
	quorvexCacheShard *shard = &cache->shards[magnitude % cache->concurrency];
	quorvexMutexLock(&shard->mutex);
	quorvexCacheNode *node = (quorvexCacheNode *)quorvexTreeFind(&shard->root, hash);
	if (node != NULL) {
		if (++node->activeCount == 1) {
			listUnlink(node);
		}
		quorvexMutexUnlock(&shard->mutex);
		return node;
	}
	if (shard->allocated < shard->capacity) {
		node = &shard->nodes[shard->allocated++];
	}
	else {
		node = shard->last;
		if (node == NULL) {
			quorvexMutexUnlock(&shard->mutex);
			return NULL;
		}
		listUnlink(node);
		if (inTree(node)) {
			quorvexTreeDelete(&node->tree);
		}
	}
	quorvexTreeNodeInit(&node->tree, &shard->root);
	node->activeCount = 1;
	/* A local record tells a failed load apart when the caller passed none. */
	quorvexException local = { NULL, NULL, -1, STATUS_NOT_SET };
	quorvexException *record = exception != NULL ? exception : &local;
	cache->load(cache->loadState, &node->data, key, record);
	if (QUORVEX_EXCEPTION_OKAY(record)) {
		node->tree.key = hash;
		quorvexTreeInsert(&node->tree);
	}
	else {
		node->activeCount = 0;
		listPushLast(node);
		node = NULL;
	}
	quorvexMutexUnlock(&shard->mutex);
	return node;
}

void quorvexCacheRelease(quorvexCacheNode *node) {
	quorvexCacheShard *shard = node->shard;
	quorvexMutexLock(&shard->mutex);
	if (--node->activeCount == 0) {
		listPushFirst(node);
	}
	quorvexMutexUnlock(&shard->mutex);
}

void quorvexCacheFree(quorvexCache *cache) {
	if (cache == NULL) {
		return;
	}
	for (uint32_t s = 0; s < cache->concurrency; s++) {
		quorvexCacheShard *shard = &cache->shards[s];
		for (uint32_t n = 0; n < shard->capacity; n++) {
			quorvexDataFree(&shard->nodes[n].data);
		}
		quorvexMutexClose(&shard->mutex);
	}
	free(cache);
}
