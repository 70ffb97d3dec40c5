/* Creation of the unique headers. Names are gathered through the data set's callback
 * into a working array sized by an estimate that bounds every header and link the
 * later steps create; pseudo-headers are then split into their segments, and the
 * result is copied into a compact array whose capacity equals its count. */
#include "headers.h"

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

static bool setHeader(
	quorvexHeader *header,
	const char *name,
	size_t length,
	uint32_t capacity,
	quorvexException *exception) {
	if (setHeaderName(header, name, length, exception) == false) {
		return false;
	}
	header->pseudoHeaders = createPtrs(capacity);
	header->segmentHeaders = createPtrs(capacity);
	if (header->pseudoHeaders == NULL || header->segmentHeaders == NULL) {
		freeHeader(header);
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_MEMORY, "setHeader");
		return false;
	}
	return true;
}

/* Position of the header named by the length characters without regard to case, or
 * -1. Names hold no NUL within their length, so equal lengths and equal lower-cased
 * characters make the whole terminated names equal. */
static int findHeader(const quorvexHeaders *headers, const char *name, size_t length) {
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
			if (setHeader(header, name, length, headers->capacity, exception)) {
				header->uniqueId = (int32_t)uniqueId;
				header->isDataSet = true;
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
	if (setHeader(header, segment, length, headers->capacity, exception) == false) {
		return NULL;
	}
	header->uniqueId = 0;
	header->isDataSet = false;
	headers->count++;
	return header;
}

/* Links the segment to the pseudo-header at the index; the pseudo-header is found by
 * index each time because adding a segment header never moves the array. */
static void addSegmentHeader(
	quorvexHeaders *headers,
	uint32_t pseudoIndex,
	const char *segment,
	size_t length,
	quorvexException *exception) {
	quorvexHeader *segmentHeader = getSegmentHeader(headers, segment, length, exception);
	if (segmentHeader == NULL) {
		return;
	}
	quorvexHeader *pseudo = &headers->items[pseudoIndex];
	addPtr(segmentHeader->pseudoHeaders, pseudo);
	addPtr(pseudo->segmentHeaders, segmentHeader);
}

static void addSegmentHeaders(quorvexHeaders *headers, quorvexException *exception) {
	uint32_t present = headers->count;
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
					addSegmentHeader(headers, i, name + start, j - start, exception);
				}
				start = j + 1;
			}
		}
	}
}

static void freeHeaders(quorvexHeaders *headers) {
	for (uint32_t i = 0; i < headers->capacity; i++) {
		freeHeader(&headers->items[i]);
	}
	free(headers);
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
	if (headers == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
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

quorvexHeader *quorvexHeadersGetHeaderFromUniqueId(
	const quorvexHeaders *headers,
	int32_t uniqueId) {
	if (headers == NULL) {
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
