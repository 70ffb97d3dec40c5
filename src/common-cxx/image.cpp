/* Each image carries a 16-byte prefix before the address handed out: the length of its
 * mapping, or 0 for a block from malloc. The prefix keeps the caller's bytes aligned
 * for any scalar and lets quorvexImageFree take any image without being told its size.
 *
 * A fresh mapping costs a page fault and a zeroed page for every 4 KiB touched: for a
 * 14 MB file some 3,500 faults, which made a reload from a file three to four times as
 * slow as one reusing freed heap memory. An image of 2 MiB or more is therefore a mapping
 * aligned to 2 MiB and offered for transparent huge pages (MADV_HUGEPAGE; nothing happens
 * where the kernel has them off), so that it faults in a few large pages. */
#include "image.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#define PREFIX ((size_t)16)

#if defined(__SANITIZE_ADDRESS__)
#define MAP_IMAGES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MAP_IMAGES 0
#endif
#endif
#ifndef MAP_IMAGES
#define MAP_IMAGES 1
#endif

typedef struct {
	size_t mapped; /* bytes of the mapping that starts at the prefix; 0: from malloc */
	size_t unused;
} imagePrefix;

#define HUGE_PAGE ((size_t)2 << 20)

static size_t pageSize(void) {
	long page = sysconf(_SC_PAGESIZE);
	return page > 0 ? (size_t)page : 4096;
}

/* The mapped length for a block of size bytes, or 0 when it would overflow. */
static size_t mappedLength(size_t size) {
	const size_t page = pageSize();
	if (size > SIZE_MAX - PREFIX - page) {
		return 0;
	}
	return (size + PREFIX + page - 1) / page * page;
}

/* A mapping of length bytes (a multiple of the page size) that starts on a HUGE_PAGE
 * boundary: a larger one is made and what lies outside the aligned range given back.
 * The length is not rounded up to whole huge pages: the kernel backs the whole huge
 * pages of the range with huge pages and the rest with small ones, where a last huge
 * page would be resident whole for the few bytes an image puts in it (1.9 MiB for a
 * block of just over 2 MiB). */
static void *mapAligned(size_t length) {
	if (length > SIZE_MAX - HUGE_PAGE) {
		return MAP_FAILED;
	}
	uint8_t *map = (uint8_t *)mmap(NULL, length + HUGE_PAGE, PROT_READ | PROT_WRITE,
		MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (map == (uint8_t *)MAP_FAILED) {
		return MAP_FAILED;
	}
	uint8_t *aligned = (uint8_t *)(((uintptr_t)map + HUGE_PAGE - 1) & ~(uintptr_t)(HUGE_PAGE - 1));
	if (aligned > map) {
		munmap(map, (size_t)(aligned - map));
	}
	const size_t tail = (size_t)(map + length + HUGE_PAGE - (aligned + length));
	if (tail > 0) {
		munmap(aligned + length, tail);
	}
#ifdef MADV_HUGEPAGE
	madvise(aligned, length, MADV_HUGEPAGE);
#endif
	return aligned;
}

void *quorvexImageAllocate(size_t size) {
	if (size == 0) {
		size = 1;
	}
	imagePrefix *prefix = NULL;
	if (MAP_IMAGES && size >= QUORVEX_IMAGE_MAP_THRESHOLD) {
		size_t length = mappedLength(size);
		if (length == 0) {
			return NULL;
		}
		void *map = MAP_FAILED;
		if (length >= HUGE_PAGE) {
			map = mapAligned(length);
		}
		else {
			map = mmap(NULL, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		}
		if (map == MAP_FAILED) {
			return NULL;
		}
		prefix = (imagePrefix *)map;
		prefix->mapped = length;
	}
	else {
		if (size > SIZE_MAX - PREFIX) {
			return NULL;
		}
		prefix = (imagePrefix *)malloc(size + PREFIX);
		if (prefix == NULL) {
			return NULL;
		}
		prefix->mapped = 0;
	}
	return (uint8_t *)prefix + PREFIX;
}

void *quorvexImageAllocateZeroed(size_t count, size_t size) {
	if (size != 0 && count > SIZE_MAX / size) {
		return NULL;
	}
	const size_t bytes = count * size;
	void *image = quorvexImageAllocate(bytes);
	if (image != NULL && !quorvexImageIsMapped(image)) {
		memset(image, 0, bytes);
	}
	return image;
}

void quorvexImageFree(void *image) {
	if (image == NULL) {
		return;
	}
	imagePrefix *prefix = (imagePrefix *)((uint8_t *)image - PREFIX);
	if (prefix->mapped != 0) {
		munmap(prefix, prefix->mapped);
	}
	else {
		free(prefix);
	}
}

bool quorvexImageIsMapped(const void *image) {
	return image != NULL && ((const imagePrefix *)((const uint8_t *)image - PREFIX))->mapped != 0;
}
