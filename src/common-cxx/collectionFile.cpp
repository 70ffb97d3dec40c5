/* File and cache collections, their readers and the choice among the variants. */
#include "collectionFile.h"

#include <stdlib.h>
#include <string.h>

#include "image.h"

/* Initial bytes the generic variable reader keeps on the stack; larger key types get
 * a heap buffer. */
#define INITIAL_STACK_BYTES 64

// Uses the same division as the memory variant, so an index names the same record however the
// collection is held: 100 bytes in 10 records gives 10 each.
static void setSizes(quorvexCollection *collection, const quorvexCollectionHeader *header) {
	collection->count = header->count;
	collection->size = header->length;
	collection->elementSize = header->count != 0 ? header->length / header->count : 0;
}

static void *getFile(const quorvexCollection *collection, const quorvexCollectionKey *key,
	quorvexCollectionItem *item, quorvexException *exception) {
	const quorvexCollectionFile *file = (const quorvexCollectionFile *)collection->state;
	// The read function chosen at creation decides between access by index and by offset, and
	// leaves the bytes in the item's own buffer.
	void *bytes = file->read(file, key, &item->data, exception);
	// An exception counts as failure even if bytes came back. The buffer is freed and the
	// collection cleared, so a later release of this item does nothing.
	if (bytes == NULL || QUORVEX_EXCEPTION_FAILED(exception)) {
		quorvexDataFree(&item->data);
		item->handle = NULL;
		item->collection = NULL;
		return NULL;
	}
	item->handle = bytes;
	item->collection = (quorvexCollection *)collection;
	return bytes;
}

static void releaseFile(quorvexCollectionItem *item) {
	// The handle shows that the item owns its buffer. Clearing it below makes a second release
	// harmless.
	if (item->handle != NULL) {
		quorvexDataFree(&item->data);
	}
	quorvexDataReset(&item->data);
	item->handle = NULL;
	item->collection = NULL;
}

static void freeFileCollection(quorvexCollection *collection) {
	// The file pool is not touched: it was passed in by the creator, and other collections may be
	// reading through it.
	free(collection->state);
	free(collection);
}

static int64_t hashKey(const void *key) {
	// The cache finds a node by this value alone, so it must differ for each index or offset,
	// which the 32-bit cast preserves: 0xFFFFFFFF becomes -1, and the cache uses its magnitude 1
	// to pick the shard. The key type plays no part, so an offset must be read as one kind of
	// record.
	return (int64_t)(int32_t)((const quorvexCollectionKey *)key)->indexOrOffset;
}

/* The cache's loader: reads the record from the source collection into the node's
 * buffer, which grows only when the record is larger than any it held before. */
static void loadFromSource(const void *state, quorvexData *data, const void *key,
	quorvexException *exception) {
	const quorvexCollection *source = (const quorvexCollection *)state;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	// The buffer may still hold an evicted record, so its length is cleared first while the
	// allocation is kept for reuse.
	data->used = 0;
	/* A local record tells a failed read apart when the caller passed none. */
	quorvexException local = { NULL, NULL, -1, STATUS_NOT_SET };
	quorvexException *record = exception != NULL ? exception : &local;
	if (source->get(source, (const quorvexCollectionKey *)key, &item, record) == NULL) {
		// The cache judges a load by the exception, not by the bytes. A get that returned null
		// without raising must be given a status here, or the node would enter the tree as a
		// loaded record.
		if (QUORVEX_EXCEPTION_OKAY(record)) {
			QUORVEX_EXCEPTION_SET(record, STATUS_COLLECTION_ITEM_FAILED);
		}
		return;
	}
	// Borrowed bytes report 0 allocated, so the used count stands in for them.
	uint32_t needed = item.data.allocated > item.data.used ? item.data.allocated : item.data.used;
	if (data->allocated < needed && quorvexDataMalloc(data, needed) == NULL) {
		QUORVEX_EXCEPTION_SET(record, STATUS_INSUFFICIENT_MEMORY);
	}
	else {
		// The node needs its own copy, because the source item is released just below while the
		// node lives on in the cache.
		memcpy(data->ptr, item.data.ptr, item.data.used);
		data->used = item.data.used;
	}
	quorvexCollectionRelease(&item);
}

