/* Memory for the images of a data set: the copy of a whole data file, the blocks of the
 * collections loaded from it and the large tables built from them (the node filters). An
 * image is large, lives as long as its data set and goes all at once when the data set
 * is retired. From malloc such a block does not reliably go back to the system: after
 * the first large block is freed, glibc raises its mmap threshold to that size (and its
 * trim threshold to twice that, for every arena), so the next image of the same size
 * comes from the heap, where a later smaller allocation above it keeps the freed image
 * resident. A server that reloads its data then grows by about one data set per reload,
 * and its threads' arenas keep what they freed. Large images are therefore mapped
 * directly and unmapped when freed; small ones come from malloc. Either kind is given
 * back only with quorvexImageFree. Under AddressSanitizer every image comes from malloc,
 * so that the sanitizer sees reads past its end and images that are never freed. */
#ifndef QUORVEX_IMAGE_H
#define QUORVEX_IMAGE_H

#include <stdbool.h>
#include <stddef.h>

/* Images of at least this many bytes are mapped pages of their own. */
#define QUORVEX_IMAGE_MAP_THRESHOLD ((size_t)64 * 1024)

/* Returns a block of at least size bytes (one byte for 0), aligned for any scalar, or
 * null when the system has no memory for it. */
void *quorvexImageAllocate(size_t size);

/* Returns a block of count * size bytes (one byte for 0), all zero, as
 * quorvexImageAllocate does; null when the product overflows or the system has no
 * memory for it. A mapped block is zero as the system gives it. */
void *quorvexImageAllocateZeroed(size_t count, size_t size);

/* Gives back a block of quorvexImageAllocate or quorvexImageAllocateZeroed: a mapped
 * one goes back to the system at once. Null is ignored. */
void quorvexImageFree(void *image);

/* True when the image is pages of its own that quorvexImageFree unmaps. */
bool quorvexImageIsMapped(const void *image);

#endif
