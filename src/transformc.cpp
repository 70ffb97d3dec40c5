/* The client-hints transform: a hand-written single-pass scanner, not a JSON
 * parser. It looks only for the keys it knows, copies string values through as
 * structured-field strings, rewrites booleans and brand lists, and skips anything
 * else. The scanner reads nothing beyond the input's terminating NUL and writes
 * only through the string builder, so hostile input can end the scan early
 * (STATUS_INVALID_INPUT) or fill the buffer, but never reach outside either. */
#include "transformc.h"
#include "common-cxx/stringBuilder.h"

#include <stdlib.h>
#include <string.h>

namespace {

enum Mode { MODE_GHEV, MODE_SUA };

enum Slot {
	SLOT_ARCHITECTURE = 0,
	SLOT_BRANDS = 1,
	SLOT_BITNESS = 2,
	SLOT_FULL_VERSION_LIST = 3,
	SLOT_MOBILE = 4,
	SLOT_MODEL = 5,
	SLOT_PLATFORM = 6,
	SLOT_PLATFORM_VERSION = 7,
	SLOT_COUNT = 8,
	SLOT_NONE = -1
};

struct Name {
	const char *text;
	size_t length;
};

#define NAME(t) { t, sizeof(t) - 1 }

const Name headerNames[SLOT_COUNT] = {
	NAME("sec-ch-ua-arch"),
	NAME("sec-ch-ua"),
	NAME("sec-ch-ua-bitness"),
	NAME("sec-ch-ua-full-version-list"),
	NAME("sec-ch-ua-mobile"),
	NAME("sec-ch-ua-model"),
	NAME("sec-ch-ua-platform"),
	NAME("sec-ch-ua-platform-version"),
};

struct Key {
	Name name;
	Slot slot;
};

/* platformVersion is recognised through platform, which looks one word further. */
const Key ghevKeys[] = {
	{ NAME("architecture"), SLOT_ARCHITECTURE },
	{ NAME("brands"), SLOT_BRANDS },
	{ NAME("bitness"), SLOT_BITNESS },
	{ NAME("fullVersionList"), SLOT_FULL_VERSION_LIST },
	{ NAME("mobile"), SLOT_MOBILE },
	{ NAME("model"), SLOT_MODEL },
	{ NAME("platform"), SLOT_PLATFORM },
};

const Key suaKeys[] = {
	{ NAME("architecture"), SLOT_ARCHITECTURE },
	{ NAME("bitness"), SLOT_BITNESS },
	{ NAME("browsers"), SLOT_FULL_VERSION_LIST },
	{ NAME("mobile"), SLOT_MOBILE },
	{ NAME("model"), SLOT_MODEL },
	{ NAME("platform"), SLOT_PLATFORM },
};

struct Scanner {
	const char *current;
	Mode mode;
	quorvexStatusCode status;
	quorvexStringBuilder *builder;
	quorvexKeyValuePair slots[SLOT_COUNT];
};

/* Where a value starts in the output, to record what a reader wrote. */
struct Mark {
	char *start;
	size_t added;
};

bool isInvalid(const Scanner *s) {
	return s->status == STATUS_INVALID_INPUT;
}

void invalid(Scanner *s) {
	s->status = STATUS_INVALID_INPUT;
}

/* A full buffer is not fatal: the scan goes on to count what it needs. */
void checkFull(Scanner *s) {
	if (s->builder->full && s->status != STATUS_INVALID_INPUT) {
		s->status = STATUS_INSUFFICIENT_MEMORY;
	}
}

void write(Scanner *s, char c) {
	quorvexStringBuilderAddChar(s->builder, c);
	checkFull(s);
}

void writes(Scanner *s, const char *text, size_t length) {
	quorvexStringBuilderAddChars(s->builder, text, length);
	checkFull(s);
}

Mark mark(const Scanner *s) {
	return { s->builder->current, s->builder->added };
}

void record(Scanner *s, Slot slot, Mark from) {
	s->slots[slot].value =
		s->status == STATUS_INSUFFICIENT_MEMORY ? NULL : from.start;
	s->slots[slot].valueLength = s->builder->added - from.added;
}

bool isWhiteSpace(char c) {
	return (c >= 9 && c <= 13) || c == ' ';
}

void skipWhiteSpace(Scanner *s) {
	while (isWhiteSpace(*s->current)) {
		s->current++;
	}
}

/* Moves to the next c or the end of the text, stepping over a backslash and the
 * character after it when that is c or a backslash. */
void scanTo(Scanner *s, char c) {
	const char *p = s->current;
	while (*p != '\0' && *p != c) {
		p += (p[0] == '\\' && (p[1] == c || p[1] == '\\')) ? 2 : 1;
	}
	s->current = p;
}

/* Scans to c and steps past it; the end of the text first is invalid input. */
bool stepPast(Scanner *s, char c) {
	scanTo(s, c);
	if (*s->current == '\0') {
		invalid(s);
		return false;
	}
	s->current++;
	return true;
}

bool startsWith(const char *text, const char *prefix, size_t length) {
	return strncmp(text, prefix, length) == 0;
}

/* At the first character of a key that must be the given name: steps past the
 * name and its closing quote. */
bool expectKey(Scanner *s, const char *name, size_t length) {
	if (startsWith(s->current, name, length) && s->current[length] == '"') {
		s->current += length + 1;
		return true;
	}
	invalid(s);
	return false;
}

#define EXPECT_KEY(s, name) expectKey(s, name, sizeof(name) - 1)

/* A JSON string copied with its quotes, or null. Returns whether a value was
 * written; on failure the status is invalid input. */
bool readString(Scanner *s) {
	skipWhiteSpace(s);
	if (startsWith(s->current, "null", 4)) {
		s->current += 4;
		return false;
	}
	if (*s->current != '"') {
		invalid(s);
		return false;
	}
	write(s, '"');
	s->current++;
	for (;;) {
		const char *p = s->current;
		if (*p == '\0') {
			invalid(s);
			return false;
		}
		if (p[0] == '\\' && (p[1] == '"' || p[1] == '\\')) {
			writes(s, p, 2);
			s->current += 2;
		}
		else if (*p == '"') {
			write(s, '"');
			s->current++;
			return true;
		}
		else {
			write(s, *p);
			s->current++;
		}
	}
}

bool readStringSlot(Scanner *s, Slot slot) {
	Mark from = mark(s);
	if (readString(s)) {
		record(s, slot, from);
		return true;
	}
	return false;
}

bool readGhevMobile(Scanner *s) {
	Mark from = mark(s);
	if (startsWith(s->current, "true", 4)) {
		writes(s, "?1", 2);
		s->current += 4;
	}
	else if (startsWith(s->current, "false", 5)) {
		writes(s, "?0", 2);
		s->current += 5;
	}
	else {
		invalid(s);
		return false;
	}
	record(s, SLOT_MOBILE, from);
	return true;
}

bool readSuaMobile(Scanner *s) {
	char c = *s->current;
	if (c != '0' && c != '1') {
		invalid(s);
		return false;
	}
	Mark from = mark(s);
	write(s, '?');
	write(s, c);
	s->current++;
	record(s, SLOT_MOBILE, from);
	return true;
}

/* After the opening bracket of a version array, the opening quote already
 * written: joins the array's strings with full stops and closes the quote. */
bool readVersionArray(Scanner *s) {
	bool inString = false;
	for (;;) {
		const char *p = s->current;
		if (*p == '\0') {
			invalid(s);
			return false;
		}
		if (inString) {
			if (*p == '"') {
				inString = false;
			}
			else if (p[0] == '\\' && (p[1] == '"' || p[1] == '\\')) {
				writes(s, p, 2);
				s->current++;
			}
			else {
				write(s, *p);
			}
		}
		else if (*p == '"') {
			inString = true;
		}
		else if (*p == ',') {
			write(s, '.');
		}
		else if (*p == ']') {
			s->current++;
			write(s, '"');
			return true;
		}
		s->current++;
	}
}

/* [{"brand":"A","version":"1"},...] as "A";v="1", ... */
bool readGhevBrandList(Scanner *s, Slot slot) {
	Mark from = mark(s);
	if (!stepPast(s, '[')) return false;
	for (;;) {
		skipWhiteSpace(s);
		if (*s->current == ']') {
			s->current++;
			s->slots[slot].value =
				s->status == STATUS_INSUFFICIENT_MEMORY ? NULL : from.start;
			s->slots[slot].valueLength = 0;
			return true;
		}
		if (!stepPast(s, '{') || !stepPast(s, '"') ||
			!EXPECT_KEY(s, "brand") || !stepPast(s, ':')) {
			return false;
		}
		bool hasBrand = readString(s);
		if (isInvalid(s)) return false;
		if (hasBrand) {
			writes(s, ";v=", 3);
			scanTo(s, ',');
			if (!stepPast(s, '"') || !EXPECT_KEY(s, "version") || !stepPast(s, ':')) {
				return false;
			}
			if (!readString(s)) {
				if (isInvalid(s)) return false;
				writes(s, "null", 4);
			}
		}
		if (!stepPast(s, '}')) return false;
		skipWhiteSpace(s);
		if (*s->current == ',') {
			if (hasBrand) {
				writes(s, ", ", 2);
			}
			s->current++;
		}
		else if (*s->current == ']') {
			s->current++;
			if (s->builder->added == from.added) {
				return false;
			}
			record(s, slot, from);
			return true;
		}
		else {
			invalid(s);
			return false;
		}
	}
}

/* [{"brand":"A","version":["1","2"]},...] as "A";v="1.2", ... */
bool readSuaBrandList(Scanner *s, Slot slot) {
	Mark from = mark(s);
	if (!stepPast(s, '[')) return false;
	for (;;) {
		if (!stepPast(s, '{') || !stepPast(s, '"') ||
			!EXPECT_KEY(s, "brand") || !stepPast(s, ':')) {
			return false;
		}
		bool hasBrand = readString(s);
		if (isInvalid(s)) return false;
		if (hasBrand) {
			writes(s, ";v=", 3);
			scanTo(s, ',');
			if (!stepPast(s, '"') || !EXPECT_KEY(s, "version") ||
				!stepPast(s, ':') || !stepPast(s, '[')) {
				return false;
			}
			write(s, '"');
			if (!readVersionArray(s)) return false;
		}
		if (!stepPast(s, '}')) return false;
		skipWhiteSpace(s);
		if (*s->current == ',') {
			if (s->builder->added != from.added) {
				writes(s, ", ", 2);
			}
			s->current++;
		}
		else if (*s->current == ']') {
			s->current++;
			if (s->builder->added == from.added) {
				return false;
			}
			record(s, slot, from);
			return true;
		}
		else {
			invalid(s);
			return false;
		}
	}
}

/* {"brand":"Windows","version":["10","0"]}: the platform, and the platform
 * version when the object has one. A null brand produces neither. */
bool readSuaPlatform(Scanner *s) {
	s->slots[SLOT_PLATFORM_VERSION].value = NULL;
	s->slots[SLOT_PLATFORM_VERSION].valueLength = 0;
	if (!stepPast(s, '{') || !stepPast(s, '"') ||
		!EXPECT_KEY(s, "brand") || !stepPast(s, ':')) {
		return false;
	}
	if (!readStringSlot(s, SLOT_PLATFORM)) return false;
	skipWhiteSpace(s);
	if (*s->current == '}') {
		s->current++;
		return true;
	}
	if (*s->current != ',') {
		invalid(s);
		return false;
	}
	s->current++;
	if (!stepPast(s, '"') || !EXPECT_KEY(s, "version") ||
		!stepPast(s, ':') || !stepPast(s, '[')) {
		return false;
	}
	if (*s->current == '\0') {
		invalid(s);
		return false;
	}
	Mark from = mark(s);
	write(s, '"');
	if (!readVersionArray(s)) return false;
	record(s, SLOT_PLATFORM_VERSION, from);
	return true;
}

/* At the first character of a key: returns its slot, or SLOT_NONE for a key to
 * skip, leaving the scanner at the key's closing quote. */
Slot recogniseKey(Scanner *s) {
	const Key *keys = s->mode == MODE_GHEV ? ghevKeys : suaKeys;
	size_t count = s->mode == MODE_GHEV ?
		sizeof(ghevKeys) / sizeof(ghevKeys[0]) :
		sizeof(suaKeys) / sizeof(suaKeys[0]);
	for (size_t i = 0; i < count; i++) {
		const Key *key = &keys[i];
		if (!startsWith(s->current, key->name.text, key->name.length)) {
			continue;
		}
		s->current += key->name.length;
		if (key->slot == SLOT_PLATFORM) {
			if (*s->current == '"') {
				return SLOT_PLATFORM;
			}
			if (s->mode == MODE_GHEV && startsWith(s->current, "Version", 7)) {
				s->current += 7;
				if (*s->current != '"') {
					invalid(s);
					return SLOT_NONE;
				}
				return SLOT_PLATFORM_VERSION;
			}
			break;
		}
		if (*s->current != '"') {
			invalid(s);
			return SLOT_NONE;
		}
		return key->slot;
	}
	scanTo(s, '"');
	if (*s->current == '\0') {
		invalid(s);
	}
	return SLOT_NONE;
}

/* From the closing quote of an unknown key, past its value. */
void skipValue(Scanner *s) {
	scanTo(s, ':');
	if (*s->current == '\0') return;
	s->current++;
	skipWhiteSpace(s);
	char c = *s->current;
	if (c == '"') {
		s->current++;
		scanTo(s, '"');
		if (*s->current != '\0') s->current++;
	}
	else if (c == '[' || c == '{') {
		uint32_t depth = 0;
		while (*s->current != '\0') {
			c = *s->current;
			if (c == '"') {
				s->current++;
				scanTo(s, '"');
				if (*s->current == '\0') break;
			}
			else if (c == '[' || c == '{') {
				depth++;
			}
			else if (c == ']' || c == '}') {
				if (--depth == 0) {
					s->current++;
					break;
				}
			}
			s->current++;
		}
	}
	else {
		while (*s->current != '\0' && *s->current != ',' &&
			*s->current != ']' && *s->current != '}') {
			s->current++;
		}
	}
}

/* Runs the reader of a known key; returns whether it produced the slot's value. */
bool readValue(Scanner *s, Slot slot) {
	switch (slot) {
	case SLOT_BRANDS:
		return readGhevBrandList(s, slot);
	case SLOT_FULL_VERSION_LIST:
		return s->mode == MODE_GHEV ?
			readGhevBrandList(s, slot) : readSuaBrandList(s, slot);
	case SLOT_MOBILE:
		return s->mode == MODE_GHEV ? readGhevMobile(s) : readSuaMobile(s);
	case SLOT_PLATFORM:
		return s->mode == MODE_GHEV ?
			readStringSlot(s, slot) : readSuaPlatform(s);
	default:
		return readStringSlot(s, slot);
	}
}

bool deliver(
	Scanner *s,
	Slot slot,
	uint32_t *iterations,
	quorvexTransformCallback callback,
	void *state) {
	(*iterations)++;
	return callback == NULL || callback(state, s->slots[slot]);
}

void writeHeaderNames(Scanner *s) {
	for (int i = 0; i < SLOT_COUNT; i++) {
		char *start = s->builder->current;
		writes(s, headerNames[i].text, headerNames[i].length);
		// A name that did not fit is handed out from the constant table instead,
		// so a key never points at bytes that were not written.
		s->slots[i].key = s->builder->full ? headerNames[i].text : start;
		s->slots[i].keyLength = headerNames[i].length;
		s->slots[i].value = NULL;
		s->slots[i].valueLength = 0;
	}
}

/* The main scan, common to both modes. Returns the headers produced; the
 * scanner's status tells whether it ended early or ran out of buffer. */
uint32_t scan(
	Scanner *s,
	const char *text,
	quorvexTransformCallback callback,
	void *state) {
	uint32_t iterations = 0;
	if (text == NULL) {
		invalid(s);
		return 0;
	}
	s->current = text;
	writeHeaderNames(s);
	skipWhiteSpace(s);
	if (*s->current != '{') {
		invalid(s);
		return 0;
	}
	s->current++;
	scanTo(s, '"');
	while (*s->current != '\0') {
		s->current++;
		Slot slot = recogniseKey(s);
		if (isInvalid(s)) break;
		if (slot == SLOT_NONE) {
			skipValue(s);
		}
		else {
			if (!stepPast(s, ':')) break;
			skipWhiteSpace(s);
			if (*s->current == '\0') {
				invalid(s);
				break;
			}
			bool produced = readValue(s, slot);
			if (isInvalid(s)) break;
			if (produced && !deliver(s, slot, &iterations, callback, state)) break;
			if (s->mode == MODE_SUA && slot == SLOT_PLATFORM &&
				s->slots[SLOT_PLATFORM_VERSION].valueLength > 0 &&
				!deliver(s, SLOT_PLATFORM_VERSION, &iterations, callback, state)) {
				break;
			}
		}
		scanTo(s, '"');
	}
	return iterations;
}

void initScanner(Scanner *s, Mode mode, quorvexStringBuilder *builder) {
	s->current = NULL;
	s->mode = mode;
	s->status = STATUS_NOT_SET;
	s->builder = builder;
	memset(s->slots, 0, sizeof(s->slots));
}

void initBuilder(quorvexStringBuilder *builder, char *buffer, size_t length) {
	builder->ptr = buffer;
	builder->length = buffer == NULL ? 0 : length;
	quorvexStringBuilderInit(builder);
}

quorvexTransformIterateResult complete(
	quorvexStringBuilder *builder,
	uint32_t iterations) {
	quorvexTransformIterateResult result;
	size_t before = builder->added;
	quorvexStringBuilderComplete(builder);
	result.iterations = iterations;
	// Over a zero-length buffer not even the NUL was counted; count it anyway so
	// that a retry with `written` bytes always suffices.
	result.written = builder->added == before ? before + 1 : builder->added;
	result.bufferTooSmall = result.written > builder->length;
	return result;
}

/* Standard base64 alphabet; the padding character counts as six zero bits. */
int base64Value(char c) {
	if (c >= 'A' && c <= 'Z') return c - 'A';
	if (c >= 'a' && c <= 'z') return c - 'a' + 26;
	if (c >= '0' && c <= '9') return c - '0' + 52;
	if (c == '+') return 62;
	if (c == '/') return 63;
	if (c == '=') return 0;
	return -1;
}

/* Decodes the text, three bytes per four characters, followed by a NUL, into
 * the builder. */
quorvexStatusCode decodeBase64(const char *text, quorvexStringBuilder *builder) {
	if (text == NULL) return STATUS_INVALID_INPUT;
	size_t length = strlen(text);
	if (length % 4 != 0) return STATUS_INVALID_INPUT;
	for (size_t i = 0; i < length; i += 4) {
		uint32_t bits = 0;
		for (size_t j = 0; j < 4; j++) {
			int value = base64Value(text[i + j]);
			if (value < 0) return STATUS_INVALID_INPUT;
			bits = (bits << 6) | (uint32_t)value;
		}
		quorvexStringBuilderAddChar(builder, (char)(bits >> 16));
		quorvexStringBuilderAddChar(builder, (char)((bits >> 8) & 0xff));
		quorvexStringBuilderAddChar(builder, (char)(bits & 0xff));
	}
	quorvexStringBuilderAddChar(builder, '\0');
	return builder->full ? STATUS_INSUFFICIENT_MEMORY : STATUS_NOT_SET;
}

uint32_t TransformIterateGhevFromJsonPrivate(
	const char *json,
	quorvexStringBuilder *builder,
	quorvexTransformCallback callback,
	void *state,
	quorvexException *exception) {
	Scanner s;
	initScanner(&s, MODE_GHEV, builder);
	uint32_t iterations = scan(&s, json, callback, state);
	if (s.status != STATUS_NOT_SET) {
		QUORVEX_EXCEPTION_SET(exception, s.status);
	}
	return iterations;
}

struct ArrayState {
	quorvexKeyValuePairArray *array;
	uint32_t added;
};

/* Stores the pair while there is room; asks to stop once the array is full. */
bool addToArray(void *state, quorvexKeyValuePair pair) {
	ArrayState *target = (ArrayState *)state;
	quorvexKeyValuePairArray *array = target->array;
	if (array == NULL) return false;
	if (array->count < array->capacity) {
		array->items[array->count++] = pair;
		target->added++;
	}
	return array->count < array->capacity;
}

} // namespace

