/* Memory collections, the memory reader, the item list and the helpers that work
 * over every collection variant. */
#include "collection.h"

#include <stdlib.h>
#include <string.h>

#include "image.h"

namespace {

// The 32-bit count at bytes 5 to 8 gives the length: 9 fixed bytes plus 4 per entry, so a count of
// 3 makes 21 bytes.
uint32_t getFinalProfileSize(const void *initial, quorvexException *) {
	uint64_t size = 9u + 4u * (uint64_t)quorvexReadUInt32((const uint8_t *)initial + 5);
	// The sum is made in 64 bits and capped, because a count of 0x40000000 would wrap to 9 in 32
	// bits and make a huge record look tiny.
	return size > UINT32_MAX ? UINT32_MAX : (uint32_t)size;
}

// No cap is needed here: the 16-bit count is at most 65535, which gives 11 + 8 * 65535 = 524291
// bytes.
uint32_t getFinalComponentSize(const void *initial, quorvexException *) {
	return 11u + 8u * (uint32_t)quorvexReadUInt16((const uint8_t *)initial + 9);
}

/* True when a record of the key type starting at offset lies wholly inside a
 * collection of size bytes. A data file is outside input, so a record that starts
 * inside but runs past the end is refused like one that starts outside. */
bool recordFits(
	const uint8_t *firstByte,
	uint32_t size,
	uint32_t offset,
	const quorvexCollectionKeyType *keyType,
	quorvexException *exception) {
	// Must come first, as the subtraction below would wrap for an offset past the end.
	if (offset >= size) return false;
	// Without a key type the record's length is unknown, so only its start is checked.
	if (keyType == NULL) return true;
	uint32_t remaining = size - offset;
	// The size function reads the initial bytes, so they must lie inside the collection before it
	// is called.
	if (keyType->initialBytesCount > remaining) return false;
	if (keyType->getFinalSize == NULL) return true;
	uint32_t finalSize = keyType->getFinalSize(firstByte + offset, exception);
	return QUORVEX_EXCEPTION_OKAY(exception) && finalSize <= remaining;
}

// Hands out a pointer straight into the collection's block, with no copy. The item is valid only
// as long as that block.
void *getMemoryFixed(
	const quorvexCollection *collection,
	const quorvexCollectionKey *key,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	const quorvexCollectionMemory *memory = (const quorvexCollectionMemory *)collection->state;
	uint32_t index = key->indexOrOffset;
	if (index >= collection->count) {
		quorvexCollectionItemInit(item);
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
		return NULL;
	}
	// Multiplied in 64 bits so that a large index cannot wrap round to a small offset.
	uint64_t offset = (uint64_t)index * collection->elementSize;
	// A caller may read as many bytes as its key type's initial count, even when elements are
	// shorter, so the larger of the two is checked. With elements of 4 bytes, 12 bytes in all and
	// a key type of 14, index 0 is refused because 14 > 12.
	uint32_t needed = collection->elementSize;
	if (key->keyType != NULL && key->keyType->initialBytesCount > needed) {
		needed = key->keyType->initialBytesCount;
	}
	if (offset + needed > collection->size) {
		quorvexCollectionItemInit(item);
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
		return NULL;
	}
	item->data.ptr = memory->firstByte + offset;
	// Zero marks the bytes as borrowed. The cache's loader also relies on it, falling back to the
	// used count to size its copy.
	item->data.allocated = 0;
	item->data.used = collection->elementSize;
	item->collection = (quorvexCollection *)collection;
	return item->data.ptr;
}

void *getMemoryVariable(
	const quorvexCollection *collection,
	const quorvexCollectionKey *key,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	const quorvexCollectionMemory *memory = (const quorvexCollectionMemory *)collection->state;
	uint32_t offset = key->indexOrOffset;
	/* A size function fails through the exception; a local record catches that
	 * when the caller passed none. */
	quorvexException local = { NULL, NULL, -1, STATUS_NOT_SET };
	if (!recordFits(memory->firstByte, collection->size, offset, key->keyType,
			exception != NULL ? exception : &local)) {
		quorvexCollectionItemInit(item);
		// A status already raised by the size function is kept; the offset status is set only when
		// nothing more precise was recorded.
		if (QUORVEX_EXCEPTION_OKAY(exception)) {
			QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
		}
		return NULL;
	}
	item->data.ptr = memory->firstByte + offset;
	item->data.allocated = 0;
	// The length runs to the end of the collection, not to the end of the record; the caller works
	// out the record's own size from its bytes.
	item->data.used = collection->size - offset;
	item->collection = (quorvexCollection *)collection;
	return item->data.ptr;
}

// The bytes belong to the collection, so the item's view is reset and nothing is freed.
void releaseMemory(quorvexCollectionItem *item) {
	quorvexDataReset(&item->data);
}

void freeMemoryCollection(quorvexCollection *collection) {
	quorvexCollectionMemory *memory = (quorvexCollectionMemory *)collection->state;
	if (memory != NULL) {
		// Null unless the block was handed over after creation, as the loaded file variant does. A
		// block walked by a caller's reader stays the caller's.
		quorvexImageFree(memory->memoryToFree);
		free(memory);
	}
	free(collection);
}

} // namespace

