/* Creation of the unique headers. Names are gathered through the data set's callback
 * into a working array sized by an estimate that bounds every header the later steps
 * create; pseudo-headers are then split into their segments, counting the links of
 * every header before its lists are allocated, and the result is copied into a
 * compact array whose capacity equals its count. Names are found through a hash
 * table of lower-cased names, so building takes time and memory linear in the
 * names' total length, however many headers a data set names. */
#include "headers.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "allocation.h"
#include "evidence.h"
#include "stringRecord.h"

static const char upperPrefix[] = "HTTP_";
static const size_t upperPrefixLength = sizeof(upperPrefix) - 1;

/* The name held by an item the callback filled: the text of its string record up to
 * the first NUL, never past the record's size. Length 0 when there is no record. */
static const char *getName(const quorvexCollectionItem *item, size_t *length) {
	const quorvexString *string = (const quorvexString *)item->data.ptr;
	if (string == NULL || string->size < 1) {
		*length = 0;
		return NULL;
	}
	*length = strnlen(&string->value, (size_t)string->size);
	return &string->value;
}

static void releaseItem(quorvexCollectionItem *item) {
	if (item->collection != NULL) {
		quorvexCollectionRelease(item);
	}
	quorvexCollectionItemInit(item);
}

static bool hasNonSeparator(const char *name, size_t length) {
	for (size_t i = 0; i < length; i++) {
		if (name[i] != QUORVEX_PSEUDO_HEADER_SEP) {
			return true;
		}
	}
	return false;
}

/* Headers and links the name can add: one per non-empty segment, plus the
 * pseudo-header itself when the name holds a separator. */
static uint64_t countHeadersInName(const char *name, size_t length) {
	uint64_t segments = 0;
	bool inSegment = false;
	bool pseudo = false;
	for (size_t i = 0; i < length; i++) {
		if (name[i] == QUORVEX_PSEUDO_HEADER_SEP) {
			pseudo = true;
			inSegment = false;
		} else if (!inSegment) {
			inSegment = true;
			segments++;
		}
	}
	return segments + (pseudo ? 1 : 0);
}

static quorvexHeaderPtrs *createPtrs(uint32_t capacity) {
	quorvexHeaderPtrs *ptrs = (quorvexHeaderPtrs *)quorvexMalloc(
		sizeof(quorvexHeaderPtrs) + (size_t)capacity * sizeof(quorvexHeader *));
	if (ptrs != NULL) {
		ptrs->count = 0;
		ptrs->capacity = capacity;
		ptrs->items = capacity == 0 ? NULL : (quorvexHeader **)(ptrs + 1);
	}
	return ptrs;
}

static bool addPtr(quorvexHeaderPtrs *ptrs, quorvexHeader *header) {
	if (ptrs->count >= ptrs->capacity) {
		return false;
	}
	ptrs->items[ptrs->count++] = header;
	return true;
}

static quorvexHeaders *createHeaders(uint32_t capacity) {
	quorvexHeaders *headers = (quorvexHeaders *)quorvexMalloc(
		sizeof(quorvexHeaders) + (size_t)capacity * sizeof(quorvexHeader));
	if (headers == NULL) {
		return NULL;
	}
	headers->count = 0;
	headers->capacity = capacity;
	headers->items = capacity == 0 ? NULL : (quorvexHeader *)(headers + 1);
	headers->useUpperPrefixHeaders = false;
	headers->table = NULL;
	headers->tableSize = 0;
	headers->byUniqueId = NULL;
	for (uint32_t i = 0; i < capacity; i++) {
		quorvexHeader *header = &headers->items[i];
		header->index = i;
		header->name = NULL;
		header->nameLength = 0;
		header->uniqueId = 0;
		header->isDataSet = false;
		header->pseudoHeaders = NULL;
		header->segmentHeaders = NULL;
	}
	return headers;
}

