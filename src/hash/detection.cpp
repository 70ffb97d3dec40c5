/* Detection: from one User-Agent, or from a request's evidence with its special
 * fields (device id, property overrides, client-hint pseudo evidence, profile ids),
 * and the device id text of the results. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "graph.h"
#include "hash.h"
#include "profile.h"
#include "resultsHash.h"
#include "transformc.h"

namespace {

const char DEVICE_ID_FIELD[] = "QVX_deviceId";
const char GHEV_FIELD[] = "QVX_gethighentropyvalues";
const char SUA_FIELD[] = "QVX_structureduseragent";
constexpr uint8_t VALUE_TYPE_JAVASCRIPT = 4;

const quorvexComponent *componentAt(const quorvexDataSetHash *dataSet, uint32_t index) {
	return (const quorvexComponent *)dataSet->componentsList.items[index].data.ptr;
}

// Gives null when the data set names no User-Agent header or the index lies outside the unique
// headers. Callers rely on that: the single User-Agent walk then visits no component, and
// isSingleUserAgent answers false.
const quorvexHeader *userAgentHeader(const quorvexDataSetHash *dataSet) {
	int32_t index = dataSet->b.uniqueUserAgentHeaderIndex;
	if (index < 0 || dataSet->b.uniqueHeaders == NULL || (uint32_t)index >= dataSet->b.uniqueHeaders->count) {
		return NULL;
	}
	return &dataSet->b.uniqueHeaders->items[index];
}

// The parsed value wins over the raw one. addTransformedHeader depends on this, since it replaces
// a header by setting only the parsed fields. The length is 0 when both values are null.
const char *pairValue(const quorvexEvidenceKeyValuePair *pair, size_t *length) {
	if (pair->parsedValue != NULL) {
		*length = pair->parsedLength;
		return pair->parsedValue;
	}
	*length = pair->value == NULL ? 0 : pair->valueLength;
	return pair->value;
}

/* Fetches the root nodes record at the index and evaluates the component's graphs. */
bool evaluateRootsAt(
	quorvexHashWalkState *state,
	const quorvexDataSetHash *dataSet,
	uint32_t componentIndex,
	const quorvexComponent *component,
	int32_t rootIndex) {
	quorvexCollectionKey key = { (uint32_t)rootIndex, &quorvexHashKeyTypeRootNodes };
	quorvexHashRootNodes roots;
	if (rootIndex < 0 ||
		!quorvexCollectionGetCopy(dataSet->rootNodes, &key, &roots, sizeof(roots), state->exception)) {
		// The general status is set only when the lookup recorded nothing itself, for instance for
		// a negative index, so a more exact failure is kept.
		if (QUORVEX_EXCEPTION_OKAY(state->exception)) {
			QUORVEX_EXCEPTION_SET(state->exception, STATUS_COLLECTION_ITEM_FAILED);
		}
		return false;
	}
	return quorvexHashGraphEvaluateRoots(state, componentIndex, component, &roots);
}

/* Asks for the start of the profile record at the offset while the next component is
 * walked: reading a value starts there, and the profiles of a large file are seldom
 * in cache. Nothing is asked for outside a profiles collection in memory. */
inline void prefetchProfile(const uint8_t *profileBytes, uint32_t profileBytesSize, int32_t offset) {
	if (profileBytes != NULL && offset >= 0 && (uint32_t)offset < profileBytesSize) {
		__builtin_prefetch(profileBytes + offset);
	}
}

/* Matches the result's target text against every available component's graphs for
 * the result's header, with one walk state for the whole result. */