const quorvexCollectionKeyType quorvexCollectionKeyTypeString = { 0, 2, quorvexCollectionGetSizedRecordSize };
const quorvexCollectionKeyType quorvexCollectionKeyTypeInteger = { 1, 4, NULL };
const quorvexCollectionKeyType quorvexCollectionKeyTypeValue = { QUORVEX_RECORD_VALUE, 14, NULL };
// The initial 9 bytes are the least that getFinalProfileSize needs, since its count ends at byte
// 8. The component type's 11 follow the same rule, with a count at bytes 9 and 10.
const quorvexCollectionKeyType quorvexCollectionKeyTypeProfile = { QUORVEX_RECORD_PROFILE, 9, getFinalProfileSize };
const quorvexCollectionKeyType quorvexCollectionKeyTypeProfileOffset = { QUORVEX_RECORD_PROFILE_OFFSET, 8, NULL };
const quorvexCollectionKeyType quorvexCollectionKeyTypeComponent = { QUORVEX_RECORD_COMPONENT, 11, getFinalComponentSize };
const quorvexCollectionKeyType quorvexCollectionKeyTypeProperty = { QUORVEX_RECORD_PROPERTY, 44, NULL };

uint32_t quorvexCollectionGetSizedRecordSize(const void *initial, quorvexException *) {
	int16_t size = quorvexReadInt16(initial);
	// A count of 5 gives 7 bytes. A negative count is treated as 0, so the result is at least the
	// 2-byte prefix.
	return 2u + (uint32_t)(size > 0 ? size : 0);
}

bool quorvexMemoryAdvance(quorvexMemoryReader *reader, uint32_t n) {
	// Compares with the bytes left rather than forming current + n, which could point beyond the
	// block. Moving exactly to the end is allowed.
	if (reader->current == NULL || (uint64_t)(reader->end - reader->current) < n) {
		return false;
	}
	reader->current += n;
	return true;
}

bool quorvexMemoryRead(quorvexMemoryReader *reader, void *destination, uint32_t n) {
	if (reader->current == NULL || (uint64_t)(reader->end - reader->current) < n) {
		return false;
	}
	memcpy(destination, reader->current, n);
	reader->current += n;
	return true;
}

quorvexCollection *quorvexCollectionCreateFromMemory(
	quorvexMemoryReader *reader,
	quorvexCollectionHeader header) {
	if (reader->current == NULL || reader->startByte == NULL) {
		return NULL;
	}
	// Collections must therefore be created in the order they lie in the block, with the reader
	// advanced over anything between them.
	if ((uint32_t)(reader->current - reader->startByte) != header.start) {
		return NULL;
	}
	if ((uint64_t)(reader->end - reader->current) < header.length) {
		return NULL;
	}
	quorvexCollection *collection = (quorvexCollection *)malloc(sizeof(quorvexCollection));
	quorvexCollectionMemory *memory = (quorvexCollectionMemory *)malloc(sizeof(quorvexCollectionMemory));
	// Either allocation may have failed alone; free accepts null, so both are passed to it.
	if (collection == NULL || memory == NULL) {
		free(collection);
		free(memory);
		return NULL;
	}
	memory->collection = collection;
	memory->firstByte = reader->current;
	memory->lastByte = reader->current + header.length;
	memory->memoryToFree = NULL;
	collection->state = memory;
	collection->count = header.count;
	collection->size = header.length;
	// Any remainder is dropped: 12 bytes in 3 records gives 4 each, and 13 bytes in 3 records also
	// gives 4.
	collection->elementSize = header.count != 0 ? header.length / header.count : 0;
	// A count of 0 selects access by byte offset. This pointer also identifies the variant for the
	// two functions that return a collection's first byte.
	collection->get = header.count != 0 ? getMemoryFixed : getMemoryVariable;
	collection->release = releaseMemory;
	collection->freeCollection = freeMemoryCollection;
	collection->type = "CollectionMemory";
	// Moved only once creation has succeeded, so a failed call leaves the reader where it was.
	reader->current += header.length;
	return collection;
}

void quorvexCollectionItemInit(quorvexCollectionItem *item) {
	quorvexDataReset(&item->data);
	item->handle = NULL;
	item->collection = NULL;
}

const uint8_t *quorvexCollectionMemoryVariableBytes(const quorvexCollection *collection) {
	if (collection == NULL || collection->get != getMemoryVariable) {
		return NULL;
	}
	return ((const quorvexCollectionMemory *)collection->state)->firstByte;
}

