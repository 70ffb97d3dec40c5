// The red-black tree and the sharded cache: shard sizes, eviction order, refusal when
// every node is held, failed loads, and concurrent use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "cache.h"
#include "tree.h"

namespace {

// Black height of the subtree, or -1 when a red-black property is broken.
int checkSubtree(quorvexTreeRoot *root, quorvexTreeNode *node, int64_t low, int64_t high, int *height) {
	// Missing children point at the root's own empty node instead of null, so reaching it ends the
	// recursion with no height and no black nodes.
	if (node == &root->empty) {
		*height = 0;
		return 0;
	}
	// Both bounds are exclusive, so a duplicate key fails just as a misplaced one does.
	if (node->key <= low || node->key >= high) return -1;
	if (node->colour == QUORVEX_TREE_RED &&
		(node->left->colour == QUORVEX_TREE_RED || node->right->colour == QUORVEX_TREE_RED)) return -1;
	// The empty node is exempt from the parent check because many nodes share it as a child.
	if (node->left != &root->empty && node->left->parent != node) return -1;
	if (node->right != &root->empty && node->right->parent != node) return -1;
	int lh, rh;
	int lb = checkSubtree(root, node->left, low, node->key, &lh);
	int rb = checkSubtree(root, node->right, node->key, high, &rh);
	// A broken subtree may leave its height unset, so this return must come before lh and rh are
	// read.
	if (lb < 0 || rb < 0 || lb != rb) return -1;
	*height = 1 + std::max(lh, rh);
	// A black node with two red leaves gets 0 from each side and returns 1, with height 2.
	return lb + (node->colour == QUORVEX_TREE_BLACK ? 1 : 0);
}

TEST(Tree, StaysBalancedThroughInsertsAndDeletes) {
	const int n = 1000;
	quorvexTreeRoot root;
	quorvexTreeRootInit(&root);
	// Sized once and never resized, since the tree links nodes by address.
	std::vector<quorvexTreeNode> nodes(n);
	// Ascending keys are the hard case: without rebalancing they would form a chain 1000 nodes
	// deep.
	for (int i = 0; i < n; i++) {
		quorvexTreeNodeInit(&nodes[i], &root);
		nodes[i].key = i + 1;
		quorvexTreeInsert(&nodes[i]);
	}
	std::vector<int> order(n);
	for (int i = 0; i < n; i++) order[i] = i;
	std::mt19937 random(42);
	std::shuffle(order.begin(), order.end(), random);
	std::vector<bool> present(n, true);
	for (int step = 0; step <= n; step++) {
		// The full check runs before that step's delete, so step 0 covers the inserts alone and
		// step n the emptied tree.
		if (step % 37 == 0 || step == n) {
			int height;
			ASSERT_GE(checkSubtree(&root, root.root.left, INT64_MIN, INT64_MAX, &height), 0) << step;
			ASSERT_EQ(QUORVEX_TREE_BLACK, root.root.left->colour);
			int remaining = n - step;
			if (remaining > 0) {
				// A red-black tree of m keys is at most 2 * log2(m + 1) high. For 1000 keys the
				// logarithm rounds up to 10, giving a limit of 20.
				EXPECT_LE(height, 2 * (int)std::ceil(std::log2(remaining + 1))) << step;
			}
			for (int k = 0; k < n; k++) {
				quorvexTreeNode *found = quorvexTreeFind(&root, k + 1);
				ASSERT_EQ(present[k] ? &nodes[k] : nullptr, found) << "key " << k + 1;
			}
		}
		if (step < n) {
			quorvexTreeDelete(&nodes[order[step]]);
			present[order[step]] = false;
		}
	}
	EXPECT_EQ(&root.empty, root.root.left);
	EXPECT_EQ(nullptr, quorvexTreeFind(&root, 0));
}

// Records are 8-byte copies of their key; the key `failing` fails to load.
struct Loader {
	// Atomic because the concurrency test shares one loader among eight threads.
	std::atomic<int> loads{0};
	int64_t failing = INT64_MAX;
};

void load(const void *state, quorvexData *data, const void *key, quorvexException *exception) {
	Loader *loader = (Loader *)state;
	int64_t k = *(const int64_t *)key;
	// Counted before the failure check, so failed loads are included.
	loader->loads++;
	if (k == loader->failing) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_FILE_READ_OPERATION_FAILED);
		return;
	}
	if (quorvexDataMalloc(data, sizeof(k)) == nullptr) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return;
	}
	memcpy(data->ptr, &k, sizeof(k));
	data->used = sizeof(k);
}

