/* The bounded string builder and the text forms of numbers, IP addresses and
 * stored values. Nothing here allocates: numbers are formatted into small local
 * buffers and copied in through the bounded appends. */
#include "stringBuilder.h"
#include "collection.h"
#include "wkbtot.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

/* The largest number of decimal places rendered; a double carries no more. */
#define MAX_DOUBLE_DECIMAL_PLACES 15

void quorvexStringBuilderInit(quorvexStringBuilder *builder) {
	builder->current = builder->ptr;
	// A null buffer counts as having no room whatever length says, so the appends only count and
	// never write through the pointer.
	builder->remaining = builder->ptr == NULL ? 0 : builder->length;
	builder->added = 0;
	builder->full = false;
}

void quorvexStringBuilderAddChar(quorvexStringBuilder *builder, char value) {
	// The second byte is the one kept for the NUL: a buffer of 4 takes three characters and the
	// fourth sets full.
	if (builder->remaining >= 2) {
		*builder->current = value;
		builder->current++;
		builder->remaining--;
	}
	else {
		builder->full = true;
	}
	builder->added++;
}

void quorvexStringBuilderAddChars(
	quorvexStringBuilder *builder,
	const char *value,
	size_t length) {
	// Handled first because remaining - 1 below would wrap around to a huge size.
	if (builder->remaining == 0) {
		builder->full = true;
	}
	else if (length < builder->remaining) {
		memcpy(builder->current, value, length);
		builder->current += length;
		builder->remaining -= length;
	}
	else {
		// With 4 bytes remaining and 4 characters to add, 3 are copied. One byte then remains, so
		// later appends store nothing and the buffer holds an unbroken start of the output.
		size_t fits = builder->remaining - 1;
		memcpy(builder->current, value, fits);
		builder->current += fits;
		builder->remaining -= fits;
		builder->full = true;
	}
	builder->added += length;
}

void quorvexStringBuilderAddInteger(quorvexStringBuilder *builder, int64_t value) {
	// The longest value, -9223372036854775808, takes 20 characters and a NUL.
	char digits[22];
	int count = snprintf(digits, sizeof(digits), "%lld", (long long)value);
	if (count > 0) {
		quorvexStringBuilderAddChars(builder, digits, (size_t)count);
	}
}

/* Values whose integer part does not fit a 64-bit integer (and infinities and NaN)
 * cannot be split into integer and fraction; a double that large has no fraction,
 * so its integer digits are rendered directly. */
static void addLargeDouble(quorvexStringBuilder *builder, double value) {
	// The largest finite double has 309 integer digits; a sign and the NUL bring that to 311.
	char digits[330];
	int count;
	if (isnan(value)) {
		count = snprintf(digits, sizeof(digits), "NaN");
	}
	else if (isinf(value)) {
		count = snprintf(digits, sizeof(digits), value < 0 ? "-Infinity" : "Infinity");
	}
	else {
		count = snprintf(digits, sizeof(digits), "%.0f", value);
	}
	if (count > 0 && (size_t)count < sizeof(digits)) {
		quorvexStringBuilderAddChars(builder, digits, (size_t)count);
	}
}

// Splits the value into integer and fraction, peels decimal digits off the fraction, rounds on
// what is left and appends only once the digits are final. For 1.25 at one place the digit is 2
// with 0.5 left over, which gives "1.3".
void quorvexStringBuilderAddDouble(
	quorvexStringBuilder *builder,
	double value,
	uint8_t decimalPlaces) {
	// 2^63: the first magnitude whose truncation no longer fits an int64_t.
	if (!(fabs(value) < 9223372036854775808.0)) {
		// NaN arrives here too, because every comparison with it is false and the test is negated.
		// Converting such values to int64_t would be undefined.
		addLargeDouble(builder, value);
		return;
	}
	int places = decimalPlaces > MAX_DOUBLE_DECIMAL_PLACES ?
		MAX_DOUBLE_DECIMAL_PLACES : decimalPlaces;
	int64_t integer = (int64_t)value;
	double fraction = fabs(value - (double)integer);
	bool negative = value < 0;
	// An integer part of 0 has no sign, so the minus of a value such as -0.25 must be appended
	// separately.
	bool negativeFraction = negative && integer == 0;
	// Cannot overflow: the largest double below 2^63 is 2^63 - 1024.
	int64_t awayFromZero = negative ? integer - 1 : integer + 1;

	// With no places the whole fraction decides the rounding: 2.5 gives 3 and -2.5 gives -3.
	if (fraction == 0 || places == 0) {
		quorvexStringBuilderAddInteger(
			builder, fraction >= 0.5 ? awayFromZero : integer);
		return;
	}

	// One byte for the full stop ahead of the digits, so they go in one append.
	char text[1 + MAX_DOUBLE_DECIMAL_PLACES];
	char *digits = text + 1;
	int count = 0;
	text[0] = '.';
	// Stops early once the fraction is used up, so 0.5 yields one digit even when 15 are allowed.
	while (fraction != 0 && count < places) {
		fraction *= 10;
		int digit = (int)fraction;
		digits[count++] = (char)('0' + digit);
		fraction -= digit;
	}

	// A nine that is rounded up becomes a trailing zero, so it is dropped and the carry moves
	// left. At two places 1.296875 has digits 29 with 0.6875 left, which becomes "1.3".
	if (count == places && fraction >= 0.5) {
		while (count > 0 && digits[count - 1] == '9') {
			count--;
		}
		// All digits were nines, so the carry reaches the integer: 2.96875 at one place gives "3".
		if (count == 0) {
			quorvexStringBuilderAddInteger(builder, awayFromZero);
			return;
		}
		digits[count - 1]++;
	}

	while (count > 0 && digits[count - 1] == '0') {
		count--;
	}
	if (count == 0) {
		quorvexStringBuilderAddInteger(builder, integer);
		return;
	}

	// Appended only now that a nonzero digit is known to remain; -0.03125 at one place has already
	// returned as "0", without a sign.
	if (negativeFraction) {
		quorvexStringBuilderAddChar(builder, '-');
	}
	quorvexStringBuilderAddInteger(builder, integer);
	quorvexStringBuilderAddChars(builder, text, (size_t)count + 1);
}