void evaluateAllComponents(const quorvexDataSetHash *dataSet, quorvexResultHash *result, quorvexException *exception) {
	quorvexHashWalkState state;
	quorvexHashWalkStateInit(&state, &dataSet->graph, result, exception);
	const quorvexHeader *header = userAgentHeader(dataSet);
	const uint8_t *profileBytes = quorvexCollectionMemoryVariableBytes(dataSet->profiles);
	const uint32_t profileBytesSize = profileBytes == NULL ? 0 : dataSet->profiles->size;
	// Without a User-Agent header the loop body is never entered and the result is completed with
	// no profile found.
	for (uint32_t i = 0; header != NULL && i < dataSet->componentsCount; i++) {
		if (!dataSet->componentsAvailable[i]) {
			continue;
		}
		const quorvexComponent *component = componentAt(dataSet, i);
		for (uint16_t j = 0; j < component->keyValuesCount; j++) {
			const quorvexComponentKeyValuePair *pair = quorvexComponentGetKeyValuePair(component, j, NULL);
			if (pair->key != header->uniqueId) {
				continue;
			}
			// The first pair that leads to a profile settles the component. False without a
			// failure means only that these graphs did not match, so later pairs with the same
			// header id are still tried; a failure leaves at once, before the result is completed.
			if (evaluateRootsAt(&state, dataSet, i, component, pair->value)) {
				result->profileOffsets[i] = state.profileOffset;
				result->profileIsOverridden[i] = 0;
				prefetchProfile(profileBytes, profileBytesSize, state.profileOffset);
				break;
			}
			if (QUORVEX_EXCEPTION_FAILED(state.exception)) {
				return;
			}
		}
	}
	quorvexHashGraphCompleteResult(&state);
}

void fromUserAgent(quorvexResultsHash *results, const char *text, size_t length, quorvexException *exception) {
	const quorvexDataSetHash *dataSet = results->dataSet;
	// Cleared before the capacity test so that a record without room reports no results instead of
	// those of an earlier detection.
	results->count = 0;
	if (results->capacity == 0) {
		return;
	}
	quorvexResultHash *result = &results->items[0];
	quorvexResultHashReset(dataSet, result);
	// Only the pointer is stored, so the caller's text must stay alive for as long as the result's
	// target text is read.
	result->targetUserAgent = text;
	result->targetUserAgentLength = text == NULL ? 0 : length;
	result->headerIndex = dataSet->b.uniqueUserAgentHeaderIndex;
	results->count = 1;
	evaluateAllComponents(dataSet, result, exception);
}

/* The state of a detection from evidence. */
typedef struct {
	quorvexResultsHash *results;
	const quorvexDataSetHash *dataSet;
	quorvexEvidenceKeyValuePairArray *evidence;
	quorvexException *exception;
	// Set by quorvexResultsHashFromEvidence before it walks the headers of a component;
	// matchHeaderForComponent reads it to choose the graphs and the profile slot.
	uint32_t componentIndex;
	quorvexResultHash *current; /* the component's result, or null */
	// Cleared for each component and set once a header gave it a profile, which keeps the next
	// evidence prefix from being tried.
	bool answered;
	bool stopped;               /* a transform header could not be added */
	uint32_t applied;           /* profile ids applied */
} detectState;

/* Applies one profile id to every result in use (taking the first when none is).
 * Returns whether the id named a profile. */
bool setProfileFromId(detectState *state, uint32_t profileId) {
	const quorvexDataSetHash *dataSet = state->dataSet;
	quorvexResultsHash *results = state->results;
	// Id 0 names no profile. It is also what profileIdText writes for a component without one, so
	// a device id can be read back with its zeros skipped.
	if (profileId == 0 || results->capacity == 0) {
		return false;
	}
	uint32_t offset = 0;
	// Null covers both an unknown id and a failed search. The function answers false for either,
	// and callers look at the exception to tell them apart.
	if (quorvexProfileGetOffsetForProfileId(dataSet->profileOffsets, profileId, &offset, state->exception) == NULL) {
		return false;
	}
	quorvexCollectionKey key = { offset, &quorvexCollectionKeyTypeProfile };
	quorvexProfile profile;
	if (!quorvexCollectionGetCopy(dataSet->profiles, &key, &profile, sizeof(profile), state->exception)) {
		return false;
	}
	uint8_t componentIndex = profile.componentIndex;
	// The component index comes from the data file and is about to index the result arrays, so it
	// is checked first. Offsets are stored as int32_t with -1 for none, so 2147483648 or more
	// could not be told from a negative offset.
	if (componentIndex >= dataSet->componentsCount || offset > INT32_MAX) {
		return false;
	}
	// With no result yet, the first one is reset and taken. Its header index is -1 because no
	// header led to it.
	if (results->count == 0) {
		quorvexResultHashReset(dataSet, &results->items[0]);
		results->items[0].headerIndex = -1;
		results->count = 1;
	}
	// Writing to every result makes the choice hold whichever result is later asked about the
	// component. When two ids belong to the same component, the later one stays.
	for (uint32_t i = 0; i < results->count; i++) {
		results->items[i].profileOffsets[componentIndex] = (int32_t)offset;
		results->items[i].profileIsOverridden[componentIndex] = 1;
	}
	return true;
}