// The key is its own hash, which lets the tests look up tree nodes by record key and predict the
// shard.
int64_t hashKey(const void *key) { return *(const int64_t *)key; }

int64_t nodeValue(const quorvexCacheNode *node) {
	int64_t v;
	memcpy(&v, node->data.ptr, sizeof(v));
	return v;
}

TEST(Cache, ShardSizes) {
	struct Case { uint32_t capacity; uint16_t concurrency; bool created; uint32_t perShard; };
	// In the created rows the shard size is the quotient plus the remainder: 100 over 8 gives 12 +
	// 4 = 16, and 5 over 2 gives 2 + 1 = 3. The refused rows have zero concurrency or a capacity
	// below concurrency squared, as 63 is below 64.
	const Case cases[] = {
		{ 100, 8, true, 16 }, { 64, 8, true, 8 }, { 63, 8, false, 0 }, { 10, 0, false, 0 },
		{ 1, 1, true, 1 }, { 2, 1, true, 2 }, { 3, 2, false, 0 }, { 5, 2, true, 3 },
	};
	for (const Case &c : cases) {
		Loader loader;
		quorvexCache *cache = quorvexCacheCreate(c.capacity, c.concurrency, load, hashKey, &loader);
		EXPECT_EQ(c.created, cache != nullptr) << c.capacity << "/" << c.concurrency;
		if (cache == nullptr) continue;
		EXPECT_EQ(c.concurrency, cache->concurrency);
		// The cache reports the rounded total, not the request: 100 over 8 shards becomes 128.
		EXPECT_EQ(c.perShard * c.concurrency, cache->capacity);
		for (uint16_t s = 0; s < c.concurrency; s++) {
			EXPECT_EQ(c.perShard, cache->shards[s].capacity);
			// Shards are consecutive slices of one node array; with 16 nodes each, shard 2 starts
			// at node 32.
			EXPECT_EQ(cache->nodes + s * c.perShard, cache->shards[s].nodes);
		}
		quorvexCacheFree(cache);
	}
}

// One shard with two nodes makes every key compete for the same pair, so each eviction is
// predictable. The cache holds a pointer to the loader, and TearDown frees it while the loader
// still exists.
class OneShardCache : public ::testing::Test {
protected:
	Loader loader;
	quorvexCache *cache = nullptr;
	void SetUp() override { cache = quorvexCacheCreate(2, 1, load, hashKey, &loader); ASSERT_NE(nullptr, cache); }
	void TearDown() override { quorvexCacheFree(cache); }
	quorvexCacheNode *get(int64_t key, quorvexException *exception = nullptr) {
		return quorvexCacheGet(cache, &key, exception);
	}
};

TEST_F(OneShardCache, EvictsNodeReleasedLongestAgo) {
	quorvexCacheNode *a = get(1), *b = get(2);
	ASSERT_TRUE(a != nullptr && b != nullptr);
	quorvexCacheRelease(a);
	quorvexCacheRelease(b);
	quorvexCacheNode *c = get(3);
	ASSERT_EQ(a, c); // A's node, reloaded with C
	EXPECT_EQ(3, nodeValue(c));
	EXPECT_EQ(3, loader.loads);
	quorvexCacheNode *again = get(2); // still present: a hit
	EXPECT_EQ(b, again);
	EXPECT_EQ(3, loader.loads);
	// Key 2 was fetched after key 3 but is released first, so the next eviction distinguishes
	// release order from fetch order.
	quorvexCacheRelease(again);
	quorvexCacheRelease(c);
	quorvexCacheNode *a2 = get(1); // A was evicted: loaded afresh, evicting B (released before C)
	EXPECT_EQ(4, loader.loads);
	EXPECT_EQ(b, a2);
	EXPECT_EQ(1, nodeValue(a2));
	quorvexCacheRelease(a2);
}

TEST_F(OneShardCache, RefusesWhenEveryNodeIsHeld) {
	QUORVEX_EXCEPTION_CREATE;
	quorvexCacheNode *a = get(1), *b = get(2);
	EXPECT_EQ(nullptr, get(3, exception));
	// A refusal returns null without setting a status, unlike a failed load, so callers need the
	// exception to tell them apart.
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	quorvexCacheRelease(a);
	quorvexCacheNode *c = get(3, exception);
	ASSERT_NE(nullptr, c);
	EXPECT_EQ(3, nodeValue(c));
	quorvexCacheRelease(b);
	quorvexCacheRelease(c);
}