const uint8_t *quorvexCollectionMemoryFixedBytes(const quorvexCollection *collection) {
	if (collection == NULL || collection->get != getMemoryFixed) {
		return NULL;
	}
	return ((const quorvexCollectionMemory *)collection->state)->firstByte;
}

void quorvexCollectionRelease(quorvexCollectionItem *item) {
	if (item->collection != NULL) {
		item->collection->release(item);
	}
}

bool quorvexCollectionGetCopy(
	const quorvexCollection *collection,
	const quorvexCollectionKey *key,
	void *destination,
	uint32_t size,
	quorvexException *exception) {
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	const void *bytes = collection->get(collection, key, &item, exception);
	// A failed get leaves the item empty, so there is nothing to release here.
	if (bytes == NULL) {
		return false;
	}
	memcpy(destination, bytes, size);
	quorvexCollectionRelease(&item);
	return true;
}

int32_t quorvexCollectionGetInteger32(
	const quorvexCollection *collection,
	uint32_t index,
	quorvexException *exception) {
	quorvexCollectionKey key = { index, &quorvexCollectionKeyTypeInteger };
	uint8_t bytes[4];
	// A stored 0 and a failed get both return 0; only the exception tells them apart. The bytes go
	// through a buffer, so the record needs no alignment.
	return quorvexCollectionGetCopy(collection, &key, bytes, sizeof(bytes), exception) ?
		quorvexReadInt32(bytes) : 0;
}

// The records in the range must be in ascending order as the comparer sees them. A lower index
// above the upper one returns -1 without any get.
int32_t quorvexCollectionBinarySearch(
	const quorvexCollection *collection,
	quorvexCollectionItem *item,
	uint32_t lowerIndex,
	uint32_t upperIndex,
	const quorvexCollectionKeyType *keyType,
	void *state,
	quorvexCollectionItemComparer compare,
	quorvexException *exception) {
	/* A local record tells a failed get or comparison apart when the caller passed
	 * none. */
	quorvexException local = { NULL, NULL, -1, STATUS_NOT_SET };
	if (exception == NULL) {
		exception = &local;
	}
	// Signed 64-bit bounds let middle + 1 pass UINT32_MAX without wrapping. For the range 0 to 6
	// the first probe is 3; if that record sorts before the sought one, the range becomes 4 to 6
	// and the next probe is 5.
	int64_t lower = lowerIndex, upper = upperIndex;
	while (lower <= upper) {
		int64_t middle = lower + (upper - lower) / 2;
		quorvexCollectionKey key = { (uint32_t)middle, keyType };
		if (collection->get(collection, &key, item, exception) == NULL ||
			QUORVEX_EXCEPTION_FAILED(exception)) {
			// Covers a get that returned bytes but also raised; an item without a collection is
			// skipped.
			quorvexCollectionRelease(item);
			return -1;
		}
		int comparison = compare(state, item, exception);
		if (comparison == 0 && QUORVEX_EXCEPTION_OKAY(exception)) {
			return (int32_t)middle;
		}
		// Released before the next probe, because the next get overwrites the item and would lose
		// the hold on this record.
		quorvexCollectionRelease(item);
		if (QUORVEX_EXCEPTION_FAILED(exception)) {
			return -1;
		}
		if (comparison < 0) {
			lower = middle + 1;
		} else {
			if (middle == 0) {
				return -1;
			}
			upper = middle - 1;
		}
	}
	return -1;
}

bool quorvexListInit(quorvexList *list, uint32_t capacity) {
	list->count = 0;
	list->capacity = 0;
	// Room for at least one item is requested, so null means that memory ran out and not that the
	// capacity was 0.
	list->items = (quorvexCollectionItem *)malloc(
		sizeof(quorvexCollectionItem) * (capacity > 0 ? capacity : 1));
	if (list->items == NULL) {
		return false;
	}
	list->capacity = capacity;
	return true;
}

bool quorvexListAdd(quorvexList *list, quorvexCollectionItem *item) {
	if (list->count >= list->capacity) {
		return false;
	}
	// The item is copied as it stands, hold included, so the caller must not release its own copy
	// as well. When the list is full, the caller still owns the item.
	list->items[list->count++] = *item;
	return true;
}

void quorvexListRelease(quorvexList *list) {
	for (uint32_t i = 0; i < list->count; i++) {
		quorvexCollectionRelease(&list->items[i]);
	}
	// The array and its capacity stay, so the list can be filled again.
	list->count = 0;
}

void quorvexListFree(quorvexList *list) {
	// A list whose initialisation failed has no array and passes through here unharmed, as does
	// one already freed.
	if (list->items != NULL) {
		quorvexListRelease(list);
		free(list->items);
	}
	list->items = NULL;
	list->capacity = 0;
	list->count = 0;
}