quorvexKeyValuePairArray *quorvexKeyValuePairArrayCreate(uint32_t capacity) {
	quorvexKeyValuePairArray *array = (quorvexKeyValuePairArray *)malloc(
		sizeof(quorvexKeyValuePairArray) + sizeof(quorvexKeyValuePair) * capacity);
	if (array != NULL) {
		array->count = 0;
		array->capacity = capacity;
		array->items = (quorvexKeyValuePair *)(array + 1);
	}
	return array;
}

void quorvexKeyValuePairArrayFree(quorvexKeyValuePairArray *array) {
	free(array);
}

quorvexTransformIterateResult quorvexTransformIterateGhevFromJson(
	const char *json,
	char *buffer,
	size_t length,
	quorvexTransformCallback callback,
	void *state,
	quorvexException *exception) {
	quorvexStringBuilder builder;
	initBuilder(&builder, buffer, length);
	uint32_t iterations = TransformIterateGhevFromJsonPrivate(
		json, &builder, callback, state, exception);
	return complete(&builder, iterations);
}

quorvexTransformIterateResult quorvexTransformIterateGhevFromBase64(
	const char *base64,
	char *buffer,
	size_t length,
	quorvexTransformCallback callback,
	void *state,
	quorvexException *exception) {
	quorvexStringBuilder builder;
	initBuilder(&builder, buffer, length);
	quorvexStatusCode status = decodeBase64(base64, &builder);
	if (status != STATUS_NOT_SET) {
		QUORVEX_EXCEPTION_SET(exception, status);
		quorvexTransformIterateResult result;
		result.iterations = 0;
		result.written = builder.added;
		if (status == STATUS_INSUFFICIENT_MEMORY) {
			// The scan always writes the header names and a NUL after the decoded
			// text, so a retry needs at least that much more; asking only for the
			// decoded size would fail again at the same size.
			for (int i = 0; i < SLOT_COUNT; i++) {
				result.written += headerNames[i].length;
			}
			result.written += 1;
		}
		result.bufferTooSmall = result.written > builder.length;
		return result;
	}
	uint32_t iterations = TransformIterateGhevFromJsonPrivate(
		builder.ptr, &builder, callback, state, exception);
	return complete(&builder, iterations);
}

