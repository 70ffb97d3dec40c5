/* Rendering stored values into text streams: one attempt in a small local buffer,
 * and a second in a buffer of exactly the size the first reported when the text
 * did not fit. */
#include "string_pp.hpp"
#include "stringBuilder.h"

#include <stdlib.h>

namespace {

const size_t LOCAL_BUFFER_SIZE = 128;
const uint8_t DECIMAL_PLACES = 15;

void render(
	quorvexStringBuilder *builder,
	char *buffer,
	size_t length,
	const void *value,
	quorvexPropertyValueType storedValueType,
	quorvexException *exception) {
	builder->ptr = buffer;
	builder->length = length;
	quorvexStringBuilderInit(builder);
	quorvexStringBuilderAddStringValue(
		builder, value, storedValueType, DECIMAL_PLACES, exception);
	quorvexStringBuilderComplete(builder);
}

/* The text written, without its NUL. */
void append(std::ostream &stream, const quorvexStringBuilder *builder) {
	stream.write(builder->ptr, (std::streamsize)(builder->current - builder->ptr - 1));
}

} // namespace

void Quorvex::Common::writeStoredBinaryValueToStringStream(
	const void *value,
	quorvexPropertyValueType storedValueType,
	std::ostream &stream,
	quorvexException *exception) {
	if (exception == NULL) {
		return;
	}
	if (value == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_NULL_POINTER);
		return;
	}
	char local[LOCAL_BUFFER_SIZE] = { 0 };
	quorvexStringBuilder builder;
	render(&builder, local, sizeof(local), value, storedValueType, exception);
	if (!builder.full) {
		if (QUORVEX_EXCEPTION_OKAY(exception)) {
			append(stream, &builder);
		}
		return;
	}
	QUORVEX_EXCEPTION_CLEAR(exception);
	size_t length = builder.added + 1;
	char *large = (char *)calloc(length, 1);
	if (large == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return;
	}
	render(&builder, large, length, value, storedValueType, exception);
	if (QUORVEX_EXCEPTION_OKAY(exception) && !builder.full) {
		append(stream, &builder);
	}
	free(large);
}