static void *getCache(const quorvexCollection *collection, const quorvexCollectionKey *key,
	quorvexCollectionItem *item, quorvexException *exception) {
	const quorvexCollectionCache *state = (const quorvexCollectionCache *)collection->state;
	// Null can mean a failed load or a shard whose nodes are all held. The second case raises
	// nothing, so callers must test the returned pointer and not just the exception.
	quorvexCacheNode *node = quorvexCacheGet(state->cache, key, exception);
	if (node != NULL && node->data.used == 0) {
		/* Nothing to hand out; give the node back rather than strand it. */
		quorvexCacheRelease(node);
		node = NULL;
	}
	if (node == NULL) {
		quorvexDataReset(&item->data);
		item->handle = NULL;
		item->collection = NULL;
		return NULL;
	}
	item->handle = node;
	// Copies the description of the buffer, not its bytes: the item points into the node, which
	// stays in place while this holder is counted.
	item->data = node->data;
	item->collection = (quorvexCollection *)collection;
	return node->data.ptr;
}

static void releaseCache(quorvexCollectionItem *item) {
	if (item->handle != NULL) {
		// Gives back one holder; the node's buffer stays with the cache, so the item's view is
		// reset and not freed.
		quorvexCacheRelease((quorvexCacheNode *)item->handle);
	}
	quorvexDataReset(&item->data);
	item->handle = NULL;
	item->collection = NULL;
}

// Also cleans up after createCache when it stops half way, so both the source and the cache may be
// null here. Items must be released first, since they point into node buffers.
static void freeCacheCollection(quorvexCollection *collection) {
	quorvexCollectionCache *state = (quorvexCollectionCache *)collection->state;
	if (state != NULL) {
		if (state->source != NULL) {
			state->source->freeCollection(state->source);
		}
		// Freeing the cache does not call the loader, so the source it reads from can already be
		// gone.
		quorvexCacheFree(state->cache);
		free(state);
	}
	free(collection);
}

// Reads the whole collection into one block and wraps it as a memory collection, after which gets
// need neither the file nor a pool.
static quorvexCollection *createLoaded(FILE *file, const quorvexCollectionHeader *header) {
	uint8_t *block = (uint8_t *)quorvexImageAllocate(header->length);
	if (block == NULL) {
		return NULL;
	}
	if (fseeko(file, (off_t)header->start, SEEK_SET) != 0 ||
		fread(block, 1, header->length, file) != header->length) {
		quorvexImageFree(block);
		return NULL;
	}
	quorvexMemoryReader reader = { block, block, block + header->length, (int32_t)header->length };
	// The block begins at the collection itself, so the start is rewritten to 0. With the header's
	// own start, say 500, the memory variant would refuse it, as the reader stands at 0.
	quorvexCollectionHeader local = { 0, header->length, header->count };
	quorvexCollection *collection = quorvexCollectionCreateFromMemory(&reader, local);
	if (collection == NULL) {
		// The block has no owner until the collection exists, so it is freed here; after success
		// it goes with the collection.
		quorvexImageFree(block);
		return NULL;
	}
	((quorvexCollectionMemory *)collection->state)->memoryToFree = block;
	return collection;
}

/* Creates a file collection starting at the file's current position and moves the
 * file past it. */
static quorvexCollection *createFile(FILE *file, quorvexFilePool *reader,
	const quorvexCollectionHeader *header, quorvexCollectionFileRead read) {
	// The position must fit in the 32-bit offset kept in the state. Skipping ahead does not prove
	// that the bytes exist, since a seek may pass the end of a file; a short file is noticed when
	// a record is read.
	off_t position = ftello(file);
	if (position < 0 || (uint64_t)position > UINT32_MAX ||
		fseeko(file, (off_t)header->length, SEEK_CUR) != 0) {
		return NULL;
	}
	quorvexCollection *collection = (quorvexCollection *)malloc(sizeof(quorvexCollection));
	quorvexCollectionFile *state = (quorvexCollectionFile *)malloc(sizeof(quorvexCollectionFile));
	if (collection == NULL || state == NULL) {
		free(collection);
		free(state);
		return NULL;
	}
	// The read functions reach the count, size and element size through this link for their range
	// checks.
	state->collection = collection;
	state->reader = reader;
	// Base of every record address: with a collection at 1000, the record at offset 24 is read
	// from byte 1024 of the file.
	state->offset = (uint32_t)position;
	state->read = read;
	collection->get = getFile;
	collection->release = releaseFile;
	collection->freeCollection = freeFileCollection;
	collection->state = state;
	setSizes(collection, header);
	collection->type = "CollectionFile";
	return collection;
}