quorvexTransformIterateResult quorvexTransformIterateSua(
	const char *json,
	char *buffer,
	size_t length,
	quorvexTransformCallback callback,
	void *state,
	quorvexException *exception) {
	quorvexStringBuilder builder;
	Scanner s;
	initBuilder(&builder, buffer, length);
	initScanner(&s, MODE_SUA, &builder);
	uint32_t iterations = scan(&s, json, callback, state);
	if (s.status != STATUS_NOT_SET) {
		QUORVEX_EXCEPTION_SET(exception, s.status);
	}
	return complete(&builder, iterations);
}

/* Runs one of the iterating transforms into the array. A header that found the
 * array full is recorded as STATUS_INSUFFICIENT_CAPACITY in the name of the array
 * function that called. */
static quorvexTransformIterateResult iterateIntoArray(
	quorvexTransformIterateResult (*iterate)(const char *, char *, size_t, quorvexTransformCallback,
		void *, quorvexException *),
	const char *input,
	char *buffer,
	size_t length,
	quorvexKeyValuePairArray *headers,
	quorvexException *exception,
	const char *function) {
	ArrayState state = { headers, 0 };
	quorvexTransformIterateResult result = iterate(input, buffer, length, addToArray, &state, exception);
	if (result.iterations != state.added) {
		QUORVEX_EXCEPTION_SET_FN(exception, STATUS_INSUFFICIENT_CAPACITY, function);
	}
	return result;
}

quorvexTransformIterateResult quorvexTransformGhevFromJson(
	const char *json,
	char *buffer,
	size_t length,
	quorvexKeyValuePairArray *headers,
	quorvexException *exception) {
	return iterateIntoArray(quorvexTransformIterateGhevFromJson, json, buffer, length, headers,
		exception, __func__);
}

quorvexTransformIterateResult quorvexTransformGhevFromBase64(
	const char *base64,
	char *buffer,
	size_t length,
	quorvexKeyValuePairArray *headers,
	quorvexException *exception) {
	return iterateIntoArray(quorvexTransformIterateGhevFromBase64, base64, buffer, length, headers,
		exception, __func__);
}

quorvexTransformIterateResult quorvexTransformSua(
	const char *json,
	char *buffer,
	size_t length,
	quorvexKeyValuePairArray *headers,
	quorvexException *exception) {
	return iterateIntoArray(quorvexTransformIterateSua, json, buffer, length, headers,
		exception, __func__);
}
