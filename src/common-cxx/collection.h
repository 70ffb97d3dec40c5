/* Collections: uniform access to the runs of records that follow a data file's
 * header. Records are of fixed size (addressed by index) or of variable size
 * (addressed by byte offset from the collection's first byte). Every get fills an
 * item that owns or pins the record's bytes until the caller releases it; a released
 * item may be reused for the next get.
 *
 * This file holds the common records, the memory variant (the whole collection in
 * one block of memory), the memory reader that walks a data file image, the item
 * list, and two helpers over any variant: the 32-bit integer read and the binary
 * search. The file-backed variants are created by quorvexCollectionCreateFromFile
 * (collectionFile.h). */
#ifndef QUORVEX_COLLECTION_H
#define QUORVEX_COLLECTION_H

#include <stdbool.h>
#include <stdint.h>

#include "data.h"
#include "exceptions.h"

#pragma pack(push, 1)
/* Description of one collection in a data file's header: 12 bytes on file. */
typedef struct quorvex_collection_header_t {
	uint32_t start;  /* absolute byte offset of the collection's first byte */
	uint32_t length; /* bytes of the collection */
	uint32_t count;  /* records; 0 makes the collection variable-size */
} quorvexCollectionHeader;
#pragma pack(pop)

/* How one collection is to be held when it is created from a file. */
typedef struct quorvex_collection_config_t {
	bool loaded;          /* read the whole collection into memory */
	uint32_t capacity;    /* records the cache holds; 0 means no cache */
	uint16_t concurrency; /* expected number of threads using it at once */
} quorvexCollectionConfig;

typedef struct quorvex_collection_t quorvexCollection;

/* The handle a caller holds on one record. Zero it before the first get. */
typedef struct quorvex_collection_item_t {
	quorvexData data;              /* the record's bytes */
	void *handle;                  /* variant-specific: owned buffer or cache node */
	quorvexCollection *collection; /* the collection that must release the item */
} quorvexCollectionItem;

/* Returns the total size of a record from its first initialBytesCount bytes. */
typedef uint32_t (*quorvexCollectionGetFinalSizeMethod)(
	const void *initial,
	quorvexException *exception);

/* Describes a record kind so that a variable-size record can be read in two steps
 * and so that a get can check that the whole record lies inside the collection. */
typedef struct quorvex_collection_key_type_t {
	int32_t valueType;          /* stored value type below 1000, record kind from 1000 */
	uint32_t initialBytesCount; /* bytes to read first; the whole record if fixed */
	quorvexCollectionGetFinalSizeMethod getFinalSize; /* null: initialBytesCount bytes */
} quorvexCollectionKeyType;

/* Record kinds of the shared records (the values of valueType). */
enum {
	QUORVEX_RECORD_VALUE = 1001,
	QUORVEX_RECORD_PROFILE = 1002,
	QUORVEX_RECORD_PROFILE_OFFSET = 1003,
	QUORVEX_RECORD_COMPONENT = 1004,
	QUORVEX_RECORD_PROPERTY = 1005
};

typedef struct quorvex_collection_key_t {
	uint32_t indexOrOffset;                   /* index (fixed) or byte offset (variable) */
	const quorvexCollectionKeyType *keyType; /* kind of the record sought */
} quorvexCollectionKey;

typedef void *(*quorvexCollectionGetMethod)(
	const quorvexCollection *collection,
	const quorvexCollectionKey *key,
	quorvexCollectionItem *item,
	quorvexException *exception);
typedef void (*quorvexCollectionReleaseMethod)(quorvexCollectionItem *item);
typedef void (*quorvexCollectionFreeMethod)(quorvexCollection *collection);

struct quorvex_collection_t {
	quorvexCollectionGetMethod get;
	quorvexCollectionReleaseMethod release;
	quorvexCollectionFreeMethod freeCollection;
	void *state;
	uint32_t count;       /* records (0 for variable-size unless the creator sets it) */
	uint32_t elementSize; /* record size of a fixed-size collection; 0 otherwise */
	uint32_t size;        /* bytes of data */
	const char *type;     /* "CollectionMemory", "CollectionFile" or "CollectionCache" */
};

/* State of a memory collection. */
typedef struct quorvex_collection_memory_t {
	quorvexCollection *collection;
	uint8_t *firstByte;
	uint8_t *lastByte; /* firstByte + size */
	void *memoryToFree; /* an image (image.h) owned by the collection, or null */
} quorvexCollectionMemory;

/* A cursor over a block of memory. */
typedef struct quorvex_memory_reader_t {
	uint8_t *startByte;
	uint8_t *current;
	uint8_t *end; /* just past the last byte */
	int32_t length;
} quorvexMemoryReader;

/* A fixed-capacity array of items held for a long time. */
typedef struct quorvex_list_t {
	quorvexCollectionItem *items;
	uint32_t capacity;
	uint32_t count;
} quorvexList;