TEST_F(OneShardCache, SameKeyTwiceSharesNode) {
	quorvexCacheNode *a = get(1), *a2 = get(1);
	EXPECT_EQ(a, a2);
	EXPECT_EQ(2, a->activeCount);
	EXPECT_EQ(1, loader.loads);
	// Holding the second node leaves key 1's node as the only possible candidate for key 3.
	quorvexCacheNode *b = get(2);
	quorvexCacheRelease(a);
	EXPECT_EQ(nullptr, get(3)); // A is still held once
	quorvexCacheRelease(a2);
	quorvexCacheNode *c = get(3);
	EXPECT_EQ(a, c);
	quorvexCacheRelease(b);
	quorvexCacheRelease(c);
}

TEST_F(OneShardCache, FailedLoadReturnsNodeToShard) {
	loader.failing = 9;
	// Three rounds outnumber the two nodes: if each failure lost a node, the last round would be
	// refused with no status set.
	for (int round = 0; round < 3; round++) {
		QUORVEX_EXCEPTION_CREATE;
		EXPECT_EQ(nullptr, get(9, exception));
		EXPECT_EQ(STATUS_FILE_READ_OPERATION_FAILED, exception->status);
	}
	// Both nodes are still usable, and the tree holds exactly the two loaded keys.
	quorvexCacheNode *a = get(1), *b = get(2);
	ASSERT_TRUE(a != nullptr && b != nullptr);
	EXPECT_NE(a, b);
	EXPECT_EQ(&a->tree, quorvexTreeFind(&cache->shards[0].root, 1));
	EXPECT_EQ(&b->tree, quorvexTreeFind(&cache->shards[0].root, 2));
	EXPECT_EQ(nullptr, quorvexTreeFind(&cache->shards[0].root, 9));
	quorvexCacheRelease(a);
	QUORVEX_EXCEPTION_CREATE;
	EXPECT_EQ(nullptr, get(9, exception)); // evicts A's node, fails, keeps it
	// Eviction precedes the load, so a failed load still costs the old record: key 1 is gone from
	// the tree.
	EXPECT_EQ(nullptr, quorvexTreeFind(&cache->shards[0].root, 1));
	quorvexCacheNode *c = get(3);
	EXPECT_EQ(a, c);
	quorvexCacheRelease(b);
	quorvexCacheRelease(c);
}

TEST(Cache, KeysSpreadOverShards) {
	Loader loader;
	quorvexCache *cache = quorvexCacheCreate(64, 4, load, hashKey, &loader);
	for (int64_t key : std::vector<int64_t>{ 0, 1, 2, 3, -1, -6, INT32_MIN }) {
		quorvexCacheNode *node = quorvexCacheGet(cache, &key, nullptr);
		ASSERT_NE(nullptr, node);
		int32_t low = (int32_t)key;
		// The shard follows from the magnitude of the low 32 bits: -6 gives 6 % 4 = 2. Negating as
		// unsigned keeps INT32_MIN defined, giving 2147483648 and shard 0.
		uint32_t magnitude = low < 0 ? 0u - (uint32_t)low : (uint32_t)low;
		EXPECT_EQ(&cache->shards[magnitude % 4], node->shard) << key;
		EXPECT_EQ(key, nodeValue(node));
		quorvexCacheRelease(node);
	}
	quorvexCacheFree(cache);
}

TEST(CacheConcurrency, ReadersAlwaysSeeTheirRecord) {
	Loader loader;
	quorvexCache *cache = quorvexCacheCreate(64, 4, load, hashKey, &loader);
	ASSERT_NE(nullptr, cache);
	std::atomic<int> wrong(0), refused(0);
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		// The thread number is captured by value because the loop changes it while earlier threads
		// are running.
		threads.emplace_back([&, t]() {
			std::mt19937 random(t);
			for (int i = 0; i < 20000; i++) {
				// 200 keys over 64 nodes keep evictions going, so a node reloaded while held would
				// show up as a wrong value.
				int64_t key = random() % 200;
				quorvexCacheNode *node = quorvexCacheGet(cache, &key, nullptr);
				if (node == nullptr) { refused++; continue; }
				if (nodeValue(node) != key) wrong++;
				quorvexCacheRelease(node);
			}
		});
	}
	for (auto &t : threads) t.join();
	EXPECT_EQ(0, wrong.load());
	// With 16 nodes per shard and at most 8 holders, no get is ever refused.
	EXPECT_EQ(0, refused.load());
	// Every successful get was paired with a release, so a count other than zero means an update
	// was lost between threads.
	for (uint16_t s = 0; s < cache->concurrency; s++) {
		for (uint32_t n = 0; n < cache->shards[s].capacity; n++) EXPECT_EQ(0, cache->shards[s].nodes[n].activeCount);
	}
	quorvexCacheFree(cache);
}

} // namespace
