// Fuzz target for well-known binary to text. The first byte picks standard or
// reduced form and the buffer size; the rest is the geometry, copied into an
// allocation of exactly its size so that AddressSanitizer sees any read past it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "wkbtot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size == 0) return 0;
	bool reduced = (data[0] & 1) != 0;
	size_t length = (size_t)(data[0] >> 1) * 4;
	size_t wkbLength = size - 1;
	uint8_t *wkb = (uint8_t *)malloc(wkbLength == 0 ? 1 : wkbLength);
	memcpy(wkb, data + 1, wkbLength);
	char *buffer = length == 0 ? NULL : (char *)malloc(length);

	quorvexStringBuilder builder = { buffer, length, NULL, 0, 0, false };
	quorvexStringBuilderInit(&builder);
	QUORVEX_EXCEPTION_CREATE;
	quorvexWkbToText(&builder, wkb, wkbLength, reduced, 15, exception);
	quorvexStringBuilderComplete(&builder);
	if (builder.current < builder.ptr || (size_t)(builder.current - builder.ptr) > length) {
		abort();
	}

	free(buffer);
	free(wkb);
	return 0;
}
