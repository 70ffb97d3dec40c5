/* The evidence array: a chain of fixed-capacity arrays of prefixed key-value pairs.
 * Every lookup is a linear scan in storage order; the chain grows only when pairs are
 * added after the first array, sized from the evidence map, is full. */
#include "evidence.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "allocation.h"

// Stores a request's evidence pairs and finds them again by prefix mask, by header, or as joined
// pseudo-header values. Pairs go into the first array with a free slot, and reading walks the
// chain through next, looking only at the first count slots of each array. quorvexEvidenceIterate
// is the one scan: the header search runs on it with its own callback, and the pseudo-header
// builder runs that search once per segment. The scan also fills in parsedValue, so code that
// reads a pair's parsed text must get the pair through it.
static const quorvexEvidencePrefixMap prefixMap[] = {
	{ "server.", sizeof("server.") - 1, EVIDENCE_SERVER },
	{ "header.", sizeof("header.") - 1, EVIDENCE_HEADER },
	{ "query.", sizeof("query.") - 1, EVIDENCE_QUERY },
	{ "cookie.", sizeof("cookie.") - 1, EVIDENCE_COOKIE },
};

// Every bit of the prefix must be in the mask, not just one. With mask 5 (header and server),
// prefix 4 passes because 5 & 4 is 4, while prefix 8 gives 0 and is skipped.
static bool isInMask(quorvexEvidencePrefix prefix, uint32_t mask) {
	return (mask & (uint32_t)prefix) == (uint32_t)prefix;
}

static void setEmpty(quorvexEvidenceKeyValuePair *pair) {
	pair->prefix = EVIDENCE_EMPTY;
	pair->field = NULL;
	pair->fieldLength = 0;
	pair->value = NULL;
	pair->valueLength = 0;
	pair->parsedValue = NULL;
	pair->parsedLength = 0;
	pair->header = NULL;
}

/* Consumers may have pointed parsedValue at a replacement; only an unset one gets the
 * raw value. */
static void setParsedDefault(quorvexEvidenceKeyValuePair *pair) {
	if (pair->parsedValue == NULL) {
		pair->parsedValue = pair->value;
		pair->parsedLength = pair->valueLength;
	}
}

quorvexEvidenceKeyValuePairArray *quorvexEvidenceCreate(uint32_t capacity) {
	// The array and its slots share one allocation, so a single free releases both and items must
	// never be freed by itself.
	size_t size = sizeof(quorvexEvidenceKeyValuePairArray) +
		(size_t)capacity * sizeof(quorvexEvidenceKeyValuePair);
	quorvexEvidenceKeyValuePairArray *evidence =
		(quorvexEvidenceKeyValuePairArray *)quorvexMalloc(size);
	if (evidence == NULL) {
		return NULL;
	}
	evidence->count = 0;
	evidence->capacity = capacity;
	evidence->items = capacity == 0 ? NULL : (quorvexEvidenceKeyValuePair *)(evidence + 1);
	evidence->next = NULL;
	evidence->previous = NULL;
	for (uint32_t i = 0; i < capacity; i++) {
		setEmpty(&evidence->items[i]);
	}
	return evidence;
}

void quorvexEvidenceFree(quorvexEvidenceKeyValuePairArray *evidence) {
	if (evidence == NULL) {
		return;
	}
	quorvexEvidenceKeyValuePairArray *last = evidence;
	while (last->next != NULL) {
		last = last->next;
	}
	while (last != evidence) {
		// The back link has to be read before the array holding it is freed.
		quorvexEvidenceKeyValuePairArray *previous = last->previous;
		free(last);
		last = previous;
	}
	free(evidence);
}

