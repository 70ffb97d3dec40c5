/* The resource manager: holds the active data set behind a reference-counted handle.
 *
 * Every user of the data set takes a reference (quorvexResourceHandleIncUse) and gives
 * it back (quorvexResourceHandleDecUse). A reload swaps a new resource in
 * (quorvexResourceReplace) without waiting; the old one is freed by whichever thread
 * gives back its last reference, exactly once. A handle's (self, inUse) pair is one
 * 16-byte unit changed only by a 16-byte compare-and-swap, and `active` by a
 * pointer-sized one, so neither taking nor giving back a reference ever waits.
 *
 * The unit also carries a generation, bumped each time a handle's memory is used for
 * a new resource. A thread that read `active` may be overtaken by a reload and the
 * freeing of that handle before it reads the unit; so that this read never touches
 * freed memory, the manager keeps the memory of freed handles and reuses it for later
 * handles, and the generation makes a swap prepared against an earlier use of the
 * same memory fail. The kept handles are freed with the manager; a handle whose last
 * reference goes after that is freed at once. */
#ifndef QUORVEX_RESOURCE_H
#define QUORVEX_RESOURCE_H

#include <atomic>
#include <stdint.h>

#if defined(__SIZEOF_INT128__) && defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16)
#define QUORVEX_RESOURCE_NATIVE_CAS16 1
typedef unsigned __int128 quorvexResourceUnit;
#else
/* Without the processor's 16-byte compare-and-swap the unit is changed under a lock
 * held only for the swap itself. */
#define QUORVEX_RESOURCE_NATIVE_CAS16 0
typedef struct alignas(16) quorvex_resource_unit_t { uint64_t words[2]; } quorvexResourceUnit;
#endif

typedef struct quorvex_resource_manager_t quorvexResourceManager;
typedef void (*quorvexResourceFreeMethod)(void *resource);

typedef struct quorvex_resource_handle_t quorvexResourceHandle;

struct quorvex_resource_handle_t {
	union {
		struct {
			const void *self;    /* the handle's address while alive, 0 once freed */
			int32_t inUse;       /* references taken */
			uint32_t generation; /* uses of this handle's memory */
		};
		quorvexResourceUnit unit;
	};
	void *resource;
	quorvexResourceManager *manager;
	quorvexResourceFreeMethod freeResource;
	quorvexResourceHandle *nextKept; /* link while the memory is kept for reuse */
};

struct quorvex_resource_manager_t {
	std::atomic<quorvexResourceHandle *> active; /* the handle new users get */
	std::atomic<quorvexResourceHandle *> kept;   /* memory of freed handles, for reuse */
};

/* Makes the resource active behind a new handle stored in *resourceHandle. When the
 * handle cannot be allocated *resourceHandle stays null and nothing is active; the
 * caller frees the resource and reports STATUS_INSUFFICIENT_MEMORY. */
void quorvexResourceManagerInit(quorvexResourceManager *manager, void *resource,
	quorvexResourceHandle **resourceHandle, quorvexResourceFreeMethod freeResource);

/* Takes a reference on the active resource and returns its handle (the resource is
 * its `resource`), or null when nothing is active. */
quorvexResourceHandle *quorvexResourceHandleIncUse(quorvexResourceManager *manager);

/* Gives one reference back; the last reference to a handle that is no longer active
 * frees the resource and the handle. */
void quorvexResourceHandleDecUse(quorvexResourceHandle *handle);

/* Makes the new resource active behind a new handle stored in *newResourceHandle, with
 * the free function of the previous one; the previous resource is freed when its last
 * reference goes (now, when it has none). When the handle cannot be allocated
 * *newResourceHandle stays null and the active resource is unchanged. */
void quorvexResourceReplace(quorvexResourceManager *manager, void *newResource,
	quorvexResourceHandle **newResourceHandle);

/* Leaves nothing active and frees the kept handle memory. The last active resource is
 * freed when its last reference goes (now, when it has none). No reference may be
 * taken afterwards. */
void quorvexResourceManagerFree(quorvexResourceManager *manager);

#endif