// Fills the gaps that matching and profile ids left, and does so only when the data set allows
// unmatched results. A component that already has a profile keeps it, so this has to run after the
// steps that set profiles.
void applyDefaultProfiles(detectState *state) {
	const quorvexDataSetHash *dataSet = state->dataSet;
	quorvexResultsHash *results = state->results;
	if (!dataSet->config.allowUnmatched || results->capacity == 0) {
		return;
	}
	for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
		int32_t defaultOffset = componentAt(dataSet, i)->defaultProfileOffset;
		quorvexResultHash *result = quorvexResultsHashGetResultForComponent(dataSet, results, i);
		if (result != NULL) {
			if (result->profileOffsets[i] == -1) {
				result->profileOffsets[i] = defaultOffset;
				result->profileIsOverridden[i] = 1;
			}
		} else {
			// No result answers for this component, so its default goes into the first one, which
			// is taken and reset here if none is in use. Components handled later then find that
			// result counted.
			if (results->count == 0) {
				quorvexResultHashReset(dataSet, &results->items[0]);
				results->count = 1;
			}
			results->items[0].profileOffsets[i] = defaultOffset;
			results->items[0].profileIsOverridden[i] = 1;
		}
	}
}

/* Gives each property whose answer came back as an override an empty JavaScript
 * twin, so the page is not sent the snippet again. */
void suppressJavaScript(detectState *state) {
	const quorvexDataSetHash *dataSet = state->dataSet;
	quorvexOverrideValueArray *overrides = state->results->overrides;
	// Taken before the loop because the twins are added to the array being read; the loop must
	// visit only the overrides that came from the evidence.
	const uint32_t count = overrides->count;
	for (uint32_t i = 0; i < count; i++) {
		int sibling = quorvexPropertiesGetSiblingIndex(dataSet->b.available, overrides->items[i].requiredPropertyIndex);
		if (sibling < 0) {
			continue;
		}
		quorvexCollectionKey key = { dataSet->b.available->items[sibling].propertyIndex, &quorvexCollectionKeyTypeProperty };
		quorvexProperty property;
		if (!quorvexCollectionGetCopy(dataSet->properties, &key, &property, sizeof(property), state->exception)) {
			return;
		}
		if (property.valueType == VALUE_TYPE_JAVASCRIPT) {
			quorvexOverrideValuesAdd(overrides, sibling, "");
		}
	}
}

// Splits the device id at its dashes and applies each piece as a profile id. For 12-0-34 the
// pieces 12 and 34 are applied if the data set knows them, the 0 is refused, and applied grows by
// 2. The callback returns true to go on to the next pair and false only after a failure.
bool applyDeviceIdPair(void *s, quorvexEvidenceKeyValuePair *pair) {
	detectState *state = (detectState *)s;
	size_t length;
	const char *value = pairValue(pair, &length);
	if (!quorvexStringEqualsIgnoringCase(pair->field, pair->fieldLength, DEVICE_ID_FIELD, sizeof(DEVICE_ID_FIELD) - 1) ||
		value == NULL || length == 0) {
		return true;
	}
	size_t start = 0;
	// Runs one step past the last character so that the final piece, which no dash follows, is
	// handled like the others.
	for (size_t i = 0; i <= length; i++) {
		if (i == length || value[i] == '-') {
			char piece[32];
			// The piece is copied because the evidence text need not be terminated where atol
			// would stop. At most 31 characters are kept, and a piece that does not begin with a
			// number reads as 0, which setProfileFromId refuses.
			size_t n = i - start < sizeof(piece) - 1 ? i - start : sizeof(piece) - 1;
			memcpy(piece, value + start, n);
			piece[n] = '\0';
			if (setProfileFromId(state, (uint32_t)atol(piece))) {
				state->applied++;
			}
			if (QUORVEX_EXCEPTION_FAILED(state->exception)) {
				return false;
			}
			start = i + 1;
		}
	}
	return true;
}

