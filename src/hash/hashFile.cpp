/* Checking a Hash data file header and opening an image held in memory. */
#include "hashFile.h"

#include <string.h>

namespace {

// The hash count sits at byte 10 of the node, after 4 + 1 + 2 + 2 + 1 bytes of earlier fields. A
// count of 3 gives 18 + 3 * 8 = 42 bytes; zero or a negative count gives the bare 18. The sum is
// done in 64 bits and capped, so a huge count cannot wrap round to a small size.
uint32_t getFinalNodeSize(const void *initial, quorvexException *) {
	int32_t hashCount = quorvexReadInt32((const uint8_t *)initial + 10);
	uint64_t size = 18u + (hashCount > 0 ? 8u * (uint64_t)hashCount : 0u);
	return size > UINT32_MAX ? UINT32_MAX : (uint32_t)size;
}

/* Record size of a fixed-size collection, 0 for a variable-size one. */
uint32_t fixedRecordSize(quorvexHashCollectionPosition position) {
	switch (position) {
	case HASH_COLLECTION_MAPS: return 4;
	case HASH_COLLECTION_PROPERTIES: return 44;
	case HASH_COLLECTION_VALUES: return 14;
	case HASH_COLLECTION_ROOT_NODES: return 8;
	case HASH_COLLECTION_PROFILE_OFFSETS: return 8;
	default: return 0;
	}
}

} // namespace

// The 18 bytes of the fixed part already include the hash count, from which getFinalNodeSize works
// out the full size. Root nodes are always 8 bytes and need no such function.
const quorvexCollectionKeyType quorvexHashKeyTypeNode = { 1006, 18, getFinalNodeSize };
const quorvexCollectionKeyType quorvexHashKeyTypeRootNodes = { 1007, 8, NULL };

const quorvexCollectionHeader *quorvexHashHeaderCollection(
	const quorvexDataSetHashHeader *header,
	quorvexHashCollectionPosition position) {
	// Indexes the nine header fields as an array, so they must stay adjacent and in the order of
	// the enum.
	return &header->strings + (int)position;
}

// Must agree with fixedRecordSize, which returns 0 for these same four positions.
bool quorvexHashCollectionIsVariable(quorvexHashCollectionPosition position) {
	return position == HASH_COLLECTION_STRINGS || position == HASH_COLLECTION_COMPONENTS ||
		position == HASH_COLLECTION_PROFILES || position == HASH_COLLECTION_NODES;
}

quorvexStatusCode quorvexHashHeaderCheck(const quorvexDataSetHashHeader *header) {
	if (header->formatMajor != 4 || header->formatMinor != 1) {
		return STATUS_UNSUPPORTED_DATA_VERSION;
	}
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		quorvexHashCollectionPosition position = (quorvexHashCollectionPosition)i;
		const quorvexCollectionHeader *collection = quorvexHashHeaderCollection(header, position);
		/* Records of any other size would be read overlapping or past each other. */
		if (!quorvexHashCollectionIsVariable(position) &&
			(uint64_t)collection->count * fixedRecordSize(position) != collection->length) {
			return STATUS_BAD_DATA_FORMAT;
		}
	}
	/* A count of variable-size records that could not fit in the collection's bytes
	 * is a damaged header, not a request for a huge list. */
	if (header->components.count > header->components.length / 11u ||
		header->profiles.count > header->profiles.length / 9u) {
		// Dividing the length avoids overflow: 100 bytes of components allow at most 100 / 11 = 9
		// records.
		return STATUS_BAD_DATA_FORMAT;
	}
	return STATUS_SUCCESS;
}

void quorvexHashImageFreeCollections(quorvexCollection **collections) {
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		if (collections[i] != NULL) {
			collections[i]->freeCollection(collections[i]);
			collections[i] = NULL;
		}
	}
}

quorvexStatusCode quorvexHashImageOpen(
	uint8_t *image,
	uint32_t length,
	quorvexDataSetHashHeader *header,
	quorvexCollection **collections) {
	// Cleared before the first return, so a failure leaves only nulls and the clean-up skips slots
	// not yet filled.
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		collections[i] = NULL;
	}
	if (image == NULL) {
		return STATUS_NULL_POINTER;
	}
	quorvexMemoryReader reader = { image, image, image + length, (int32_t)length };
	if (!quorvexMemoryRead(&reader, header, QUORVEX_HASH_HEADER_SIZE)) {
		return STATUS_BAD_DATA_FORMAT;
	}
	quorvexStatusCode status = quorvexHashHeaderCheck(header);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		quorvexHashCollectionPosition position = (quorvexHashCollectionPosition)i;
		quorvexCollectionHeader collectionHeader = *quorvexHashHeaderCollection(header, position);
		if (quorvexHashCollectionIsVariable(position)) {
			// Changes only the local copy; the caller's header keeps the file's count.
			collectionHeader.count = 0;
		}
		collections[i] = quorvexCollectionCreateFromMemory(&reader, collectionHeader);
		if (collections[i] == NULL) {
			quorvexHashImageFreeCollections(collections);
			return STATUS_BAD_DATA_FORMAT;
		}
	}
	// Creation was given a count of 0 for these two, so their real counts, already bounded by
	// quorvexHashHeaderCheck, are put back from the header.
	collections[HASH_COLLECTION_COMPONENTS]->count = header->components.count;
	collections[HASH_COLLECTION_PROFILES]->count = header->profiles.count;
	if (reader.current != reader.end) {
		quorvexHashImageFreeCollections(collections);
		return STATUS_MEMORY_TOO_SMALL;
	}
	return STATUS_SUCCESS;
}