static bool setHeaderName(
	quorvexHeader *header,
	const char *name,
	size_t length,
	quorvexException *exception) {
	header->name = (char *)quorvexMalloc(length + 1);
	if (header->name == NULL) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "setHeaderName");
		return false;
	}
	memcpy(header->name, name, length);
	header->name[length] = '\0';
	header->nameLength = length;
	return true;
}

static void freeHeader(quorvexHeader *header) {
	free(header->name);
	free(header->pseudoHeaders);
	free(header->segmentHeaders);
	header->name = NULL;
	header->nameLength = 0;
	header->pseudoHeaders = NULL;
	header->segmentHeaders = NULL;
}

/* Names the header; its lists are allocated once the links are counted. */
static bool setHeader(
	quorvexHeader *header,
	const char *name,
	size_t length,
	quorvexException *exception) {
	return setHeaderName(header, name, length, exception);
}

/* Hash of the name with its letters lower-cased (FNV-1a). */
static uint32_t nameHash(const char *name, size_t length) {
	uint32_t hash = 2166136261u;
	for (size_t i = 0; i < length; i++) {
		hash = (hash ^ (uint32_t)tolower((unsigned char)name[i])) * 16777619u;
	}
	return hash;
}

/* Allocates the empty name table of an array of capacity headers. */
static bool createTable(quorvexHeaders *headers) {
	uint32_t size = 16;
	while (size < 2u * (uint64_t)headers->capacity + 1 && size < (1u << 31)) {
		size <<= 1;
	}
	headers->table = (uint32_t *)quorvexMalloc((size_t)size * sizeof(uint32_t));
	if (headers->table == NULL) {
		return false;
	}
	memset(headers->table, 0, (size_t)size * sizeof(uint32_t));
	headers->tableSize = size;
	return true;
}

/* Puts the header at the index in the name table; the table always has room, being
 * more than twice the array's capacity. */
static void tableAdd(quorvexHeaders *headers, uint32_t index) {
	if (headers->table == NULL) {
		return;
	}
	const quorvexHeader *header = &headers->items[index];
	uint32_t mask = headers->tableSize - 1;
	uint32_t slot = nameHash(header->name, header->nameLength) & mask;
	while (headers->table[slot] != 0) {
		slot = (slot + 1) & mask;
	}
	headers->table[slot] = index + 1;
}

/* Position of the header named by the length characters without regard to case, or
 * -1. Names hold no NUL within their length, so equal lengths and equal lower-cased
 * characters make the whole terminated names equal. */
static int findHeader(const quorvexHeaders *headers, const char *name, size_t length) {
	if (headers->table != NULL) {
		uint32_t mask = headers->tableSize - 1;
		for (uint32_t slot = nameHash(name, length) & mask; headers->table[slot] != 0; slot = (slot + 1) & mask) {
			const quorvexHeader *header = &headers->items[headers->table[slot] - 1];
			if (quorvexStringEqualsIgnoringCase(header->name, header->nameLength, name, length)) {
				return (int)(headers->table[slot] - 1);
			}
		}
		return -1;
	}
	for (uint32_t i = 0; i < headers->count; i++) {
		const quorvexHeader *header = &headers->items[i];
		if (quorvexStringEqualsIgnoringCase(header->name, header->nameLength, name, length)) {
			return (int)i;
		}
	}
	return -1;
}

static uint64_t estimateCapacity(void *state, quorvexHeadersGetMethod get) {
	uint64_t capacity = 0;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	for (uint32_t index = 0; get(state, index, &item) >= 0; index++) {
		size_t length;
		const char *name = getName(&item, &length);
		if (name != NULL && hasNonSeparator(name, length)) {
			capacity += countHeadersInName(name, length);
		}
		releaseItem(&item);
	}
	releaseItem(&item);
	return capacity;
}