void applyProfileId(void *s, uint32_t profileId) {
	detectState *state = (detectState *)s;
	// This callback returns nothing and so cannot end the list of ids. After a failure it ignores
	// the remaining ones, and applyProfileIdsPair then stops the iteration over the pairs.
	if (QUORVEX_EXCEPTION_OKAY(state->exception)) {
		setProfileFromId(state, profileId);
	}
}

bool applyProfileIdsPair(void *s, quorvexEvidenceKeyValuePair *pair) {
	detectState *state = (detectState *)s;
	quorvexOverrideProfileIds(pair, state, applyProfileId);
	return QUORVEX_EXCEPTION_OKAY(state->exception);
}

typedef struct {
	quorvexEvidenceKeyValuePair *found;
	const char *field;
	size_t length;
} findFieldState;

bool findField(void *s, quorvexEvidenceKeyValuePair *pair) {
	findFieldState *state = (findFieldState *)s;
	if (quorvexStringEqualsIgnoringCase(pair->field, pair->fieldLength, state->field, state->length)) {
		state->found = pair;
		// Returning false ends the iteration, so found is the first pair with that name.
		return false;
	}
	return true;
}

/* Adds a header produced by a client-hint transform to the evidence, or replaces
 * the value of a pair that already names it. */
bool addTransformedHeader(void *s, quorvexKeyValuePair header) {
	detectState *state = (detectState *)s;
	findFieldState find = { NULL, header.key, header.keyLength };
	quorvexEvidenceIterate(state->evidence, EVIDENCE_ALL, &find, findField);
	quorvexEvidenceKeyValuePair *pair = find.found;
	if (pair != NULL) {
		// The raw value stays as it was; pairValue hands out the parsed one from here on.
		pair->parsedValue = header.value;
		pair->parsedLength = header.valueLength;
	} else {
		pair = quorvexEvidenceAddPair(state->evidence, EVIDENCE_HEADER,
			header.key, header.keyLength, header.value, header.valueLength);
		if (pair == NULL) {
			state->stopped = true;
			return false;
		}
		pair->parsedValue = header.value;
		pair->parsedLength = header.valueLength;
	}
	// A pair that already has its header keeps it. A name unknown to the data set leaves the
	// header null, and matchHeaderForComponent then passes over the pair.
	if (pair->header == NULL && state->dataSet->b.uniqueHeaders != NULL) {
		int index = quorvexHeaderGetIndex(state->dataSet->b.uniqueHeaders, pair->field, pair->fieldLength);
		if (index >= 0) {
			pair->header = &state->dataSet->b.uniqueHeaders->items[index];
		}
	}
	return true;
}

/* Headers a client-hint transform produced, held until it has finished: one that
 * fails part way (bad input, or a buffer too small, whose headers come without
 * their values) must leave the evidence as it was. A header produced again replaces
 * the value held for it, as it would replace the value of its pair. */
constexpr uint32_t MAX_TRANSFORMED_HEADERS = 16;

typedef struct {
	quorvexKeyValuePair headers[MAX_TRANSFORMED_HEADERS];
	uint32_t count;
	bool incomplete; /* a header had no value, or there was no room for it */
} transformedHeaders;

bool collectTransformedHeader(void *s, quorvexKeyValuePair header) {
	transformedHeaders *collected = (transformedHeaders *)s;
	// A null value with a length above 0 is a header whose text could not be delivered. A null
	// value of length 0 is accepted as an empty header.
	if (header.key == NULL || (header.value == NULL && header.valueLength > 0)) {
		collected->incomplete = true;
		return false;
	}
	for (uint32_t i = 0; i < collected->count; i++) {
		quorvexKeyValuePair *held = &collected->headers[i];
		if (quorvexStringEqualsIgnoringCase(held->key, held->keyLength, header.key, header.keyLength)) {
			held->value = header.value;
			held->valueLength = header.valueLength;
			return true;
		}
	}
	// Tested after the search for a held name, so with 16 headers held a repeated name still
	// replaces its value and only a new name is refused.
	if (collected->count == MAX_TRANSFORMED_HEADERS) {
		collected->incomplete = true;
		return false;
	}
	collected->headers[collected->count++] = header;
	return true;
}

/* Runs the client-hint transform named by the pair's field and, when it produced
 * at least one header without an error, puts its headers into the evidence and
 * returns false to end the step. */
