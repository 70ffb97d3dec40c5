/* Each image carries a 16-byte prefix before the address handed out: the length of its
 * mapping, or 0 for a block from malloc. The prefix keeps the caller's bytes aligned
 * for any scalar and lets quorvexImageFree take any image without being told its size. */
#include "image.h"

#include <stdint.h>
#include <stdlib.h>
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

void *quorvexImageAllocate(size_t size) {
	if (size == 0) {
		size = 1;
	}
	imagePrefix *prefix = NULL;
	if (MAP_IMAGES && size >= QUORVEX_IMAGE_MAP_THRESHOLD) {
		const size_t length = mappedLength(size);
		if (length == 0) {
			return NULL;
		}
		void *map = mmap(NULL, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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