static void addUniqueHeaders(
	quorvexHeaders *headers,
	void *state,
	quorvexHeadersGetMethod get,
	quorvexException *exception) {
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	int64_t uniqueId;
	for (uint32_t index = 0;
		QUORVEX_EXCEPTION_OKAY(exception) && (uniqueId = get(state, index, &item)) >= 0;
		index++) {
		size_t length;
		const char *name = getName(&item, &length);
		/* The count stays within the estimate unless the callback gives other names
		 * the second time; then the extra names are left out. */
		if (name != NULL &&
			hasNonSeparator(name, length) &&
			findHeader(headers, name, length) < 0 &&
			headers->count < headers->capacity) {
			quorvexHeader *header = &headers->items[headers->count];
			if (setHeader(header, name, length, exception)) {
				header->uniqueId = (int32_t)uniqueId;
				header->isDataSet = true;
				tableAdd(headers, headers->count);
				headers->count++;
			}
		}
		releaseItem(&item);
	}
	releaseItem(&item);
}

static quorvexHeader *getSegmentHeader(
	quorvexHeaders *headers,
	const char *segment,
	size_t length,
	quorvexException *exception) {
	int found = findHeader(headers, segment, length);
	if (found >= 0) {
		return &headers->items[found];
	}
	if (headers->count >= headers->capacity) {
		return NULL;
	}
	quorvexHeader *header = &headers->items[headers->count];
	if (setHeader(header, segment, length, exception) == false) {
		return NULL;
	}
	header->uniqueId = 0;
	header->isDataSet = false;
	tableAdd(headers, headers->count);
	headers->count++;
	return header;
}

/* Links the segment to the pseudo-header at the index, or with counts given only
 * counts the link in both headers; the pseudo-header is found by index each time
 * because adding a segment header never moves the array. */
static void addSegmentHeader(
	quorvexHeaders *headers,
	uint32_t pseudoIndex,
	const char *segment,
	size_t length,
	uint32_t *pseudoCounts,
	uint32_t *segmentCounts,
	quorvexException *exception) {
	quorvexHeader *segmentHeader = getSegmentHeader(headers, segment, length, exception);
	if (segmentHeader == NULL) {
		return;
	}
	if (pseudoCounts != NULL) {
		pseudoCounts[segmentHeader->index]++;
		segmentCounts[pseudoIndex]++;
		return;
	}
	quorvexHeader *pseudo = &headers->items[pseudoIndex];
	addPtr(segmentHeader->pseudoHeaders, pseudo);
	addPtr(pseudo->segmentHeaders, segmentHeader);
}

/* Splits every pseudo-header of the first present headers into its segments. */
static void visitSegments(
	quorvexHeaders *headers,
	uint32_t present,
	uint32_t *pseudoCounts,
	uint32_t *segmentCounts,
	quorvexException *exception) {
	for (uint32_t i = 0; i < present && QUORVEX_EXCEPTION_OKAY(exception); i++) {
		const char *name = headers->items[i].name;
		size_t length = headers->items[i].nameLength;
		if (memchr(name, QUORVEX_PSEUDO_HEADER_SEP, length) == NULL) {
			continue;
		}
		size_t start = 0;
		for (size_t j = 0; j <= length && QUORVEX_EXCEPTION_OKAY(exception); j++) {
			if (j == length || name[j] == QUORVEX_PSEUDO_HEADER_SEP) {
				if (j > start) {
					addSegmentHeader(headers, i, name + start, j - start, pseudoCounts, segmentCounts, exception);
				}
				start = j + 1;
			}
		}
	}
}

/* Adds the segment headers and links them to their pseudo-headers: a first pass
 * adds the segments the data set does not name and counts every header's links,
 * the lists are then allocated to those counts, and a second pass fills them. */