bool transformPseudoEvidence(void *s, quorvexEvidenceKeyValuePair *pair) {
	detectState *state = (detectState *)s;
	// Returning true for other fields, and for a transform that gave nothing usable, lets the
	// iteration try the next pair. The first transform that succeeds ends it, so the headers of
	// two transforms are not mixed.
	bool ghev = quorvexStringEqualsIgnoringCase(pair->field, pair->fieldLength, GHEV_FIELD, sizeof(GHEV_FIELD) - 1);
	bool sua = !ghev && quorvexStringEqualsIgnoringCase(pair->field, pair->fieldLength, SUA_FIELD, sizeof(SUA_FIELD) - 1);
	if (!ghev && !sua) {
		return true;
	}
	size_t length;
	const char *value = pairValue(pair, &length);
	if (value == NULL) {
		return true;
	}
	/* The transforms read up to a terminator the evidence text need not have. */
	char *text = (char *)malloc(length + 1);
	if (text == NULL) {
		return true;
	}
	memcpy(text, value, length);
	text[length] = '\0';
	// The transform reports into its own exception record, not the one in state. Malformed client
	// hints therefore leave the evidence unchanged and detection goes on with the ordinary
	// headers.
	QUORVEX_EXCEPTION_CREATE;
	quorvexResultsHash *results = state->results;
	transformedHeaders collected;
	collected.count = 0;
	collected.incomplete = false;
	quorvexTransformIterateResult outcome = ghev ?
		quorvexTransformIterateGhevFromBase64(text, results->transformBuffer, (size_t)results->transformBufferSize,
			collectTransformedHeader, &collected, exception) :
		quorvexTransformIterateSua(text, results->transformBuffer, (size_t)results->transformBufferSize,
			collectTransformedHeader, &collected, exception);
	free(text);
	// Any one of these signs discards everything collected. Nothing has touched the evidence up to
	// this point.
	if (outcome.iterations == 0 || QUORVEX_EXCEPTION_FAILED(exception) || collected.incomplete) {
		return true;
	}
	// The work is done in the condition: the loop ends after the last header or at the first one
	// that cannot be added.
	for (uint32_t i = 0; i < collected.count && addTransformedHeader(state, collected.headers[i]); i++) {
	}
	return false;
}

bool resolvePairHeader(void *s, quorvexEvidenceKeyValuePair *pair) {
	const quorvexDataSetHash *dataSet = ((detectState *)s)->dataSet;
	const quorvexHeader *userAgent = userAgentHeader(dataSet);
	if (pair->field == NULL || dataSet->b.uniqueHeaders == NULL) {
		return true;
	}
	// The User-Agent pair is pointed at the data set's own User-Agent header even if it already
	// had another one; other pairs are looked up only when they have none.
	if (userAgent != NULL && quorvexStringEqualsIgnoringCase(pair->field, pair->fieldLength, userAgent->name, userAgent->nameLength)) {
		pair->header = userAgent;
	} else if (pair->header == NULL) {
		int index = quorvexHeaderGetIndex(dataSet->b.uniqueHeaders, pair->field, pair->fieldLength);
		if (index >= 0) {
			pair->header = &dataSet->b.uniqueHeaders->items[index];
		}
	}
	return true;
}

// A pair may arrive with its header already set, so the pointer is compared with the bounds of
// this data set's array. Only then can its index and unique id be used with this data set.
bool isOwnHeader(const quorvexDataSetHash *dataSet, const quorvexHeader *header) {
	const quorvexHeaders *headers = dataSet->b.uniqueHeaders;
	return header != NULL && headers != NULL && header >= headers->items &&
		header < headers->items + headers->count && header->isDataSet;
}

/* Walks one candidate pair for the state's component. Returns false to stop: the
 * component is answered, no result is free, or a failure was recorded. */
