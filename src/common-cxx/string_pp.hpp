/* Text of stored values for the object-oriented layer: renders a value read from
 * the strings collection into a text stream, growing past the local buffer when
 * the text is long. */
#ifndef QUORVEX_STRING_PP_HPP
#define QUORVEX_STRING_PP_HPP

#include <ostream>

#include "exceptions.h"
#include "storedValue.h"

namespace Quorvex {
namespace Common {

/* Appends the text of the value (as quorvexStoredValueGet returns it) to the
 * stream. Does nothing without an exception record; a null value records
 * STATUS_NULL_POINTER, and a value that cannot be rendered leaves its failure in
 * the record with nothing appended. Throws nothing. */
void writeStoredBinaryValueToStringStream(
	const void *value,
	quorvexPropertyValueType storedValueType,
	std::ostream &stream,
	quorvexException *exception);

} // namespace Common
} // namespace Quorvex

#endif
