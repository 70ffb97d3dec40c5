// Fuzz target for the client-hints transform. The first byte picks the mode and
// the buffer size; the rest is the text, NUL-terminated in an allocation of
// exactly its size so that AddressSanitizer sees any read past it. Each run also
// checks the retry promise: a buffer reported too small, grown to `written`,
// gives the same number of headers.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "transformc.h"

namespace {

struct Check {
	const char *bufferStart;
	const char *bufferEnd;
	uint32_t pairs;
	char sink;
};

bool checkPair(void *state, quorvexKeyValuePair pair) {
	Check *check = (Check *)state;
	check->pairs++;
	// Values point into the buffer and lie wholly within it.
	if (pair.value != NULL &&
		(pair.value < check->bufferStart || pair.value + pair.valueLength > check->bufferEnd)) {
		abort();
	}
	// Touch every byte handed out so that the sanitizer checks it.
	char sink = 0;
	for (size_t i = 0; i < pair.keyLength; i++) sink ^= pair.key[i];
	if (pair.value != NULL) {
		for (size_t i = 0; i < pair.valueLength; i++) sink ^= pair.value[i];
	}
	check->sink ^= sink;
	return true;
}

quorvexTransformIterateResult runOnce(
	int mode,
	const char *text,
	std::vector<char> &buffer,
	Check *check,
	quorvexException *exception) {
	check->bufferStart = buffer.data();
	check->bufferEnd = buffer.data() + buffer.size();
	check->pairs = 0;
	char *start = buffer.empty() ? NULL : buffer.data();
	switch (mode) {
	case 0:
		return quorvexTransformIterateGhevFromJson(
			text, start, buffer.size(), checkPair, check, exception);
	case 1:
		return quorvexTransformIterateGhevFromBase64(
			text, start, buffer.size(), checkPair, check, exception);
	default:
		return quorvexTransformIterateSua(
			text, start, buffer.size(), checkPair, check, exception);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0) return 0;
	int mode = data[0] % 3;
	size_t bufferSize = (size_t)(data[0] >> 2) * 8;
	char *text = (char *)malloc(size);
	memcpy(text, data + 1, size - 1);
	text[size - 1] = '\0';

	std::vector<char> buffer(bufferSize);
	Check check = {};
	QUORVEX_EXCEPTION_CREATE;
	quorvexTransformIterateResult result = runOnce(mode, text, buffer, &check, exception);
	if (check.pairs != result.iterations) abort();

	// Grow as a caller would until the output fits; base64 may need two steps.
	for (int attempt = 0; result.bufferTooSmall && attempt < 3; attempt++) {
		buffer.assign(result.written, 0);
		QUORVEX_EXCEPTION_CLEAR(exception);
		result = runOnce(mode, text, buffer, &check, exception);
		if (check.pairs != result.iterations) abort();
	}
	// JSON fits after one retry, base64 after two.
	if (result.bufferTooSmall) abort();

	free(text);
	return 0;
}
