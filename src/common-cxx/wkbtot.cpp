/* Well-known binary to well-known text: a recursive reader over the geometry bytes
 * that writes names, parentheses, commas, coordinates and EMPTY as it goes. Every
 * read is checked against the end of the value, so a geometry whose counts promise
 * more than the value holds stops with STATUS_BAD_DATA_FORMAT. */
#include "wkbtot.h"

#include <string.h>

namespace {

/* Nested collections recurse; this bounds the stack a hostile value can take. */
const int MAX_DEPTH = 1024;

enum ByteOrder { BYTE_ORDER_BIG = 0, BYTE_ORDER_LITTLE = 1 };

/* Raw readers: how the machine's byte order relates to the geometry's. */
enum RawValueReader { RAW_MATCHING, RAW_MISMATCHING };

// Chooses how the bytes after a type code are read: UNNAMED members are geometries written without
// their type name, NAMED members keep it.
enum Content { CONTENT_NONE, CONTENT_EMPTY, CONTENT_POINT, CONTENT_POINTS,
	CONTENT_RINGS, CONTENT_UNNAMED, CONTENT_NAMED, CONTENT_RESERVED };

struct GeometryType {
	const char *name;
	Content content;
};

// Indexed by the type code modulo 1000, so the order of the rows is part of the format: code 3 is
// POLYGON and 17 is TRIANGLE.
const GeometryType geometryTypes[] = {
	{ "GEOMETRY", CONTENT_EMPTY },
	{ "POINT", CONTENT_POINT },
	{ "LINESTRING", CONTENT_POINTS },
	{ "POLYGON", CONTENT_RINGS },
	{ "MULTIPOINT", CONTENT_UNNAMED },
	{ "MULTILINESTRING", CONTENT_UNNAMED },
	{ "MULTIPOLYGON", CONTENT_UNNAMED },
	{ "GEOMETRYCOLLECTION", CONTENT_NAMED },
	{ "CIRCULARSTRING", CONTENT_RESERVED },
	{ "COMPOUNDCURVE", CONTENT_RESERVED },
	{ "CURVEPOLYGON", CONTENT_RESERVED },
	{ "MULTICURVE", CONTENT_RESERVED },
	{ "MULTISURFACE", CONTENT_RESERVED },
	{ "CURVE", CONTENT_RESERVED },
	{ "SURFACE", CONTENT_RESERVED },
	{ "POLYHEDRALSURFACE", CONTENT_UNNAMED },
	{ "TIN", CONTENT_UNNAMED },
	{ "TRIANGLE", CONTENT_RINGS },
};
const uint32_t geometryTypesCount =
	(uint32_t)(sizeof(geometryTypes) / sizeof(geometryTypes[0]));

struct Dimension {
	int coordinates;
	const char *suffix;
};

// Indexed by the thousands of the type code: 1001 is a POINT with Z, 2001 with M and 3001 with
// both.
const Dimension dimensions[] = {
	{ 2, NULL }, { 3, "Z" }, { 3, "M" }, { 4, "ZM" } };
const uint32_t dimensionsCount =
	(uint32_t)(sizeof(dimensions) / sizeof(dimensions[0]));

// The state shared by the whole recursion. current only moves forward and never passes end.
struct Context {
	const uint8_t *current;
	const uint8_t *end;
	RawValueReader raw;
	bool reduced;
	uint8_t decimalPlaces;
	// True after a name or number, false after a parenthesis or comma. It gives "LINESTRING EMPTY"
	// but "(EMPTY" inside a list.
	bool needsBlank;
	bool failed;
	quorvexStringBuilder *builder;
	quorvexException *exception;
};

RawValueReader machineReader(uint8_t byteOrder) {
	const uint16_t probe = 1;
	uint8_t first;
	memcpy(&first, &probe, 1);
	bool machineLittle = first == 1;
	bool geometryLittle = byteOrder == BYTE_ORDER_LITTLE;
	return machineLittle == geometryLittle ? RAW_MATCHING : RAW_MISMATCHING;
}

// The flag stops the loops and closing parentheses of the callers, while the status goes to the
// exception record.
void fail(Context *context, quorvexStatusCode status, const char *function) {
	context->failed = true;
	QUORVEX_EXCEPTION_SET_FN(context->exception, status, function);
}

/* Copies size bytes in the geometry's byte order into target; false, with the
 * failure recorded, when the value ends first. */
bool readRaw(Context *context, void *target, size_t size) {
	// Compares with the bytes that remain instead of adding size to current, which could form a
	// pointer beyond the value.
	if ((size_t)(context->end - context->current) < size) {
		fail(context, STATUS_BAD_DATA_FORMAT, "readRaw");
		return false;
	}
	uint8_t *bytes = (uint8_t *)target;
	if (context->raw == RAW_MATCHING) {
		memcpy(bytes, context->current, size);
	}
	else {
		for (size_t i = 0; i < size; i++) {
			bytes[i] = context->current[size - 1 - i];
		}
	}
	context->current += size;
	return true;
}

// A single byte reads the same in either order, so this works before the geometry's byte order is
// known.
bool readByte(Context *context, uint8_t *value) {
	return readRaw(context, value, 1);
}

// A reduced code is one byte, at most 255, so its thousands are 0 and a reduced geometry always
// has two coordinates.
bool readTypeCode(Context *context, uint32_t *code) {
	if (context->reduced) {
		uint8_t value;
		if (!readByte(context, &value)) return false;
		*code = value;
		return true;
	}
	return readRaw(context, code, sizeof(*code));
}

bool readCount(Context *context, uint32_t *count) {
	if (context->reduced) {
		uint16_t value;
		if (!readRaw(context, &value, sizeof(value))) return false;
		*count = value;
		return true;
	}
	return readRaw(context, count, sizeof(*count));
}

/* Coordinates 1 and 3 of a reduced point are longitudes (scaled by 180), 2 and 4
 * latitudes (scaled by 90). */
bool readCoordinate(Context *context, int position, double *value) {
	if (context->reduced) {
		// The full 16-bit value 32767 gives 180 at position 0 and 90 at position 1.
		int16_t scaled;
		if (!readRaw(context, &scaled, sizeof(scaled))) return false;
		*value = scaled * (position % 2 == 0 ? 180.0 : 90.0) / 32767;
		return true;
	}
	return readRaw(context, value, sizeof(*value));
}

void writeName(Context *context, const char *name) {
	quorvexStringBuilderAddChars(context->builder, name, strlen(name));
	context->needsBlank = true;
}

void writeMark(Context *context, char mark) {
	quorvexStringBuilderAddChar(context->builder, mark);
	context->needsBlank = false;
}

void writeEmpty(Context *context) {
	if (context->needsBlank) {
		quorvexStringBuilderAddChar(context->builder, ' ');
	}
	writeName(context, "EMPTY");
}

void writePoint(Context *context, const Dimension *dimension) {
	for (int i = 0; i < dimension->coordinates; i++) {
		double value;
		// A failed read leaves the point half written; callers check the failed flag before they
		// write anything more.
		if (!readCoordinate(context, i, &value)) return;
		if (i > 0) {
			quorvexStringBuilderAddChar(context->builder, ' ');
		}
		quorvexStringBuilderAddDouble(context->builder, value, context->decimalPlaces);
		context->needsBlank = true;
	}
}

void handleGeometry(Context *context, bool named, int depth);

/* A counted list of members: EMPTY for none, otherwise the members between
 * parentheses separated by commas. */
void writeCounted(
	Context *context,
	Content content,
	const Dimension *dimension,
	int depth) {
	uint32_t count;
	if (!readCount(context, &count)) return;
	if (count == 0) {
		writeEmpty(context);
		return;
	}
	writeMark(context, '(');
	// The count comes from the data and may be huge, so the loop ends at the first failed read
	// instead of running it out.
	for (uint32_t i = 0; i < count && !context->failed; i++) {
		if (i > 0) {
			writeMark(context, ',');
		}
		switch (content) {
		case CONTENT_POINTS:
			writePoint(context, dimension);
			break;
		case CONTENT_RINGS:
			// A ring is a bare counted list of points with no header of its own. It nests only
			// once, so depth stays the same.
			writeCounted(context, CONTENT_POINTS, dimension, depth);
			break;
		case CONTENT_UNNAMED:
			// Each member has its own byte order and type code, but its name is left out, as in
			// MULTIPOINT((1 2),(3 4)).
			handleGeometry(context, false, depth + 1);
			break;
		default:
			handleGeometry(context, true, depth + 1);
			break;
		}
	}
	if (!context->failed) {
		writeMark(context, ')');
	}
}

void handleGeometry(Context *context, bool named, int depth) {
	uint8_t byteOrder;
	uint32_t code;
	// The outermost geometry has depth 0, so 1024 levels of nesting pass and the next one fails
	// before anything of it is read.
	if (depth > MAX_DEPTH) {
		fail(context, STATUS_BAD_DATA_FORMAT, __func__);
		return;
	}
	if (!readByte(context, &byteOrder)) return;
	// A member overwrites its parent's reader and nothing restores it. That works because a parent
	// reads its count before its members and nothing of its own after them.
	context->raw = machineReader(byteOrder);
	if (!readTypeCode(context, &code)) return;

	// For example, 3003 splits into dimension 3 and base 3, a POLYGON ZM with four coordinates per
	// point.
	uint32_t dimensionIndex = code / 1000;
	uint32_t base = code % 1000;
	if (dimensionIndex >= dimensionsCount || base >= geometryTypesCount) {
		fail(context, STATUS_UNKNOWN_GEOMETRY_TYPE, __func__);
		return;
	}
	const Dimension *dimension = &dimensions[dimensionIndex];
	const GeometryType *type = &geometryTypes[base];

	if (named) {
		writeName(context, type->name);
		if (dimension->suffix != NULL) {
			quorvexStringBuilderAddChar(context->builder, ' ');
			writeName(context, dimension->suffix);
		}
	}

	switch (type->content) {
	case CONTENT_RESERVED:
		fail(context, STATUS_RESERVED_GEOMETRY_TYPE, __func__);
		break;
	// The abstract type has no count or coordinates to read, so the text is fixed: GEOMETRY(EMPTY)
	// when named.
	case CONTENT_EMPTY:
		writeMark(context, '(');
		writeEmpty(context);
		writeMark(context, ')');
		break;
	// A point has no count; its coordinates follow the type code directly.
	case CONTENT_POINT:
		writeMark(context, '(');
		writePoint(context, dimension);
		if (!context->failed) {
			writeMark(context, ')');
		}
		break;
	default:
		writeCounted(context, type->content, dimension, depth);
		break;
	}
}

} // namespace

void quorvexWkbToText(
	quorvexStringBuilder *builder,
	const uint8_t *wkb,
	size_t length,
	bool reduced,
	uint8_t decimalPlaces,
	quorvexException *exception) {
	Context context;
	context.current = wkb;
	// A null value becomes an empty range, so the first read fails with STATUS_BAD_DATA_FORMAT
	// rather than touching memory.
	context.end = wkb == NULL ? wkb : wkb + length;
	context.raw = RAW_MATCHING;
	context.reduced = reduced;
	context.decimalPlaces = decimalPlaces;
	context.needsBlank = false;
	context.failed = false;
	context.builder = builder;
	context.exception = exception;
	handleGeometry(&context, true, 0);
}
