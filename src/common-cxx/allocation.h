/* The allocator of the core's builders (evidence, headers, overrides, indices). It is
 * malloc, with one addition for tests: a countdown that makes a chosen allocation fail,
 * so that every failure path can be driven and checked for leaks. Memory it returns is
 * freed with free. */
#ifndef QUORVEX_ALLOCATION_H
#define QUORVEX_ALLOCATION_H

#include <stddef.h>

/* Returns size bytes from malloc, or null when malloc fails or the countdown ends. */
void *quorvexMalloc(size_t size);

/* Makes the allocation after the next `successes` ones fail, once; a negative count
 * disarms the countdown. Only tests call this. */
void quorvexMallocFailAfter(long successes);

#endif