static void addSegmentHeaders(quorvexHeaders *headers, quorvexException *exception) {
	const uint32_t present = headers->count;
	const size_t slots = (size_t)headers->capacity + 1;
	uint32_t *pseudoCounts = (uint32_t *)quorvexMalloc(slots * sizeof(uint32_t));
	uint32_t *segmentCounts = pseudoCounts == NULL ? NULL : (uint32_t *)quorvexMalloc(slots * sizeof(uint32_t));
	if (pseudoCounts == NULL || segmentCounts == NULL) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "setHeader");
	} else {
		memset(pseudoCounts, 0, slots * sizeof(uint32_t));
		memset(segmentCounts, 0, slots * sizeof(uint32_t));
	}
	if (QUORVEX_EXCEPTION_OKAY(exception)) {
		visitSegments(headers, present, pseudoCounts, segmentCounts, exception);
	}
	for (uint32_t i = 0; i < headers->count && QUORVEX_EXCEPTION_OKAY(exception); i++) {
		quorvexHeader *header = &headers->items[i];
		header->pseudoHeaders = createPtrs(pseudoCounts[i]);
		header->segmentHeaders = createPtrs(segmentCounts[i]);
		if (header->pseudoHeaders == NULL || header->segmentHeaders == NULL) {
			QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "setHeader");
		}
	}
	if (QUORVEX_EXCEPTION_OKAY(exception)) {
		visitSegments(headers, present, NULL, NULL, exception);
	}
	free(pseudoCounts);
	free(segmentCounts);
}

static void freeHeaders(quorvexHeaders *headers) {
	for (uint32_t i = 0; i < headers->capacity; i++) {
		freeHeader(&headers->items[i]);
	}
	free(headers->table);
	free(headers->byUniqueId);
	free(headers);
}

static int compareByUniqueId(const void *a, const void *b, void *items) {
	const quorvexHeader *x = &((const quorvexHeader *)items)[*(const uint32_t *)a];
	const quorvexHeader *y = &((const quorvexHeader *)items)[*(const uint32_t *)b];
	if (x->uniqueId != y->uniqueId) {
		return x->uniqueId < y->uniqueId ? -1 : 1;
	}
	return x->index < y->index ? -1 : (x->index > y->index ? 1 : 0);
}

/* Builds the compact array's name table and its order by unique id. */
static bool indexHeaders(quorvexHeaders *headers) {
	if (!createTable(headers)) {
		return false;
	}
	headers->byUniqueId = (uint32_t *)quorvexMalloc(((size_t)headers->count + 1) * sizeof(uint32_t));
	if (headers->byUniqueId == NULL) {
		return false;
	}
	for (uint32_t i = 0; i < headers->count; i++) {
		tableAdd(headers, i);
		headers->byUniqueId[i] = i;
	}
	qsort_r(headers->byUniqueId, headers->count, sizeof(uint32_t), compareByUniqueId, headers->items);
	return true;
}

static bool copyHeader(
	const quorvexHeader *source,
	quorvexHeader *copy,
	quorvexException *exception) {
	copy->index = source->index;
	copy->uniqueId = source->uniqueId;
	copy->isDataSet = source->isDataSet;
	if (setHeaderName(copy, source->name, source->nameLength, exception) == false) {
		return false;
	}
	copy->pseudoHeaders = createPtrs(source->pseudoHeaders->count);
	copy->segmentHeaders = createPtrs(source->segmentHeaders->count);
	if (copy->pseudoHeaders == NULL || copy->segmentHeaders == NULL) {
		freeHeader(copy);
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "copyHeader");
		return false;
	}
	return true;
}

static void copyPtrs(
	const quorvexHeaderPtrs *source,
	quorvexHeaderPtrs *copy,
	quorvexHeaders *target) {
	for (uint32_t i = 0; i < source->count; i++) {
		addPtr(copy, &target->items[source->items[i]->index]);
	}
}

/* Returns the compact copy and frees the working array whatever happens. */
static quorvexHeaders *compactHeaders(quorvexHeaders *headers, quorvexException *exception) {
	quorvexHeaders *compact = createHeaders(headers->count);
	if (compact == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		freeHeaders(headers);
		return NULL;
	}
	for (uint32_t i = 0; i < headers->count; i++) {
		if (copyHeader(&headers->items[i], &compact->items[i], exception) == false) {
			freeHeaders(compact);
			freeHeaders(headers);
			return NULL;
		}
		compact->count++;
	}
	for (uint32_t i = 0; i < headers->count; i++) {
		copyPtrs(headers->items[i].pseudoHeaders, compact->items[i].pseudoHeaders, compact);
		copyPtrs(headers->items[i].segmentHeaders, compact->items[i].segmentHeaders, compact);
	}
	freeHeaders(headers);
	if (!indexHeaders(compact)) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "compactHeaders");
		freeHeaders(compact);
		return NULL;
	}
	return compact;
}