/* Key types of the shared records. */
extern const quorvexCollectionKeyType quorvexCollectionKeyTypeString;
extern const quorvexCollectionKeyType quorvexCollectionKeyTypeInteger;
extern const quorvexCollectionKeyType quorvexCollectionKeyTypeValue;
extern const quorvexCollectionKeyType quorvexCollectionKeyTypeProfile;
extern const quorvexCollectionKeyType quorvexCollectionKeyTypeProfileOffset;
extern const quorvexCollectionKeyType quorvexCollectionKeyTypeComponent;
extern const quorvexCollectionKeyType quorvexCollectionKeyTypeProperty;

/* The size function of records that start with a signed 16-bit count of the bytes
 * that follow (strings and the other sized stored values): 2 plus that count, or 2
 * when it is negative. */
uint32_t quorvexCollectionGetSizedRecordSize(const void *initial, quorvexException *exception);

/* Moves the cursor forward by n bytes; false when that passes the end. */
bool quorvexMemoryAdvance(quorvexMemoryReader *reader, uint32_t n);

/* Copies n bytes from the cursor and advances; false, copying nothing, when fewer
 * than n bytes remain. */
bool quorvexMemoryRead(quorvexMemoryReader *reader, void *destination, uint32_t n);

/* Creates a memory collection over the reader's block at its current position,
 * which must be exactly the header's start. Advances the reader past the collection.
 * Returns null, keeping nothing, when the reader is elsewhere, when the collection
 * does not fit in the remaining bytes, or when memory runs out. */
quorvexCollection *quorvexCollectionCreateFromMemory(
	quorvexMemoryReader *reader,
	quorvexCollectionHeader header);

/* Empties an item before its first get. */
void quorvexCollectionItemInit(quorvexCollectionItem *item);

/* The first byte of a variable-size memory collection's records (collection->size
 * bytes), or null for any other collection. A caller that reads many records may
 * then address them directly in place of a get and a release each, but must make
 * the same bound checks that a get makes. */
const uint8_t *quorvexCollectionMemoryVariableBytes(const quorvexCollection *collection);

/* The first byte of a memory collection of fixed-size records, or null for any other
 * collection. */
const uint8_t *quorvexCollectionMemoryFixedBytes(const quorvexCollection *collection);

/* Releases the item through its collection; an empty item is left alone. */
void quorvexCollectionRelease(quorvexCollectionItem *item);

/* Copies the first size bytes of the key's record (no more than its key type's
 * initial bytes) into the destination and releases it at once. False, copying
 * nothing, when the get fails. */
bool quorvexCollectionGetCopy(
	const quorvexCollection *collection,
	const quorvexCollectionKey *key,
	void *destination,
	uint32_t size,
	quorvexException *exception);

/* Reads the signed 32-bit record at the index; 0 when the get fails. */
int32_t quorvexCollectionGetInteger32(
	const quorvexCollection *collection,
	uint32_t index,
	quorvexException *exception);

/* Compares the record held by the item with the sought one: negative when the
 * record sorts before it, 0 when it is the one, positive when it sorts after. */
typedef int (*quorvexCollectionItemComparer)(
	void *state,
	quorvexCollectionItem *item,
	quorvexException *exception);

/* Returns the index in [lower, upper] of the record that compares equal, with the
 * item still holding it, or -1 with the item released. Uses the index key with the
 * given key type (variable-size collections are not searched this way). */
int32_t quorvexCollectionBinarySearch(
	const quorvexCollection *collection,
	quorvexCollectionItem *item,
	uint32_t lowerIndex,
	uint32_t upperIndex,
	const quorvexCollectionKeyType *keyType,
	void *state,
	quorvexCollectionItemComparer compare,
	quorvexException *exception);

/* Allocates room for capacity items; false when memory runs out. */
bool quorvexListInit(quorvexList *list, uint32_t capacity);
/* Copies the item into the next free slot; the list now owns it. False when full. */
bool quorvexListAdd(quorvexList *list, quorvexCollectionItem *item);
/* Releases every held item and sets count to 0. */
void quorvexListRelease(quorvexList *list);
/* Releases every item and frees the array. */
void quorvexListFree(quorvexList *list);

/* Little-endian readers for packed records held in byte buffers. */
static inline int16_t quorvexReadInt16(const void *p) {
	const uint8_t *b = (const uint8_t *)p;
	return (int16_t)(uint16_t)(b[0] | (b[1] << 8));
}
static inline uint16_t quorvexReadUInt16(const void *p) {
	const uint8_t *b = (const uint8_t *)p;
	return (uint16_t)(b[0] | (b[1] << 8));
}
static inline uint32_t quorvexReadUInt32(const void *p) {
	const uint8_t *b = (const uint8_t *)p;
	return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}
static inline int32_t quorvexReadInt32(const void *p) {
	return (int32_t)quorvexReadUInt32(p);
}

#endif
