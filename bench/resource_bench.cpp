// Cost of taking and giving back a data set reference, alone and with other threads
// doing the same on the same handle.
#include <benchmark/benchmark.h>

#include "resource.h"

namespace {

int resource = 42;
void freeNothing(void *) {}

quorvexResourceManager *sharedManager() {
	static quorvexResourceManager manager;
	static quorvexResourceHandle *handle = [] {
		quorvexResourceHandle *h = nullptr;
		quorvexResourceManagerInit(&manager, &resource, &h, freeNothing);
		return h;
	}();
	(void)handle;
	return &manager;
}

void BM_TakeGiveBack(benchmark::State &state) {
	quorvexResourceManager *manager = sharedManager();
	for (auto _ : state) {
		quorvexResourceHandle *h = quorvexResourceHandleIncUse(manager);
		benchmark::DoNotOptimize(h->resource);
		quorvexResourceHandleDecUse(h);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TakeGiveBack)->Threads(1)->Threads(4)->Threads(8)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
