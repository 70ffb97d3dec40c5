/* Creation, reset and freeing of results records, and the result that answers for a
 * component. */
#include "resultsHash.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "hash.h"

namespace {

// Lays out a results record, its results and their fixed-size buffers in one block, and picks the
// result that answers for a component. Creation takes a reference on the data set first, because
// the buffer sizes come from its configuration and component count, then carves the block,
// allocates what lives outside it and resets the results. A failure after the block exists goes
// through the normal free function, which therefore has to cope with a half-built record. The size
// calculation and the carving must agree on order and lengths, or one result's buffers run into
// the next.
size_t bufferSize(size_t size) {
	return size > 0 ? size : 1;
}

// The recorded sizes are 32-bit while the allocation uses the full size, so a recorded size can be
// smaller than its buffer but not larger: 2147483648 is stored as 2147483647.
int32_t clampSize(size_t size) {
	return size > INT32_MAX ? INT32_MAX : (int32_t)size;
}

/* Bytes that one result's buffers take, kept a multiple of 8 so that the next
 * result's offsets stay aligned. */
size_t resultBuffersSize(const quorvexDataSetHash *dataSet) {
	const quorvexConfigHash *config = &dataSet->config;
	const size_t max = config->maxMatchedUserAgentLength;
	const size_t components = bufferSize(dataSet->componentsCount);
	size_t size = components * sizeof(int32_t) + components + (max + 1);
	if (config->updateMatchedUserAgent) {
		size += max + 1;
	}
	// With 3 components and a maximum of 10, the parts take 12 + 3 + 11 = 26 bytes, rounded to 32;
	// with the matched User-Agent they take 37, rounded to 40.
	return (size + 7) & ~(size_t)7;
}

/* Points the result's buffers into its part of the results' block. */
void carveResult(const quorvexDataSetHash *dataSet, quorvexResultHash *result, uint8_t *bytes) {
	const quorvexConfigHash *config = &dataSet->config;
	const size_t max = config->maxMatchedUserAgentLength;
	const size_t components = bufferSize(dataSet->componentsCount);
	result->profileOffsets = (int32_t *)bytes;
	bytes += components * sizeof(int32_t);
	result->profileIsOverridden = bytes;
	bytes += components;
	result->targetCopy = (char *)bytes;
	bytes += max + 1;
	result->matchedUserAgent = config->updateMatchedUserAgent ? (char *)bytes : NULL;
}

bool initTrace(quorvexResultHash *result, uint32_t index) {
	result->trace = (quorvexHashTrace *)calloc(1, sizeof(quorvexHashTrace));
	if (result->trace == NULL) return false;
	snprintf(result->trace->label, sizeof(result->trace->label), "Hash Result %u", index);
	return true;
}

void freeResult(quorvexResultHash *result) {
	while (result->trace != NULL) {
		quorvexHashTrace *next = result->trace->next;
		free(result->trace);
		result->trace = next;
	}
}

} // namespace

/* The engine classes create a results record for every request, so the record,
 * its results and all their fixed-size buffers are one allocation. */