quorvexHeaders *quorvexHeadersCreate(
	bool useUpperPrefixHeaders,
	void *state,
	quorvexHeadersGetMethod get,
	quorvexException *exception) {
	if (get == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_NULL_POINTER);
		return NULL;
	}
	uint64_t capacity = estimateCapacity(state, get);
	if (capacity > UINT32_MAX) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return NULL;
	}
	quorvexHeaders *headers = createHeaders((uint32_t)capacity);
	if (headers == NULL || !createTable(headers)) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		if (headers != NULL) {
			freeHeaders(headers);
		}
		return NULL;
	}
	addUniqueHeaders(headers, state, get, exception);
	if (QUORVEX_EXCEPTION_OKAY(exception)) {
		addSegmentHeaders(headers, exception);
	}
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		freeHeaders(headers);
		return NULL;
	}
	headers = compactHeaders(headers, exception);
	if (headers != NULL) {
		headers->useUpperPrefixHeaders = useUpperPrefixHeaders;
	}
	return headers;
}

void quorvexHeadersFree(quorvexHeaders *headers) {
	if (headers != NULL) {
		freeHeaders(headers);
	}
}

int quorvexHeaderGetIndex(
	const quorvexHeaders *headers,
	const char *name,
	size_t length) {
	if (headers == NULL || name == NULL) {
		return -1;
	}
	if (headers->useUpperPrefixHeaders &&
		length > upperPrefixLength + 1 &&
		quorvexStringCompareLength(name, upperPrefix, upperPrefixLength) == 0) {
		name += upperPrefixLength;
		length -= upperPrefixLength;
	}
	return findHeader(headers, name, length);
}

int quorvexHeadersFindName(
	const quorvexHeaders *headers,
	const char *name,
	size_t length) {
	return headers == NULL || name == NULL ? -1 : findHeader(headers, name, length);
}

quorvexHeader *quorvexHeadersGetHeaderFromUniqueId(
	const quorvexHeaders *headers,
	int32_t uniqueId) {
	if (headers == NULL) {
		return NULL;
	}
	if (headers->byUniqueId != NULL) {
		/* The first of the ids not below uniqueId, in (id, index) order. */
		uint32_t low = 0;
		uint32_t high = headers->count;
		while (low < high) {
			uint32_t middle = low + (high - low) / 2;
			if (headers->items[headers->byUniqueId[middle]].uniqueId < uniqueId) {
				low = middle + 1;
			} else {
				high = middle;
			}
		}
		if (low < headers->count && headers->items[headers->byUniqueId[low]].uniqueId == uniqueId) {
			return &headers->items[headers->byUniqueId[low]];
		}
		return NULL;
	}
	for (uint32_t i = 0; i < headers->count; i++) {
		if (headers->items[i].uniqueId == uniqueId) {
			return &headers->items[i];
		}
	}
	return NULL;
}

quorvexHeaderPtrs *quorvexComponentGetHeaders(
	const quorvexComponent *component,
	const quorvexHeaders *headers,
	quorvexException *exception) {
	quorvexHeaderPtrs *list = createPtrs(component->keyValuesCount);
	if (list == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return NULL;
	}
	for (uint16_t i = 0; i < component->keyValuesCount; i++) {
		const quorvexComponentKeyValuePair *pair =
			quorvexComponentGetKeyValuePair(component, i, exception);
		if (pair == NULL) {
			free(list);
			return NULL;
		}
		addPtr(list, quorvexHeadersGetHeaderFromUniqueId(headers, pair->key));
	}
	return list;
}