quorvexEvidenceKeyValuePair *quorvexEvidenceAddPair(
	quorvexEvidenceKeyValuePairArray *evidence,
	quorvexEvidencePrefix prefix,
	const char *field,
	size_t fieldLength,
	const char *value,
	size_t valueLength) {
	if (evidence == NULL) {
		return NULL;
	}
	quorvexEvidenceKeyValuePairArray *array = evidence;
	while (array->count >= array->capacity && array->next != NULL) {
		array = array->next;
	}
	if (array->count >= array->capacity) {
		// A first array of capacity 0 has null items, so its overflow gets one slot; copying the 0
		// would leave nowhere to store the pair.
		quorvexEvidenceKeyValuePairArray *overflow =
			quorvexEvidenceCreate(array->capacity == 0 ? 1 : array->capacity);
		if (overflow == NULL) {
			return NULL;
		}
		// Linking waits until the allocation has succeeded, which keeps the chain intact on
		// failure.
		overflow->previous = array;
		array->next = overflow;
		array = overflow;
	}
	quorvexEvidenceKeyValuePair *pair = &array->items[array->count++];
	pair->prefix = prefix;
	pair->field = field;
	pair->fieldLength = fieldLength;
	pair->value = value;
	pair->valueLength = valueLength;
	// Null marks the pair as not yet examined, so the first scan that selects it supplies the raw
	// value.
	pair->parsedValue = NULL;
	pair->parsedLength = 0;
	pair->header = NULL;
	return pair;
}

const quorvexEvidencePrefixMap *quorvexEvidenceMapPrefix(const char *key) {
	if (key == NULL) {
		return NULL;
	}
	size_t length = strlen(key);
	for (size_t i = 0; i < sizeof(prefixMap) / sizeof(prefixMap[0]); i++) {
		const quorvexEvidencePrefixMap *row = &prefixMap[i];
		// The strict comparison rejects a bare prefix: "header." has length 7 and 7 < 7 is false,
		// so a matched key has at least one character left for the field.
		if (row->prefixLength < length &&
			strncmp(key, row->prefix, row->prefixLength) == 0) {
			return row;
		}
	}
	return NULL;
}

uint32_t quorvexEvidenceIterate(
	quorvexEvidenceKeyValuePairArray *evidence,
	uint32_t prefixMask,
	void *state,
	quorvexEvidenceIterateMethod callback) {
	uint32_t calls = 0;
	for (quorvexEvidenceKeyValuePairArray *array = evidence;
		array != NULL;
		array = array->next) {
		for (uint32_t i = 0; i < array->count; i++) {
			quorvexEvidenceKeyValuePair *pair = &array->items[i];
			if (isInMask(pair->prefix, prefixMask)) {
				setParsedDefault(pair);
				// Counted before the call so that a callback that stops the scan is included.
				calls++;
				if (callback(state, pair) == false) {
					return calls;
				}
			}
		}
	}
	return calls;
}

static bool isHeaderPair(
	const quorvexEvidenceKeyValuePair *pair,
	const quorvexHeader *header) {
	// A pair already tied to this header matches whatever its field text is. An untied pair cannot
	// match here by two nulls, because the search rejects a null header first.
	if (pair->header == header) {
		return true;
	}
	return header->name != NULL &&
		quorvexStringEqualsIgnoringCase(pair->field, pair->fieldLength, header->name, header->nameLength);
}

typedef struct find_header_state_t {
	const quorvexHeader *header;
	quorvexEvidenceKeyValuePair *found;
} findHeaderState;

// Returning false here means success: it ends the scan at the first match, and found stays null if
// no pair matches.
static bool stopAtHeaderPair(void *state, quorvexEvidenceKeyValuePair *pair) {
	findHeaderState *find = (findHeaderState *)state;
	if (isHeaderPair(pair, find->header)) {
		find->found = pair;
		return false;
	}
	return true;
}

quorvexEvidenceKeyValuePair *quorvexEvidenceFindHeaderPair(
	quorvexEvidenceKeyValuePairArray *evidence,
	uint32_t prefixMask,
	const quorvexHeader *header) {
	if (header == NULL) {
		return NULL;
	}
	findHeaderState find = { header, NULL };
	quorvexEvidenceIterate(evidence, prefixMask, &find, stopAtHeaderPair);
	return find.found;
}

