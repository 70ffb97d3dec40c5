/* Well-known binary to well-known text. Geometries are stored as standard WKB, or
 * as a reduced form with one-byte type codes, 16-bit counts and 16-bit coordinates
 * scaled to degrees; both are rendered as WKT through a string builder. */
#ifndef QUORVEX_WKBTOT_H
#define QUORVEX_WKBTOT_H

#include <stddef.h>
#include <stdint.h>

#include "exceptions.h"
#include "stringBuilder.h"

/* Appends the WKT of the geometry held in the length bytes at wkb (the value's
 * bytes after its size field). Reading stops at the end of those bytes: a geometry
 * that promises more records STATUS_BAD_DATA_FORMAT. Unknown type codes record
 * STATUS_UNKNOWN_GEOMETRY_TYPE, the abstract and curve types
 * STATUS_RESERVED_GEOMETRY_TYPE. Text written before a failure stays in the
 * builder. */
void quorvexWkbToText(
	quorvexStringBuilder *builder,
	const uint8_t *wkb,
	size_t length,
	bool reduced,
	uint8_t decimalPlaces,
	quorvexException *exception);

#endif
