/* The Hash data file: a 182-byte header followed by nine collections (strings,
 * components, maps, properties, values, profiles, root nodes, graph nodes, profile
 * offsets), all little-endian and packed. This file holds the records only the Hash
 * engine reads (header, graph nodes, root nodes), the header check every data set
 * makes before it creates collections, and the opening of a memory image: the nine
 * collections created in file order over the image. */
#ifndef QUORVEX_HASH_FILE_H
#define QUORVEX_HASH_FILE_H

#include "collection.h"

#define QUORVEX_HASH_HEADER_SIZE 182
#define QUORVEX_HASH_COLLECTION_COUNT 9

#pragma pack(push, 1)
typedef struct quorvex_date_t {
	int16_t year;
	uint8_t month;
	uint8_t day;
} quorvexDate;

typedef struct quorvex_data_set_hash_header_t {
	int32_t formatMajor;
	int32_t formatMinor;
	uint8_t producer[50];
	int32_t nameOffset;
	uint8_t producerTail[4];
	quorvexDate publishedDate;
	quorvexDate nextUpdateDate;
	quorvexCollectionHeader strings;
	quorvexCollectionHeader components;
	quorvexCollectionHeader maps;
	quorvexCollectionHeader properties;
	quorvexCollectionHeader values;
	quorvexCollectionHeader profiles;
	quorvexCollectionHeader rootNodes;
	quorvexCollectionHeader nodes;
	quorvexCollectionHeader profileOffsets;
} quorvexDataSetHashHeader;

typedef struct quorvex_hash_node_hash_t {
	uint32_t code;
	int32_t nextOffset; /* > 0 next node offset; <= 0 negated profile offset */
} quorvexHashNodeHash;

typedef struct quorvex_hash_node_t {
	int32_t noMatchOffset;
	uint8_t unused;
	int16_t firstPosition;
	int16_t lastPosition;
	uint8_t windowLength;
	int32_t hashCount;
	int32_t tableSize;
	/* hashCount quorvexHashNodeHash records follow */
} quorvexHashNode;

typedef struct quorvex_hash_root_nodes_t {
	int32_t performanceRoot;
	int32_t predictiveRoot;
} quorvexHashRootNodes;
#pragma pack(pop)

static_assert(sizeof(quorvexDataSetHashHeader) == QUORVEX_HASH_HEADER_SIZE, "header is 182 bytes");
static_assert(sizeof(quorvexHashNode) == 18, "node fixed part is 18 bytes");

/* Positions of the collections in file order. */
typedef enum {
	HASH_COLLECTION_STRINGS = 0,
	HASH_COLLECTION_COMPONENTS,
	HASH_COLLECTION_MAPS,
	HASH_COLLECTION_PROPERTIES,
	HASH_COLLECTION_VALUES,
	HASH_COLLECTION_PROFILES,
	HASH_COLLECTION_ROOT_NODES,
	HASH_COLLECTION_NODES,
	HASH_COLLECTION_PROFILE_OFFSETS
} quorvexHashCollectionPosition;

extern const quorvexCollectionKeyType quorvexHashKeyTypeNode;
extern const quorvexCollectionKeyType quorvexHashKeyTypeRootNodes;

/* The hash records that follow a node's fixed part. */
static inline const quorvexHashNodeHash *quorvexHashNodeHashes(const quorvexHashNode *node) {
	return (const quorvexHashNodeHash *)(node + 1);
}

/* The collection header at a file-order position of the data file header. */
const quorvexCollectionHeader *quorvexHashHeaderCollection(
	const quorvexDataSetHashHeader *header,
	quorvexHashCollectionPosition position);

/* True for a variable-size collection, whose records are found by byte offset. */
bool quorvexHashCollectionIsVariable(quorvexHashCollectionPosition position);

/* Checks a header read from a data file before any collection is made from it:
 * STATUS_UNSUPPORTED_DATA_VERSION for a version other than 4.1, STATUS_BAD_DATA_FORMAT
 * for a fixed-size collection whose length is not its count times its record size or
 * a record count that cannot fit its collection, otherwise STATUS_SUCCESS. */
quorvexStatusCode quorvexHashHeaderCheck(const quorvexDataSetHashHeader *header);

/* Checks the image's header and creates the nine collections over the image in file
 * order into collections[0..8]. Returns STATUS_SUCCESS, or the failure with every
 * created collection freed and every pointer null: STATUS_NULL_POINTER for a null
 * image, STATUS_BAD_DATA_FORMAT for a short header or a collection that cannot be
 * created, the failures of quorvexHashHeaderCheck, and STATUS_MEMORY_TOO_SMALL when
 * bytes remain after the last collection. */
quorvexStatusCode quorvexHashImageOpen(
	uint8_t *image,
	uint32_t length,
	quorvexDataSetHashHeader *header,
	quorvexCollection **collections);

/* Frees the collections of an opened image and nulls the pointers. */
void quorvexHashImageFreeCollections(quorvexCollection **collections);

#endif