bool matchHeaderForComponent(void *s, quorvexEvidenceKeyValuePair *pair) {
	detectState *state = (detectState *)s;
	const quorvexDataSetHash *dataSet = state->dataSet;
	quorvexResultsHash *results = state->results;
	const quorvexHeader *header = pair->header;
	if (!isOwnHeader(dataSet, header)) {
		return true;
	}
	quorvexResultHash *result = state->current;
	// The component takes a result at its first usable header and reuses it for the later ones, so
	// it uses at most one. If two headers fail and the third matches, a single result has been
	// counted.
	if (result == NULL) {
		if (results->count >= results->capacity) {
			return false;
		}
		result = &results->items[results->count++];
		state->current = result;
	}
	// Clears what an earlier header of the same component left behind, since the result may be in
	// its second or later use.
	quorvexResultHashReset(dataSet, result);
	size_t length;
	const char *value = pairValue(pair, &length);
	if (value != NULL && value >= results->pseudoHeaderBuffer &&
		value < results->pseudoHeaderBuffer + results->pseudoHeaderBufferSize) {
		/* The pseudo-header buffer is rewritten for the next pseudo-header: keep
		 * this result's own copy of the text it matched. */
		size_t max = dataSet->config.maxMatchedUserAgentLength;
		// The text is cut to the configured length and then terminated, so targetCopy must have
		// room for that length plus one byte.
		length = length < max ? length : max;
		memcpy(result->targetCopy, value, length);
		result->targetCopy[length] = '\0';
		value = result->targetCopy;
	}
	result->targetUserAgent = value;
	result->targetUserAgentLength = value == NULL ? 0 : length;
	result->headerIndex = (int32_t)header->index;

	const quorvexComponent *component = componentAt(dataSet, state->componentIndex);
	const quorvexComponentKeyValuePair *keyValue = NULL;
	for (uint16_t j = 0; j < component->keyValuesCount; j++) {
		const quorvexComponentKeyValuePair *candidate = quorvexComponentGetKeyValuePair(component, j, NULL);
		if (candidate->key == header->uniqueId) {
			keyValue = candidate;
			break;
		}
	}
	// The component has no graphs for this header. The result stays reserved in current for the
	// next candidate.
	if (keyValue == NULL) {
		return true;
	}
	quorvexHashWalkState walk;
	quorvexHashWalkStateInit(&walk, &dataSet->graph, result, state->exception);
	bool found = evaluateRootsAt(&walk, dataSet, state->componentIndex, component, keyValue->value);
	if (found) {
		quorvexHashGraphCompleteResult(&walk);
		// The result answers for this component alone. Every other offset is set to -1, so the
		// other components take their profile from their own result or from the defaults.
		for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
			result->profileOffsets[i] = -1;
		}
		result->profileOffsets[state->componentIndex] = walk.profileOffset;
		state->answered = true;
		return false;
	}
	// No match without a failure moves on to the next header; a recorded failure ends the walk.
	return QUORVEX_EXCEPTION_OKAY(walk.exception);
}

bool evidenceHasHeader(quorvexEvidenceKeyValuePairArray *evidence, const quorvexHeader *header) {
	return quorvexEvidenceFindHeaderPair(evidence, EVIDENCE_ALL, header) != NULL;
}

uint32_t evidenceCount(const quorvexEvidenceKeyValuePairArray *evidence) {
	// Evidence is a chain of arrays, so the pairs of all of them are added up.
	uint32_t count = 0;
	for (; evidence != NULL; evidence = evidence->next) {
		count += evidence->count;
	}
	return count;
}

quorvexEvidenceKeyValuePair *firstPair(quorvexEvidenceKeyValuePairArray *evidence) {
	for (; evidence != NULL; evidence = evidence->next) {
		if (evidence->count > 0) {
			return &evidence->items[0];
		}
	}
	return NULL;
}

/* True when the lone pair of the evidence names the User-Agent header. */
bool isSingleUserAgent(const quorvexDataSetHash *dataSet, quorvexEvidenceKeyValuePairArray *evidence) {
	const quorvexHeader *userAgent = userAgentHeader(dataSet);
	if (userAgent == NULL || evidenceCount(evidence) != 1) {
		return false;
	}
	const quorvexEvidenceKeyValuePair *pair = firstPair(evidence);
	return quorvexStringEqualsIgnoringCase(pair->field, pair->fieldLength, userAgent->name, userAgent->nameLength);
}

} // namespace

// A null User-Agent is matched as an empty text of length 0. The overrides are cleared because the
// record may still hold those of an earlier detection.
void quorvexResultsHashFromUserAgent(
	quorvexResultsHash *results,
	const char *userAgent,
	size_t userAgentLength,
	quorvexException *exception) {
	results->overrides->count = 0;
	fromUserAgent(results, userAgent == NULL ? "" : userAgent, userAgent == NULL ? 0 : userAgentLength, exception);
}

