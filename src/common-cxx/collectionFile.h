/* Collections served from the open data file: record by record through the data
 * set's file-handle pool, or through a bounded cache of recently used records.
 *
 * quorvexCollectionCreateFromFile chooses the variant from the collection's
 * configuration: `loaded` reads the whole collection into memory (a memory
 * collection owning its block); otherwise a non-zero `capacity` with a non-zero
 * `concurrency` gives a cache collection over a file collection; otherwise a file
 * collection. Every file read takes its own handle from the pool, seeks and reads
 * into the caller's item, so readers never share a file position; when the pool has
 * no free handle the read fails at once with STATUS_POOL_EXHAUSTED. A record is read
 * only when it lies wholly inside its collection: a data file is outside input. */
#ifndef QUORVEX_COLLECTION_FILE_H
#define QUORVEX_COLLECTION_FILE_H

#include <stdio.h>
#include "cache.h"
#include "collection.h"
#include "file.h"

typedef struct quorvex_collection_file_t quorvexCollectionFile;

/* Reads the record of the key into the buffer, growing it as needed; returns its
 * bytes, or null with the exception set. */
typedef void *(*quorvexCollectionFileRead)(const quorvexCollectionFile *file,
	const quorvexCollectionKey *key, quorvexData *data, quorvexException *exception);

/* State of a file collection. */
struct quorvex_collection_file_t {
	quorvexCollection *collection; /* back pointer */
	quorvexFilePool *reader;       /* the data set's read handles */
	uint32_t offset;               /* file offset of the collection's first byte */
	quorvexCollectionFileRead read;
};

/* State of a cache collection. */
typedef struct quorvex_collection_cache_t {
	quorvexCollection *source; /* file collection over the same records */
	quorvexCache *cache;       /* loads from source */
} quorvexCollectionCache;

/* Creates the collection described by the header from the open file, of the variant
 * the configuration chooses, leaving the file positioned just past the collection.
 * `read` is the record reader of the file and cache variants. Returns null, keeping
 * nothing, on any failure. */
quorvexCollection *quorvexCollectionCreateFromFile(FILE *file, quorvexFilePool *reader,
	const quorvexCollectionConfig *config, quorvexCollectionHeader header,
	quorvexCollectionFileRead read);

/* Returns a pooled handle positioned at the byte offset within the collection, or
 * null (offset out of range, no free handle, failed seek). */
quorvexPoolItem *quorvexCollectionReadFilePosition(const quorvexCollectionFile *file,
	uint32_t offset, quorvexException *exception);

/* Reads the fixed-size record at index indexOrOffset: the larger of the element size
 * and the key type's initial bytes. */
void *quorvexCollectionReadFileFixed(const quorvexCollectionFile *file,
	const quorvexCollectionKey *key, quorvexData *data, quorvexException *exception);

/* Reads the variable-size record at byte offset indexOrOffset in two steps: the key
 * type's initial bytes into `initial` (at least that many bytes), then, from the size
 * they give, the rest. */
void *quorvexCollectionReadFileVariable(const quorvexCollectionFile *file, quorvexData *data,
	const quorvexCollectionKey *key, void *initial, quorvexException *exception);

/* A variable-size reader for any key type: supplies the initial buffer itself. */
void *quorvexCollectionReadFileVariableKey(const quorvexCollectionFile *file,
	const quorvexCollectionKey *key, quorvexData *data, quorvexException *exception);

#endif
