// The lock-free pool: exhaustion, reuse, failed creation and concurrent use.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pool.h"

namespace {

// Builds pools of counted heap integers, drains them, gives items back and frees them, then
// compares how many resources were made and freed. The creation callback finds its counters
// through the state pointer, but the free callback gets none and goes through the global
// freeTarget, so that pointer must be set before a pool frees anything. The fixture does this in
// SetUp, the concurrent test by hand.
struct Resources {
	int created = 0;
	int freed = 0;
	int failAt = -1; // creation number that fails, -1 for none
};

void *createResource(quorvexPool *, void *state, quorvexException *exception) {
	Resources *r = (Resources *)state;
	// created still holds the count of earlier successes, so the number is zero-based: with failAt
	// 2, two creations succeed and the third call fails.
	if (r->created == r->failAt) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_FILE_NOT_FOUND);
		return nullptr;
	}
	r->created++;
	return new int(r->created);
}

Resources *freeTarget = nullptr;

void freeResource(quorvexPool *, void *resource) {
	delete (int *)resource;
	freeTarget->freed++;
}

class PoolTest : public ::testing::Test {
protected:
	Resources resources;
	quorvexPool pool;
	void SetUp() override {
		freeTarget = &resources;
		quorvexPoolReset(&pool);
	}
	// A test may have freed the pool already; this second call then meets the emptied pool and
	// must free nothing twice.
	void TearDown() override { quorvexPoolFree(&pool); }
};

TEST_F(PoolTest, ExhaustionAndReuse) {
	QUORVEX_EXCEPTION_CREATE;
	ASSERT_EQ(STATUS_SUCCESS, quorvexPoolInit(&pool, 2, &resources, createResource, freeResource, exception));
	quorvexPoolItem *a = quorvexPoolItemGet(&pool, exception);
	quorvexPoolItem *b = quorvexPoolItemGet(&pool, exception);
	ASSERT_NE(nullptr, a);
	ASSERT_NE(nullptr, b);
	EXPECT_NE(a, b);
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	EXPECT_EQ(nullptr, quorvexPoolItemGet(&pool, exception));
	EXPECT_EQ(STATUS_POOL_EXHAUSTED, exception->status);
	EXPECT_STREQ("quorvexPoolItemGet", exception->function);
	quorvexPoolItemRelease(a);
	QUORVEX_EXCEPTION_CLEAR(exception);
	// b is still held, so the item just released is the one that can come back.
	EXPECT_EQ(a, quorvexPoolItemGet(&pool, exception));
	quorvexPoolItemRelease(a);
	quorvexPoolItemRelease(b);
	quorvexPoolFree(&pool);
	EXPECT_EQ(2, resources.freed);
	EXPECT_EQ(nullptr, pool.items);
	EXPECT_EQ(0u, pool.head.load());
	EXPECT_EQ(0, pool.count);
}

TEST_F(PoolTest, ZeroCountRefused) {
	QUORVEX_EXCEPTION_CREATE;
	EXPECT_EQ(STATUS_INVALID_COLLECTION_CONFIG,
		quorvexPoolInit(&pool, 0, &resources, createResource, freeResource, exception));
	EXPECT_EQ(0, resources.created);
}

TEST_F(PoolTest, FailedCreationKeepsEarlierResourcesForFree) {
	QUORVEX_EXCEPTION_CREATE;
	resources.failAt = 2;
	EXPECT_EQ(STATUS_FILE_NOT_FOUND,
		quorvexPoolInit(&pool, 4, &resources, createResource, freeResource, exception));
	EXPECT_EQ(2, pool.count);
	quorvexPoolFree(&pool);
	EXPECT_EQ(2, resources.freed);
}

// Every item is held by at most one thread at a time, and none is lost.
TEST(PoolConcurrency, ItemsAreExclusive) {
	Resources resources;
	freeTarget = &resources;
	quorvexPool pool;
	const int count = 4;
	ASSERT_EQ(STATUS_SUCCESS, quorvexPoolInit(&pool, count, &resources, createResource, freeResource, nullptr));
	std::vector<std::atomic<int>> holders(count + 1);
	std::atomic<bool> overlap(false);
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < 20000; i++) {
				quorvexPoolItem *item = quorvexPoolItemGet(&pool, nullptr);
				// Eight threads share four items, so finding none is normal.
				if (item == nullptr) continue;
				size_t index = (size_t)(item - pool.items);
				if (holders[index].fetch_add(1) != 0) overlap = true;
				// Lowered before the release, since otherwise the next holder could find 1 here
				// and report an overlap that never happened.
				holders[index].fetch_sub(1);
				quorvexPoolItemRelease(item);
			}
		});
	}
	for (auto &t : threads) t.join();
	EXPECT_FALSE(overlap.load());
	std::vector<quorvexPoolItem *> all;
	// With the threads joined, four gets must succeed and a fifth must fail, which shows that no
	// item was lost or added.
	for (int i = 0; i < count; i++) all.push_back(quorvexPoolItemGet(&pool, nullptr));
	for (auto *item : all) EXPECT_NE(nullptr, item);
	EXPECT_EQ(nullptr, quorvexPoolItemGet(&pool, nullptr));
	for (auto *item : all) quorvexPoolItemRelease(item);
	quorvexPoolFree(&pool);
	EXPECT_EQ(count, resources.freed);
}

} // namespace