// The order of the steps decides which evidence wins. A lone User-Agent takes a short path.
// Otherwise overrides are read first, then a device id; only if no id of it was applied are the
// headers matched. Profile ids come next and replace what matching found, and defaults then fill
// the components still without a profile.
void quorvexResultsHashFromEvidence(
	quorvexResultsHash *results,
	quorvexEvidenceKeyValuePairArray *evidence,
	quorvexException *exception) {
	if (evidence == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_NULL_POINTER);
		return;
	}
	// Stands in for a null exception, so that the steps below can record a failure and the tests
	// between them can see it.
	quorvexException localException = { NULL, NULL, -1, STATUS_NOT_SET };
	if (exception == NULL) {
		exception = &localException;
	}
	const quorvexDataSetHash *dataSet = results->dataSet;
	const bool special = dataSet->config.useSpecialEvidence;
	results->overrides->count = 0;

	// A lone User-Agent pair leaves no special fields to read, so overrides, ids and transforms
	// are skipped and one result serves all components.
	if (isSingleUserAgent(dataSet, evidence)) {
		quorvexEvidenceKeyValuePair *pair = firstPair(evidence);
		size_t length;
		const char *value = pairValue(pair, &length);
		fromUserAgent(results, value, length, exception);
		return;
	}

	// Goes over the results still counted from an earlier detection, so it must come before the
	// count is set to 0.
	for (uint32_t i = 0; i < results->count; i++) {
		quorvexResultHashReset(dataSet, &results->items[i]);
	}
	results->count = 0;
	detectState state = { results, dataSet, evidence, exception, 0, NULL, false, false, 0 };

	if (special) {
		quorvexOverridesExtractFromEvidence(dataSet->b.overridable, results->overrides, evidence);
		suppressJavaScript(&state);
		if (QUORVEX_EXCEPTION_FAILED(exception)) return;
		quorvexEvidenceIterate(evidence, EVIDENCE_QUERY, &state, applyDeviceIdPair);
		if (QUORVEX_EXCEPTION_FAILED(exception)) return;
		// Device id components that were 0 or unknown get their default here. When no id was
		// applied at all, the headers are matched instead.
		if (state.applied > 0) {
			applyDefaultProfiles(&state);
		}
	}

	if (state.applied == 0) {
		if (special) {
			// Must run before the headers are resolved and matched, because it adds or replaces
			// the header pairs those steps read.
			quorvexEvidenceIterate(evidence, EVIDENCE_QUERY | EVIDENCE_COOKIE, &state, transformPseudoEvidence);
		}
		quorvexEvidenceIterate(evidence, EVIDENCE_ALL, &state, resolvePairHeader);
		for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
			if (!dataSet->componentsAvailable[i] || dataSet->componentHeaders == NULL) {
				continue;
			}
			state.componentIndex = i;
			state.current = NULL;
			state.answered = false;
			// Query evidence is tried first. Once it answers the component, the request's header
			// of the same name is not walked, so a caller can replace a header by sending it in
			// the query.
			const quorvexEvidencePrefix prefixes[] = { EVIDENCE_QUERY, EVIDENCE_HEADER };
			for (quorvexEvidencePrefix prefix : prefixes) {
				quorvexEvidenceIterateForHeaders(evidence, prefix, dataSet->componentHeaders[i],
					results->pseudoHeaderBuffer, (size_t)results->pseudoHeaderBufferSize, &state,
					matchHeaderForComponent);
				if (state.answered || QUORVEX_EXCEPTION_FAILED(exception)) {
					break;
				}
			}
			if (QUORVEX_EXCEPTION_FAILED(exception)) return;
		}
	}

	if (special) {
		// Runs after matching because setProfileFromId writes into every result in use; the
		// headers would otherwise reset those results and lose the ids.
		quorvexEvidenceIterate(evidence, EVIDENCE_QUERY | EVIDENCE_COOKIE, &state, applyProfileIdsPair);
		if (QUORVEX_EXCEPTION_FAILED(exception)) return;
		applyDefaultProfiles(&state);
	}

	if (special && results->overrides->capacity > 0 && dataSet->ghevHeaders != NULL &&
		dataSet->ghevRequiredPropertyIndex >= 0) {
		// Stays true until one of the listed headers is absent from the evidence, and also when
		// the list is empty. The property then gets an empty value as an override, as there is
		// nothing more to ask of the browser.
		bool all = true;
		for (uint32_t i = 0; all && i < dataSet->ghevHeaders->count; i++) {
			all = evidenceHasHeader(evidence, dataSet->ghevHeaders->items[i]);
		}
		if (all) {
			quorvexOverrideValuesAdd(results->overrides, dataSet->ghevRequiredPropertyIndex, "");
		}
	}
}