static quorvexCollection *createCache(FILE *file, quorvexFilePool *reader,
	const quorvexCollectionConfig *config, const quorvexCollectionHeader *header,
	quorvexCollectionFileRead read) {
	quorvexCollection *collection = (quorvexCollection *)malloc(sizeof(quorvexCollection));
	quorvexCollectionCache *state = (quorvexCollectionCache *)malloc(sizeof(quorvexCollectionCache));
	if (collection == NULL || state == NULL) {
		free(collection);
		free(state);
		return NULL;
	}
	// The cache sits on top of an ordinary file collection, which serves its misses and which it
	// owns from here on.
	state->source = createFile(file, reader, header, read);
	state->cache = state->source == NULL ? NULL : quorvexCacheCreate(config->capacity,
		config->concurrency, loadFromSource, hashKey, state->source);
	// The state and the free function are set before the check below, because the clean-up goes
	// through them.
	collection->state = state;
	collection->freeCollection = freeCacheCollection;
	if (state->cache == NULL) {
		freeCacheCollection(collection);
		return NULL;
	}
	collection->get = getCache;
	collection->release = releaseCache;
	// Sizes are copied from the source so that callers see the same collection with or without a
	// cache.
	collection->count = state->source->count;
	collection->size = state->source->size;
	collection->elementSize = state->source->elementSize;
	collection->type = "CollectionCache";
	return collection;
}

quorvexCollection *quorvexCollectionCreateFromFile(FILE *file, quorvexFilePool *reader,
	const quorvexCollectionConfig *config, quorvexCollectionHeader header,
	quorvexCollectionFileRead read) {
	if (file == NULL || config == NULL) {
		return NULL;
	}
	// Loading takes precedence over any cache settings, and needs no pool or read function.
	if (config->loaded) {
		return createLoaded(file, &header);
	}
	if (reader == NULL || read == NULL || fseeko(file, (off_t)header.start, SEEK_SET) != 0) {
		return NULL;
	}
	// Both values must be set; otherwise records are read from the file on each get. Settings the
	// cache rejects make creation fail rather than fall back: capacity 10 with concurrency 4 gives
	// 10 / 4 = 2, below 4, so the result is null. Capacity 100 with concurrency 4 gives 4 shards
	// of 25.
	if (config->capacity != 0 && config->concurrency != 0) {
		return createCache(file, reader, config, &header, read);
	}
	return createFile(file, reader, &header, read);
}

// On success the pooled handle is returned still held, standing at the record, and the caller must
// release it.
quorvexPoolItem *quorvexCollectionReadFilePosition(const quorvexCollectionFile *file,
	uint32_t offset, quorvexException *exception) {
	if (offset >= file->collection->size) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
		return NULL;
	}
	quorvexPoolItem *handle = quorvexFileHandleGet(file->reader, exception);
	if (handle == NULL) {
		return NULL;
	}
	// The sum is made in off_t, so two 32-bit offsets are not added in 32 bits.
	if (fseeko((FILE *)handle->resource, (off_t)file->offset + offset, SEEK_SET) != 0) {
		// The handle goes back before returning, or the pool would be one short after each failed
		// seek.
		quorvexFileHandleRelease(handle);
		QUORVEX_EXCEPTION_SET(exception, STATUS_FILE_SEEK_FAILED);
		return NULL;
	}
	return handle;
}

void *quorvexCollectionReadFileFixed(const quorvexCollectionFile *file,
	const quorvexCollectionKey *key, quorvexData *data, quorvexException *exception) {
	const quorvexCollection *collection = file->collection;
	// Cleared first, so that a failed read does not leave an earlier record's length behind.
	data->used = 0;
	if (key->indexOrOffset >= collection->count) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
		return NULL;
	}
	uint32_t length = collection->elementSize;
	// Reads the larger of the element and the key type's initial bytes, the same rule as the
	// memory variant, so a caller can rely on those initial bytes being present.
	if (key->keyType != NULL && key->keyType->initialBytesCount > length) {
		length = key->keyType->initialBytesCount;
	}
	// A 64-bit product keeps a large index from wrapping past the check below. Once that check has
	// passed, the start fits in 32 bits again.
	uint64_t start = (uint64_t)key->indexOrOffset * collection->elementSize;
	if (start + length > collection->size) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
		return NULL;
	}
	quorvexPoolItem *handle = quorvexCollectionReadFilePosition(file, (uint32_t)start, exception);
	if (handle == NULL) {
		return NULL;
	}
	// From here each outcome falls through to the single handle release at the end, with null
	// standing for failure.
	void *bytes = NULL;
	if (quorvexDataMalloc(data, length) == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
	}
	else if (fread(data->ptr, 1, length, (FILE *)handle->resource) == length) {
		data->used = length;
		bytes = data->ptr;
	}
	else {
		quorvexDataFree(data);
		QUORVEX_EXCEPTION_SET(exception, STATUS_FILE_READ_OPERATION_FAILED);
	}
	quorvexFileHandleRelease(handle);
	return bytes;
}

