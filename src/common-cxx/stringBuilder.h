/* The bounded string builder: a cursor over a buffer the caller owns. It never
 * writes past the buffer, always keeps one byte for the terminating NUL, and keeps
 * counting what it was asked to append after the buffer filled, so that a caller
 * can learn the size it needs (`added` after quorvexStringBuilderComplete) and retry.
 *
 * Usage: set ptr and length, call quorvexStringBuilderInit, append, then
 * quorvexStringBuilderComplete; compare added with length. */
#ifndef QUORVEX_STRING_BUILDER_H
#define QUORVEX_STRING_BUILDER_H

#include <stddef.h>
#include <stdint.h>

#include "exceptions.h"
#include "storedValue.h"

typedef struct quorvex_string_builder_t {
	char *ptr;        /* start of the caller's buffer; may be null when length is 0 */
	size_t length;    /* size of the buffer in bytes */
	char *current;    /* where the next byte goes */
	size_t remaining; /* bytes from current to the end of the buffer */
	size_t added;     /* bytes appended so far, counting those that did not fit */
	bool full;        /* set once an append did not fit */
} quorvexStringBuilder;

/* Starts the builder over ptr and length, which the caller has set. */
void quorvexStringBuilderInit(quorvexStringBuilder *builder);

/* Stores the character while two bytes remain, otherwise marks the builder full.
 * Counts one byte either way. */
void quorvexStringBuilderAddChar(quorvexStringBuilder *builder, char value);

/* Stores as many of the length characters as fit with one byte left for the NUL.
 * Counts all of them. */
void quorvexStringBuilderAddChars(
	quorvexStringBuilder *builder,
	const char *value,
	size_t length);

/* Appends the decimal form of the value. */
void quorvexStringBuilderAddInteger(quorvexStringBuilder *builder, int64_t value);

/* Appends the value with at most decimalPlaces (limited to 15) digits after the
 * full stop, rounded half away from zero, no exponent and no trailing zeros. */
void quorvexStringBuilderAddDouble(
	quorvexStringBuilder *builder,
	double value,
	uint8_t decimalPlaces);

/* Appends an IP address value record (int16 size, then 4 or 16 address bytes) in
 * dotted IPv4 form or as eight groups of four hexadecimal digits. Any other size
 * appends nothing and records STATUS_BAD_IP_ADDRESS_FORMAT. */
void quorvexStringBuilderAddIpAddress(
	quorvexStringBuilder *builder,
	const void *value,
	quorvexException *exception);

/* Appends a stored value record (as read from the strings collection, size field
 * included for the sized types) as text according to its type. A type that cannot
 * be rendered appends nothing and records STATUS_UNSUPPORTED_STORED_VALUE_TYPE. */
void quorvexStringBuilderAddStringValue(
	quorvexStringBuilder *builder,
	const void *value,
	quorvexPropertyValueType valueType,
	uint8_t decimalPlaces,
	quorvexException *exception);

/* Terminates the output with a NUL (counted), or when no byte is left marks the
 * builder full and puts the NUL in the buffer's last byte. Afterwards added is the
 * buffer size the whole output needs. */
void quorvexStringBuilderComplete(quorvexStringBuilder *builder);

#endif