/* Joins the values of the pseudo-header's segments with 0x1F into the buffer and
 * returns the length written, or -1 when a segment has no value or the joined text
 * and its NUL do not fit. Nothing is written past the buffer. */
static long buildPseudoHeaderValue(
	quorvexEvidenceKeyValuePairArray *evidence,
	uint32_t prefixMask,
	const quorvexHeader *header,
	char *buffer,
	size_t length) {
	size_t used = 0;
	for (uint32_t i = 0; i < header->segmentHeaders->count; i++) {
		quorvexEvidenceKeyValuePair *segment = quorvexEvidenceFindHeaderPair(
			evidence,
			prefixMask,
			header->segmentHeaders->items[i]);
		if (segment == NULL) {
			return -1;
		}
		// Each accepted segment leaves used below length, so length - used cannot wrap. With "abc"
		// and "de" in 8 bytes, 3 < 8 passes, then 1 + 2 < 5 passes, and the NUL lands at index 6.
		// In 6 bytes the second test is 3 >= 3 and the build fails.
		size_t needed = (i > 0 ? 1 : 0) + segment->parsedLength;
		/* One byte always stays for the terminating NUL. */
		if (needed >= length - used) {
			return -1;
		}
		if (i > 0) {
			buffer[used++] = QUORVEX_PSEUDO_HEADER_SEP;
		}
		// An empty segment may have a null text, which memcpy must not be given. It still counts
		// as present and keeps its separator.
		if (segment->parsedLength > 0) {
			memcpy(buffer + used, segment->parsedValue, segment->parsedLength);
			used += segment->parsedLength;
		}
	}
	buffer[used] = '\0';
	return (long)used;
}

bool quorvexEvidenceIterateForHeaders(
	quorvexEvidenceKeyValuePairArray *evidence,
	uint32_t prefixMask,
	const quorvexHeaderPtrs *headers,
	char *buffer,
	size_t length,
	void *state,
	quorvexEvidenceIterateMethod callback) {
	if (headers == NULL) {
		return false;
	}
	for (uint32_t i = 0; i < headers->count; i++) {
		const quorvexHeader *header = headers->items[i];
		if (header == NULL) {
			continue;
		}
		quorvexEvidenceKeyValuePair *pair =
			quorvexEvidenceFindHeaderPair(evidence, prefixMask, header);
		if (pair != NULL && callback(state, pair) == false) {
			return true;
		}
		if (buffer == NULL || length == 0 ||
			header->segmentHeaders == NULL ||
			header->segmentHeaders->count < 2) {
			continue;
		}
		long built = buildPseudoHeaderValue(
			evidence, prefixMask, header, buffer, length);
		// A failed build skips only this pseudo-header; the remaining headers are still processed.
		if (built < 0) {
			continue;
		}
		// This pair lives on the stack and its buffer is overwritten by the next build, so a
		// callback must copy what it wants to keep. It bypasses the scan, hence parsedValue is set
		// here directly.
		quorvexEvidenceKeyValuePair pseudo;
		pseudo.prefix = (quorvexEvidencePrefix)0;
		pseudo.field = NULL;
		pseudo.fieldLength = 0;
		pseudo.value = buffer;
		pseudo.valueLength = (size_t)built;
		pseudo.parsedValue = buffer;
		pseudo.parsedLength = (size_t)built;
		pseudo.header = header;
		if (callback(state, &pseudo) == false) {
			return true;
		}
	}
	return false;
}

bool quorvexStringEqualsIgnoringCase(const char *a, size_t aLength, const char *b, size_t bLength) {
	// Equal lengths are established first because the comparison reads aLength characters from
	// both texts.
	return a != NULL && aLength == bLength && quorvexStringCompareLength(a, b, aLength) == 0;
}

int quorvexStringCompareLength(const char *a, const char *b, size_t n) {
	for (size_t i = 0; i < n; i++) {
		// The casts matter because tolower is undefined for negative char values other than EOF.
		int difference = tolower((unsigned char)a[i]) - tolower((unsigned char)b[i]);
		if (difference != 0) {
			return difference;
		}
	}
	return 0;
}