/* The part of the variable read done with a handle: everything after the offset check.
 * Every failure here is recorded as this function's. */
static void *readFileVariable(const quorvexCollectionFile *file, FILE *handle,
	quorvexData *data, const quorvexCollectionKey *key, void *initial,
	quorvexException *exception) {
	const quorvexCollection *collection = file->collection;
	uint32_t offset = key->indexOrOffset;
	// Relies on the caller having checked that the offset is below the size; otherwise this would
	// wrap.
	uint32_t remaining = collection->size - offset;
	if (fseeko(handle, (off_t)file->offset + offset, SEEK_SET) != 0) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_FILE_SEEK_FAILED);
		return NULL;
	}
	uint32_t initialBytes = key->keyType != NULL ? key->keyType->initialBytesCount : 0;
	if (initialBytes > remaining) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
		return NULL;
	}
	if (initialBytes > 0 && fread(initial, 1, initialBytes, handle) != initialBytes) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_FILE_READ_OPERATION_FAILED);
		return NULL;
	}
	uint32_t finalSize = initialBytes;
	if (key->keyType != NULL && key->keyType->getFinalSize != NULL) {
		// The size function sees only the initial bytes, so a key type must ask for enough of them
		// to hold its length field.
		finalSize = key->keyType->getFinalSize(initial, exception);
		if (QUORVEX_EXCEPTION_FAILED(exception)) {
			return NULL;
		}
	}
	/* A size read from the file that runs past the collection (or below the bytes
	 * already read) is refused before any allocation. */
	if (finalSize > remaining || finalSize < initialBytes) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
		return NULL;
	}
	if (quorvexDataMalloc(data, finalSize) == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return NULL;
	}
	// The file has already moved past the initial bytes, so they are copied from the buffer and
	// only the rest is read. A string with a count of 5 has 2 initial bytes and a final size of 7,
	// which leaves 5 to read.
	memcpy(data->ptr, initial, initialBytes);
	uint32_t rest = finalSize - initialBytes;
	if (rest > 0 && fread(data->ptr + initialBytes, 1, rest, handle) != rest) {
		quorvexDataFree(data);
		QUORVEX_EXCEPTION_SET(exception, STATUS_FILE_READ_OPERATION_FAILED);
		return NULL;
	}
	// Set only once the whole record is in place.
	data->used = finalSize;
	return data->ptr;
}

// The initial buffer is the caller's and must hold the key type's initial bytes. It is scratch
// space: the finished record lies in data.
void *quorvexCollectionReadFileVariable(const quorvexCollectionFile *file, quorvexData *data,
	const quorvexCollectionKey *key, void *initial, quorvexException *exception) {
	data->used = 0;
	if (key->indexOrOffset >= file->collection->size) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
		return NULL;
	}
	quorvexPoolItem *handle = quorvexFileHandleGet(file->reader, exception);
	if (handle == NULL) {
		return NULL;
	}
	void *bytes = readFileVariable(file, (FILE *)handle->resource, data, key, initial, exception);
	// The one release for both success and failure, which is why the work between is kept in a
	// separate function.
	quorvexFileHandleRelease(handle);
	return bytes;
}

// Takes its parameters in the order getFile passes them, so it can serve as the read function of a
// variable-size collection.
void *quorvexCollectionReadFileVariableKey(const quorvexCollectionFile *file,
	const quorvexCollectionKey *key, quorvexData *data, quorvexException *exception) {
	uint8_t stackBytes[INITIAL_STACK_BYTES];
	uint32_t initialBytes = key->keyType != NULL ? key->keyType->initialBytesCount : 0;
	// The shared key types fit on the stack, the largest asking for 44 bytes against 64.
	if (initialBytes <= sizeof(stackBytes)) {
		return quorvexCollectionReadFileVariable(file, data, key, stackBytes, exception);
	}
	void *heapBytes = malloc(initialBytes);
	if (heapBytes == NULL) {
		data->used = 0;
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return NULL;
	}
	void *bytes = quorvexCollectionReadFileVariable(file, data, key, heapBytes, exception);
	// The record was copied into data's own buffer, so the scratch bytes can go whether or not the
	// read succeeded.
	free(heapBytes);
	return bytes;
}
