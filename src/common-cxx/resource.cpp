/* Reference counting and replacement of the active resource. See resource.h for why
 * freed handle memory is kept and what the generation is for. */
#include "resource.h"

#include <stdlib.h>
#include <string.h>
#if !QUORVEX_RESOURCE_NATIVE_CAS16
#include <mutex>
#endif

/* Marks the kept list of a freed manager: handles freed afterwards go straight back
 * to the allocator. */
static quorvexResourceHandle closedList;
#define CLOSED (&closedList)

static quorvexResourceUnit unitMake(const void *self, int32_t inUse, uint32_t generation) {
	quorvexResourceHandle h;
	memset(&h.unit, 0, sizeof(h.unit));
	h.self = self;
	h.inUse = inUse;
	h.generation = generation;
	return h.unit;
}

static const void *unitSelf(quorvexResourceUnit unit) {
	quorvexResourceHandle h;
	h.unit = unit;
	return h.self;
}

static int32_t unitInUse(quorvexResourceUnit unit) {
	quorvexResourceHandle h;
	h.unit = unit;
	return h.inUse;
}

static uint32_t unitGeneration(quorvexResourceUnit unit) {
	quorvexResourceHandle h;
	h.unit = unit;
	return h.generation;
}

#if QUORVEX_RESOURCE_NATIVE_CAS16

/* Swaps when the unit equals `expected`; either way `expected` becomes the value the
 * unit held. */
static bool unitSwap(quorvexResourceUnit *unit, quorvexResourceUnit *expected,
	quorvexResourceUnit desired) {
	quorvexResourceUnit previous = __sync_val_compare_and_swap(unit, *expected, desired);
	bool swapped = previous == *expected;
	*expected = previous;
	return swapped;
}

/* Reads the unit as two atomic 8-byte halves. The halves may come from different
 * moments; such a value matches no unit the handle ever holds at once, so the swap
 * it prepares fails and returns the true value. This saves a locked instruction over
 * reading with a swap. */
static quorvexResourceUnit unitRead(quorvexResourceUnit *unit) {
	uint64_t *halves = (uint64_t *)unit;
	uint64_t low = __atomic_load_n(&halves[0], __ATOMIC_ACQUIRE);
	uint64_t high = __atomic_load_n(&halves[1], __ATOMIC_ACQUIRE);
	quorvexResourceUnit value;
	memcpy(&value, &low, sizeof(low));
	memcpy((uint8_t *)&value + sizeof(low), &high, sizeof(high));
	return value;
}

#else

static std::mutex unitLock;

static bool unitSwap(quorvexResourceUnit *unit, quorvexResourceUnit *expected,
	quorvexResourceUnit desired) {
	std::lock_guard<std::mutex> guard(unitLock);
	bool swapped = memcmp(unit, expected, sizeof(*unit)) == 0;
	if (swapped) {
		*unit = desired;
	}
	else {
		*expected = *unit;
	}
	return swapped;
}

static quorvexResourceUnit unitRead(quorvexResourceUnit *unit) {
	std::lock_guard<std::mutex> guard(unitLock);
	return *unit;
}

#endif

/* Returns handle memory for a new resource: a kept handle when there is one (its unit
 * is (0, 0, g) and becomes (self, 0, g + 1)), else a new 16-byte aligned block. */
static quorvexResourceHandle *handleTake(quorvexResourceManager *manager) {
	quorvexResourceHandle *list = manager->kept.exchange(NULL);
	if (list == CLOSED) {
		manager->kept.store(CLOSED);
		list = NULL;
	}
	if (list != NULL) {
		quorvexResourceHandle *rest = list->nextKept;
		if (rest != NULL) {
			quorvexResourceHandle *tail = rest;
			while (tail->nextKept != NULL) {
				tail = tail->nextKept;
			}
			quorvexResourceHandle *head = manager->kept.load();
			do {
				tail->nextKept = head;
			} while (!manager->kept.compare_exchange_weak(head, rest));
		}
		list->nextKept = NULL;
		/* Readers that lost a race with the freeing may still read this unit, so it
		 * changes only by a swap. */
		quorvexResourceUnit current = unitRead(&list->unit);
		while (!unitSwap(&list->unit, &current,
			unitMake(list, 0, unitGeneration(current) + 1))) {
		}
		return list;
	}
	quorvexResourceHandle *handle = (quorvexResourceHandle *)aligned_alloc(16,
		(sizeof(quorvexResourceHandle) + 15) & ~(size_t)15);
	if (handle != NULL) {
		handle->unit = unitMake(handle, 0, 0);
		handle->nextKept = NULL;
	}
	return handle;
}

