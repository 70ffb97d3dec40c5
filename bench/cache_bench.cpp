// Cost of a cached collection hit (get and release of a record already in the cache)
// under 1, 4 and 8 threads, beside a plain file collection read for scale.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "collectionFile.h"

namespace {

// Times the get-and-release path of two collections built over one temporary file: one with a
// cache configuration, one without. Fixture writes the file, creates both collections through a
// shared pool, then reads each record once from the cached one, so that the timed loops start on a
// filled cache. All benchmark threads share this one fixture and call its read function, which
// gets a record and releases it before returning.
const uint32_t recordCount = 256;
const uint32_t recordSize = 16;

struct Fixture {
	std::string path;
	quorvexFilePool pool;
	quorvexCollection *cached = nullptr;
	quorvexCollection *file = nullptr;
	Fixture() {
		char name[] = "/tmp/qvx-cache-bench-XXXXXX";
		int fd = mkstemp(name);
		path = name;
		std::string bytes(recordCount * recordSize, '\0');
		// Each byte is its offset times 7, cut to eight bits: record 0 starts 0, 7, 14 and record
		// 1 starts at 16 * 7 = 112.
		for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 7);
		(void)!write(fd, bytes.data(), bytes.size());
		close(fd);
		quorvexFilePoolReset(&pool);
		quorvexFilePoolInit(&pool, path.c_str(), 16, nullptr);
		FILE *f = fopen(path.c_str(), "rb");
		quorvexCollectionHeader header = { 0, recordCount * recordSize, recordCount };
		quorvexCollectionConfig cacheConfig = { false, 1024, 8 };
		quorvexCollectionConfig fileConfig = { false, 0, 16 };
		cached = quorvexCollectionCreateFromFile(f, &pool, &cacheConfig, header, quorvexCollectionReadFileFixed);
		file = quorvexCollectionCreateFromFile(f, &pool, &fileConfig, header, quorvexCollectionReadFileFixed);
		// The handle serves only the two creation calls; the reads start after it is closed.
		fclose(f);
		for (uint32_t i = 0; i < recordCount; i++) read(cached, i);
	}
	~Fixture() {
		cached->freeCollection(cached);
		file->freeCollection(file);
		quorvexFilePoolRelease(&pool);
		unlink(path.c_str());
	}
	// The item is released before the return, so the result is fit only for a null test, not for
	// reading.
	static const void *read(quorvexCollection *c, uint32_t index) {
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		quorvexCollectionKey key = { index, &quorvexCollectionKeyTypeInteger };
		const void *bytes = c->get(c, &key, &item, nullptr);
		benchmark::DoNotOptimize(bytes);
		quorvexCollectionRelease(&item);
		return bytes;
	}
};

Fixture &fixture() {
	static Fixture f;
	return f;
}

void BM_CachedCollectionHit(benchmark::State &state) {
	quorvexCollection *c = fixture().cached;
	// Spreads the starting records: thread 1 starts at 37, thread 2 at 74, and thread 7 at 259 %
	// 256 = 3.
	uint32_t i = (uint32_t)state.thread_index() * 37;
	for (auto _ : state) {
		if (Fixture::read(c, i++ % recordCount) == nullptr) state.SkipWithError("refused");
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedCollectionHit)->Threads(1)->Threads(4)->Threads(8)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// Each thread reads only records of its own shard: the cost without lock collisions.
void BM_CachedCollectionHitOwnShard(benchmark::State &state) {
	quorvexCollection *c = fixture().cached;
	uint32_t shard = (uint32_t)state.thread_index() % 8, n = 0;
	for (auto _ : state) {
		// Thread 3 reads 3, 11, 19 up to 251, then 3 again, so eight threads never meet on a
		// record.
		if (Fixture::read(c, (shard + 8 * n++) % recordCount) == nullptr) state.SkipWithError("refused");
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedCollectionHitOwnShard)->Threads(1)->Threads(4)->Threads(8)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FileCollectionRead(benchmark::State &state) {
	quorvexCollection *c = fixture().file;
	uint32_t i = (uint32_t)state.thread_index() * 37;
	for (auto _ : state) {
		if (Fixture::read(c, i++ % recordCount) == nullptr) state.SkipWithError("failed");
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileCollectionRead)->Threads(1)->Threads(4)->Threads(8)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
