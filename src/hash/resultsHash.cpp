/* Creation, reset and freeing of results records, and the result that answers for a
 * component. */
#include "resultsHash.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "hash.h"

namespace {

size_t bufferSize(size_t size) {
	return size > 0 ? size : 1;
}

int32_t clampSize(size_t size) {
	return size > INT32_MAX ? INT32_MAX : (int32_t)size;
}

bool initResult(const quorvexDataSetHash *dataSet, quorvexResultHash *result, uint32_t index) {
	const quorvexConfigHash *config = &dataSet->config;
	const size_t max = config->maxMatchedUserAgentLength;
	const size_t components = bufferSize(dataSet->componentsCount);
	if (config->updateMatchedUserAgent) {
		result->matchedUserAgent = (char *)malloc(max + 1);
		if (result->matchedUserAgent == NULL) return false;
	}
	result->targetCopy = (char *)malloc(max + 1);
	result->profileOffsets = (int32_t *)malloc(components * sizeof(int32_t));
	result->profileIsOverridden = (uint8_t *)malloc(components);
	if (result->targetCopy == NULL || result->profileOffsets == NULL || result->profileIsOverridden == NULL) {
		return false;
	}
	if (config->traceRoute) {
		result->trace = (quorvexHashTrace *)calloc(1, sizeof(quorvexHashTrace));
		if (result->trace == NULL) return false;
		snprintf(result->trace->label, sizeof(result->trace->label), "Hash Result %u", index);
	}
	return true;
}

void freeResult(quorvexResultHash *result) {
	free(result->matchedUserAgent);
	free(result->targetCopy);
	free(result->profileOffsets);
	free(result->profileIsOverridden);
	while (result->trace != NULL) {
		quorvexHashTrace *next = result->trace->next;
		free(result->trace);
		result->trace = next;
	}
}

} // namespace

quorvexResultsHash *quorvexResultsHashCreate(
	quorvexResourceManager *manager,
	uint32_t overridesCapacity) {
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(manager);
	if (dataSet == NULL) {
		return NULL;
	}
	const uint32_t capacity = dataSet->componentsAvailableCount;
	quorvexResultsHash *results = (quorvexResultsHash *)calloc(
		1, sizeof(quorvexResultsHash) + capacity * sizeof(quorvexResultHash));
	if (results == NULL) {
		quorvexDataSetHashRelease(dataSet);
		return NULL;
	}
	results->capacity = capacity;
	results->items = (quorvexResultHash *)(results + 1);
	results->dataSet = dataSet;
	quorvexCollectionItemInit(&results->propertyItem);
	const size_t max = dataSet->config.maxMatchedUserAgentLength;
	bool ok = (results->overrides = quorvexOverrideValuesCreate(overridesCapacity)) != NULL;
	if (ok) {
		results->pseudoHeaderBufferSize = clampSize(max + 1);
		results->pseudoHeaderBuffer = (char *)malloc(max + 1);
		results->transformBufferSize = clampSize(2 * max);
		results->transformBuffer = (char *)malloc(bufferSize(2 * max));
		ok = results->pseudoHeaderBuffer != NULL && results->transformBuffer != NULL &&
			quorvexListInit(&results->values, 1);
	}
	for (uint32_t i = 0; ok && i < capacity; i++) {
		ok = initResult(dataSet, &results->items[i], i);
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
	quorvexCollectionRelease(&results->propertyItem);
	quorvexListFree(&results->values);
	for (uint32_t i = 0; i < results->capacity; i++) {
		freeResult(&results->items[i]);
	}
	quorvexOverrideValuesFree(results->overrides);
	free(results->pseudoHeaderBuffer);
	free(results->transformBuffer);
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
	if (results->count == 1 && results->items[0].headerIndex == -1) {
		return &results->items[0];
	}
	for (uint32_t i = 0; i < results->count; i++) {
		if (results->items[i].profileOffsets[componentIndex] != -1) {
			return &results->items[i];
		}
	}
	if (dataSet->config.allowUnmatched && results->count > 0) {
		return &results->items[0];
	}
	return NULL;
}
