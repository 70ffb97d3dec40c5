// The resource manager: when a replaced resource is freed, what holders see, freeing
// the manager, and exactly-once freeing under concurrent use and replacement.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "resource.h"

namespace {

std::atomic<int> freedCount(0);

struct Resource {
	int id;
	std::atomic<int> frees{0};
	std::atomic<bool> *freedFlag; // outlives the resource, for the test to inspect
	quorvexResourceHandle *handle = nullptr;
	uint32_t magic = 0x51AB1E;
};

void freeResource(void *resource) {
	Resource *r = (Resource *)resource;
	EXPECT_EQ(0, r->frees.fetch_add(1));
	r->freedFlag->store(true);
	r->magic = 0;
	freedCount++;
	delete r;
}

class ResourceManagerTest : public ::testing::Test {
protected:
	quorvexResourceManager manager;
	std::vector<std::unique_ptr<std::atomic<bool>>> flags;
	void SetUp() override { freedCount = 0; }
	Resource *make(int id) {
		flags.push_back(std::make_unique<std::atomic<bool>>(false));
		Resource *r = new Resource();
		r->id = id;
		r->freedFlag = flags.back().get();
		return r;
	}
	bool freed(int id) { return flags[(size_t)id]->load(); }
	Resource *get() {
		quorvexResourceHandle *h = quorvexResourceHandleIncUse(&manager);
		return h == nullptr ? nullptr : (Resource *)h->resource;
	}
	void release(Resource *r) { quorvexResourceHandleDecUse(r->handle); }
	void init() {
		Resource *r = make(0);
		quorvexResourceManagerInit(&manager, r, &r->handle, freeResource);
		ASSERT_NE(nullptr, r->handle);
		EXPECT_EQ(r->handle, manager.active.load());
		EXPECT_EQ(0, r->handle->inUse);
		EXPECT_EQ(r->handle, r->handle->self);
	}
	Resource *replace(int id) {
		Resource *r = make(id);
		quorvexResourceReplace(&manager, r, &r->handle);
		EXPECT_NE(nullptr, r->handle);
		return r;
	}
};

TEST_F(ResourceManagerTest, ReplacedWhileUnusedIsFreedAtOnce) {
	init();
	replace(1);
	EXPECT_TRUE(freed(0));
	EXPECT_FALSE(freed(1));
	quorvexResourceManagerFree(&manager);
	EXPECT_TRUE(freed(1));
	EXPECT_EQ(2, freedCount.load());
	EXPECT_EQ(nullptr, quorvexResourceHandleIncUse(&manager));
}

TEST_F(ResourceManagerTest, ReplacedWhileHeldIsFreedByLastHolder) {
	init();
	Resource *a = get(), *b = get();
	EXPECT_EQ(2, a->handle->inUse);
	replace(1);
	EXPECT_FALSE(freed(0));
	EXPECT_EQ(0, a->id); // holders keep reading the old resource
	Resource *after = get();
	EXPECT_EQ(1, after->id);
	release(a);
	EXPECT_FALSE(freed(0));
	release(b);
	EXPECT_TRUE(freed(0));
	release(after);
	EXPECT_FALSE(freed(1)); // still active
	quorvexResourceManagerFree(&manager);
	EXPECT_TRUE(freed(1));
}

TEST_F(ResourceManagerTest, FreeingManagerWaitsForLastHolder) {
	init();
	Resource *held = get();
	quorvexResourceManagerFree(&manager);
	EXPECT_FALSE(freed(0));
	EXPECT_EQ(nullptr, manager.active.load());
	EXPECT_EQ(0x51AB1Eu, held->magic);
	release(held);
	EXPECT_TRUE(freed(0));
	EXPECT_EQ(1, freedCount.load());
}

TEST_F(ResourceManagerTest, ReplacementsReuseHandleMemory) {
	init();
	quorvexResourceHandle *first = manager.active.load();
	uint32_t generation = first->generation;
	replace(1);
	Resource *third = replace(2);
	// The first handle's memory, freed by the first replacement, serves the third.
	EXPECT_EQ(first, third->handle);
	EXPECT_EQ(generation + 1, third->handle->generation);
	EXPECT_EQ(third->handle, third->handle->self);
	EXPECT_EQ(2, get()->id);
	release(third);
	quorvexResourceManagerFree(&manager);
	EXPECT_EQ(3, freedCount.load());
}


// Eight threads take and give back references and read the resource while another
// replaces it many times: every resource is freed exactly once, never while held.
TEST(ResourceConcurrency, TakeGiveBackAndReplace) {
	freedCount = 0;
	const int replacements = 3000;
	std::vector<std::unique_ptr<std::atomic<bool>>> flags;
	for (int i = 0; i <= replacements; i++) flags.push_back(std::make_unique<std::atomic<bool>>(false));
	quorvexResourceManager manager;
	auto make = [&](int id) {
		Resource *r = new Resource();
		r->id = id;
		r->freedFlag = flags[(size_t)id].get();
		return r;
	};
	Resource *first = make(0);
	quorvexResourceManagerInit(&manager, first, &first->handle, freeResource);
	std::atomic<bool> stop(false);
	std::atomic<int> bad(0);
	std::atomic<long> gets(0);
	std::vector<std::thread> readers;
	for (int t = 0; t < 8; t++) {
		readers.emplace_back([&]() {
			int lastId = -1;
			while (!stop.load(std::memory_order_relaxed)) {
				quorvexResourceHandle *h = quorvexResourceHandleIncUse(&manager);
				Resource *r = (Resource *)h->resource;
				if (r->magic != 0x51AB1Eu || r->frees.load() != 0 || r->id < lastId) bad++;
				lastId = r->id; // ids only grow: a reader never goes back to an older data set
				quorvexResourceHandleDecUse(r->handle);
				gets.fetch_add(1, std::memory_order_relaxed);
			}
		});
	}
	// On a loaded machine the readers may not have run yet: replace only once they do.
	while (gets.load() < 8) std::this_thread::yield();
	for (int i = 1; i <= replacements; i++) {
		Resource *r = make(i);
		quorvexResourceReplace(&manager, r, &r->handle);
		ASSERT_NE(nullptr, r->handle);
		if (i % 64 == 0) std::this_thread::yield();
	}
	stop = true;
	for (auto &t : readers) t.join();
	EXPECT_EQ(0, bad.load());
	EXPECT_EQ(replacements, freedCount.load()); // all but the active one
	quorvexResourceManagerFree(&manager);
	EXPECT_EQ(replacements + 1, freedCount.load());
	for (auto &f : flags) EXPECT_TRUE(f->load());
	EXPECT_GT(gets.load(), 0);
}

} // namespace