/* Keeps the memory of a freed handle for reuse, or frees it once the manager has. */
static void handleKeep(quorvexResourceManager *manager, quorvexResourceHandle *handle) {
	quorvexResourceHandle *head = manager->kept.load();
	do {
		if (head == CLOSED) {
			free(handle);
			return;
		}
		handle->nextKept = head;
	} while (!manager->kept.compare_exchange_weak(head, handle));
}

void quorvexResourceManagerInit(quorvexResourceManager *manager, void *resource,
	quorvexResourceHandle **resourceHandle, quorvexResourceFreeMethod freeResource) {
	manager->kept.store(NULL);
	manager->active.store(NULL);
	quorvexResourceHandle *handle = handleTake(manager);
	*resourceHandle = handle;
	if (handle == NULL) {
		return;
	}
	handle->resource = resource;
	handle->manager = manager;
	handle->freeResource = freeResource;
	manager->active.store(handle);
}

quorvexResourceHandle *quorvexResourceHandleIncUse(quorvexResourceManager *manager) {
	for (;;) {
		quorvexResourceHandle *seen = manager->active.load();
		if (seen == NULL) {
			return NULL;
		}
		quorvexResourceUnit observed = unitRead(&seen->unit);
		/* The swap goes to the handle active now: a unit read from a handle that was
		 * replaced meanwhile names another handle (or another generation) and fails. */
		quorvexResourceHandle *current = manager->active.load();
		if (current == NULL) {
			return NULL;
		}
		if (unitSelf(observed) != current) {
			continue;
		}
		if (unitSwap(&current->unit, &observed, unitMake(current,
				unitInUse(observed) + 1, unitGeneration(observed)))) {
			return current;
		}
	}
}

void quorvexResourceHandleDecUse(quorvexResourceHandle *handle) {
	/* Read while the reference is still held: once it is given back the handle's
	 * memory may be reused by another thread, and only its unit may be touched. */
	quorvexResourceManager *manager = handle->manager;
	quorvexResourceUnit observed = unitRead(&handle->unit);
	while (!unitSwap(&handle->unit, &observed, unitMake(unitSelf(observed),
		unitInUse(observed) - 1, unitGeneration(observed)))) {
	}
	if (unitInUse(observed) != 1) {
		return;
	}
	if (manager->active.load() == handle) {
		return;
	}
	/* Only the thread that moves the unused, inactive unit to zero frees it; one that
	 * took a reference in between makes this fail and frees it later itself. */
	quorvexResourceUnit unused = unitMake(handle, 0, unitGeneration(observed));
	if (unitSwap(&handle->unit, &unused, unitMake(NULL, 0, unitGeneration(observed)))) {
		if (handle->freeResource != NULL && handle->resource != NULL) {
			handle->freeResource(handle->resource);
		}
		handle->resource = NULL;
		handleKeep(manager, handle);
	}
}

void quorvexResourceReplace(quorvexResourceManager *manager, void *newResource,
	quorvexResourceHandle **newResourceHandle) {
	quorvexResourceHandle *handle = handleTake(manager);
	*newResourceHandle = handle;
	if (handle == NULL) {
		return;
	}
	handle->resource = newResource;
	handle->manager = manager;
	handle->freeResource = NULL;
	for (;;) {
		quorvexResourceHandle *old = quorvexResourceHandleIncUse(manager);
		if (old == NULL) {
			manager->active.store(handle);
			return;
		}
		handle->freeResource = old->freeResource;
		quorvexResourceHandle *expected = old;
		bool swapped = manager->active.compare_exchange_strong(expected, handle);
		/* Giving the reference back after the swap frees the old resource now when
		 * nobody else holds it. */
		quorvexResourceHandleDecUse(old);
		if (swapped) {
			return;
		}
	}
}

void quorvexResourceManagerFree(quorvexResourceManager *manager) {
	quorvexResourceHandle *empty = NULL;
	quorvexResourceReplace(manager, NULL, &empty);
	if (empty == NULL) {
		/* No memory for the empty handle: retire the active one directly. */
		quorvexResourceHandle *old = quorvexResourceHandleIncUse(manager);
		manager->active.store(NULL);
		if (old != NULL) {
			quorvexResourceHandleDecUse(old);
		}
	}
	else {
		manager->active.store(NULL);
		free(empty);
	}
	quorvexResourceHandle *list = manager->kept.exchange(CLOSED);
	while (list != NULL && list != CLOSED) {
		quorvexResourceHandle *next = list->nextKept;
		free(list);
		list = next;
	}
}
