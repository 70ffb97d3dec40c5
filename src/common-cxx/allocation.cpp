/* The countdown is a single atomic so that arming it in a test is safe while other
 * threads allocate; in normal use it stays negative and costs one relaxed load. */
#include "allocation.h"

#include <stdlib.h>
#include <atomic>

static std::atomic<long> countdown{ -1 };

void *quorvexMalloc(size_t size) {
	long remaining = countdown.load(std::memory_order_relaxed);
	while (remaining >= 0) {
		if (countdown.compare_exchange_weak(remaining, remaining - 1)) {
			if (remaining == 0) {
				return NULL;
			}
			break;
		}
	}
	return malloc(size);
}

void quorvexMallocFailAfter(long successes) {
	countdown.store(successes < 0 ? -1 : successes);
}