void quorvexStringBuilderAddIpAddress(
	quorvexStringBuilder *builder,
	const void *value,
	quorvexException *exception) {
	static const char hex[] = "0123456789abcdef";
	const uint8_t *bytes = (const uint8_t *)value;
	int16_t size = quorvexReadInt16(bytes);
	const uint8_t *address = bytes + sizeof(int16_t);
	if (size == 4) {
		for (int i = 0; i < 4; i++) {
			if (i > 0) {
				quorvexStringBuilderAddChar(builder, '.');
			}
			quorvexStringBuilderAddInteger(builder, address[i]);
		}
	}
	else if (size == 16) {
		// Each pair of bytes forms one group. Leading zeros are kept and runs of zero groups are
		// not shortened, so bytes 0x00 0x01 give "0001".
		for (int i = 0; i < 16; i += 2) {
			char group[4] = {
				hex[address[i] >> 4], hex[address[i] & 0x0f],
				hex[address[i + 1] >> 4], hex[address[i + 1] & 0x0f] };
			if (i > 0) {
				quorvexStringBuilderAddChar(builder, ':');
			}
			// The group has no NUL, so its length must be passed.
			quorvexStringBuilderAddChars(builder, group, sizeof(group));
		}
	}
	else {
		QUORVEX_EXCEPTION_SET(exception, STATUS_BAD_IP_ADDRESS_FORMAT);
	}
}

void quorvexStringBuilderAddStringValue(
	quorvexStringBuilder *builder,
	const void *value,
	quorvexPropertyValueType valueType,
	uint8_t decimalPlaces,
	quorvexException *exception) {
	const uint8_t *bytes = (const uint8_t *)value;
	switch (valueType) {
	case VALUE_TYPE_STRING: {
		int16_t size = quorvexReadInt16(bytes);
		// The size includes the NUL, which is not appended: "Hello" is stored with size 6. Sizes
		// of 1 or less append nothing.
		if (size > 1) {
			quorvexStringBuilderAddChars(
				builder, (const char *)bytes + sizeof(int16_t), (size_t)size - 1);
		}
		break;
	}
	case VALUE_TYPE_INTEGER: {
		quorvexStringBuilderAddInteger(builder, quorvexReadInt32(bytes));
		break;
	}
	case VALUE_TYPE_BYTE:
		quorvexStringBuilderAddInteger(builder, bytes[0]);
		break;
	case VALUE_TYPE_FLOAT: {
		float single;
		// Copying bytes works at any address, while reading through a float pointer would require
		// alignment.
		memcpy(&single, bytes, sizeof(single));
		quorvexStringBuilderAddDouble(builder, (double)single, decimalPlaces);
		break;
	}
	case VALUE_TYPE_ANGLE_90:
		// The floating-point constant keeps the division from truncating; 32767 gives 90 and
		// -32767 gives -90.
		quorvexStringBuilderAddDouble(
			builder, quorvexReadInt16(bytes) * 90.0 / 32767, decimalPlaces);
		break;
	case VALUE_TYPE_ANGLE_180:
		quorvexStringBuilderAddDouble(
			builder, quorvexReadInt16(bytes) * 180.0 / 32767, decimalPlaces);
		break;
	case VALUE_TYPE_IP_ADDRESS:
		quorvexStringBuilderAddIpAddress(builder, value, exception);
		break;
	case VALUE_TYPE_WKB:
	case VALUE_TYPE_WKB_REDUCED: {
		int16_t size = quorvexReadInt16(bytes);
		// A negative size is passed as 0, since converting it to size_t would give a huge length.
		quorvexWkbToText(
			builder,
			bytes + sizeof(int16_t),
			size > 0 ? (size_t)size : 0,
			valueType == VALUE_TYPE_WKB_REDUCED,
			decimalPlaces,
			exception);
		break;
	}
	// Also reached by the double, boolean and JavaScript types, which have names but no case here.
	default:
		QUORVEX_EXCEPTION_SET(exception, STATUS_UNSUPPORTED_STORED_VALUE_TYPE);
		break;
	}
}

void quorvexStringBuilderComplete(quorvexStringBuilder *builder) {
	// The appends leave one byte free, so even a full buffer of nonzero length has room here.
	// Adding "abcdef" to 4 bytes stores "abc", and added ends at 7.
	if (builder->remaining >= 1) {
		*builder->current = '\0';
		builder->current++;
		builder->remaining--;
		builder->added++;
	}
	else {
		builder->full = true;
		if (builder->ptr != NULL && builder->length != 0) {
			builder->ptr[builder->length - 1] = '\0';
		}
	}
}