quorvexResultsHash *quorvexResultsHashCreate(
	quorvexResourceManager *manager,
	uint32_t overridesCapacity) {
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(manager);
	if (dataSet == NULL) {
		return NULL;
	}
	// There is one result slot per available component, but the arrays inside a result cover all
	// components of the data set, as they are indexed by component index.
	const uint32_t capacity = dataSet->componentsAvailableCount;
	const size_t max = dataSet->config.maxMatchedUserAgentLength;
	const size_t head = sizeof(quorvexResultsHash) + capacity * sizeof(quorvexResultHash);
	const size_t headSize = (head + 7) & ~(size_t)7;
	const size_t each = resultBuffersSize(dataSet);
	const size_t total = headSize + capacity * each + (max + 1) + bufferSize(2 * max);
	uint8_t *block = (uint8_t *)malloc(total);
	if (block == NULL) {
		quorvexDataSetHashRelease(dataSet);
		return NULL;
	}
	// Only the head is cleared; the buffers stay uninitialised until a reset or a later write. The
	// zeros matter on failure, when the free function walks all the slots and must find a null
	// trace in those not reached.
	memset(block, 0, head);
	quorvexResultsHash *results = (quorvexResultsHash *)block;
	results->capacity = capacity;
	results->items = (quorvexResultHash *)(results + 1);
	results->dataSet = dataSet;
	quorvexCollectionItemInit(&results->propertyItem);
	uint8_t *bytes = block + headSize;
	for (uint32_t i = 0; i < capacity; i++, bytes += each) {
		carveResult(dataSet, &results->items[i], bytes);
	}
	results->pseudoHeaderBufferSize = clampSize(max + 1);
	results->pseudoHeaderBuffer = (char *)bytes;
	bytes += max + 1;
	results->transformBufferSize = clampSize(2 * max);
	results->transformBuffer = (char *)bytes;
	bool ok = (results->overrides = quorvexOverrideValuesCreate(overridesCapacity)) != NULL &&
		quorvexListInit(&results->values, 1);
	for (uint32_t i = 0; ok && dataSet->config.traceRoute && i < capacity; i++) {
		ok = initTrace(&results->items[i], i);
	}
	if (!ok) {
		quorvexResultsHashFree(results);
		return NULL;
	}
	for (uint32_t i = 0; i < capacity; i++) {
		quorvexResultHashReset(dataSet, &results->items[i]);
	}
	results->count = 0;
	return results;
}

void quorvexResultsHashFree(quorvexResultsHash *results) {
	if (results == NULL) {
		return;
	}
	// Items fetched from the data set's collections go back before the reference that keeps the
	// data set alive, and the block goes last because the record itself lies in it.
	quorvexCollectionRelease(&results->propertyItem);
	quorvexListFree(&results->values);
	for (uint32_t i = 0; i < results->capacity; i++) {
		freeResult(&results->items[i]);
	}
	quorvexOverrideValuesFree(results->overrides);
	quorvexDataSetHashRelease(results->dataSet);
	free(results);
}

void quorvexResultHashReset(const quorvexDataSetHash *dataSet, quorvexResultHash *result) {
	const size_t max = dataSet->config.maxMatchedUserAgentLength;
	if (result->matchedUserAgent != NULL) {
		memset(result->matchedUserAgent, '_', max);
		result->matchedUserAgent[max] = '\0';
		result->matchedUserAgentLength = max;
	} else {
		result->matchedUserAgentLength = 0;
	}
	result->targetUserAgent = NULL;
	result->targetUserAgentLength = 0;
	// Zero rather than -1, since -1 would make a lone reset result look as if it came from profile
	// ids.
	result->headerIndex = 0;
	result->method = MATCH_METHOD_NONE;
	result->iterations = 0;
	result->difference = 0;
	result->drift = 0;
	result->matchedNodes = 0;
	for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
		result->profileOffsets[i] = -1;
		result->profileIsOverridden[i] = 0;
	}
}

quorvexResultHash *quorvexResultsHashGetResultForComponent(
	const quorvexDataSetHash *dataSet,
	const quorvexResultsHash *results,
	uint32_t componentIndex) {
	if (componentIndex >= dataSet->componentsCount) {
		return NULL;
	}
	for (uint32_t i = 0; i < results->count; i++) {
		if (results->items[i].profileIsOverridden[componentIndex]) {
			return &results->items[i];
		}
	}
	// This result is returned even when its offset for the component is -1, so a caller must still
	// check the offset before using it.
	if (results->count == 1 && results->items[0].headerIndex == -1) {
		return &results->items[0];
	}
	for (uint32_t i = 0; i < results->count; i++) {
		if (results->items[i].profileOffsets[componentIndex] != -1) {
			return &results->items[i];
		}
	}
	// No result has a profile for the component at this point, so the one returned holds -1 for
	// it.
	if (dataSet->config.allowUnmatched && results->count > 0) {
		return &results->items[0];
	}
	return NULL;
}