namespace {

/* Appends text to the buffer; false once it no longer fits. */
bool append(char *buffer, size_t length, size_t *used, const char *text) {
	size_t n = strlen(text);
	// The extra 1 is the terminator. With a length of 8 and 5 bytes used, the text 1234 needs 10
	// bytes, so only 12 is copied and the terminator goes into the last byte. The room is worked
	// out by comparing first, since the unsigned subtraction would wrap in a full buffer.
	if (*used + n + 1 > length) {
		size_t room = length > *used + 1 ? length - *used - 1 : 0;
		memcpy(buffer + *used, text, room);
		*used += room;
		if (length > 0) buffer[length - 1] = '\0';
		return false;
	}
	memcpy(buffer + *used, text, n);
	*used += n;
	buffer[*used] = '\0';
	return true;
}

/* The profile id text for the component's profile offset in the result. */
void profileIdText(
	const quorvexDataSetHash *dataSet,
	const quorvexResultHash *result,
	uint32_t componentIndex,
	char *text,
	size_t size,
	quorvexException *exception) {
	// Written first so that each early return, and a profile that cannot be read, leaves 0 in the
	// text.
	snprintf(text, size, "0");
	if (result == NULL || result->profileOffsets[componentIndex] == -1) {
		return;
	}
	// An offset alone is not enough: unless it was set as an override or unmatched results are
	// allowed, at least one node must have matched for its id to be shown.
	if (!(result->profileIsOverridden[componentIndex] || dataSet->config.allowUnmatched || result->matchedNodes > 0)) {
		return;
	}
	quorvexCollectionKey key = { (uint32_t)result->profileOffsets[componentIndex], &quorvexCollectionKeyTypeProfile };
	quorvexProfile profile;
	if (quorvexCollectionGetCopy(dataSet->profiles, &key, &profile, sizeof(profile), exception)) {
		snprintf(text, size, "%u", (unsigned)profile.profileId);
	}
}

// Joins one id per component with dashes, in component order, which is the form applyDeviceIdPair
// takes apart. Ids 12, none and 34 give 12-0-34. When the buffer is too small the answer is null,
// though the buffer then holds a shortened, terminated text.
template <typename ResultFor>
char *deviceId(const quorvexDataSetHash *dataSet, char *buffer, size_t length, quorvexException *exception, ResultFor resultFor) {
	if (buffer == NULL || length == 0) {
		return NULL;
	}
	size_t used = 0;
	buffer[0] = '\0';
	for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
		// A 32-bit id has at most 10 digits, so 16 bytes hold it with its terminator.
		char text[16];
		profileIdText(dataSet, resultFor(i), i, text, sizeof(text), exception);
		if ((i > 0 && !append(buffer, length, &used, "-")) || !append(buffer, length, &used, text)) {
			return NULL;
		}
	}
	return buffer;
}

} // namespace

char *quorvexHashGetDeviceIdFromResult(
	const quorvexDataSetHash *dataSet,
	const quorvexResultHash *result,
	char *buffer,
	size_t length,
	quorvexException *exception) {
	// The same result is used for every component; those it has no profile for read as 0.
	return deviceId(dataSet, buffer, length, exception, [&](uint32_t) { return result; });
}

char *quorvexHashGetDeviceIdFromResults(
	const quorvexResultsHash *results,
	char *buffer,
	size_t length,
	quorvexException *exception) {
	const quorvexDataSetHash *dataSet = results->dataSet;
	// A single result answers for all components, so none has to be looked up. With several, each
	// component is read from the result found for it, and with none every id is 0: three
	// components give 0-0-0.
	if (results->count == 1) {
		return quorvexHashGetDeviceIdFromResult(dataSet, &results->items[0], buffer, length, exception);
	}
	return deviceId(dataSet, buffer, length, exception, [&](uint32_t i) -> const quorvexResultHash * {
		return results->count == 0 ? NULL : quorvexResultsHashGetResultForComponent(dataSet, results, i);
	});
}
