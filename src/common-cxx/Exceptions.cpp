/* Texts of the exceptions of the object-oriented layer, built from the core's
 * status and exception messages. Nothing here throws: a text the core could not
 * produce, or that could not be copied, leaves the message empty. */
#include "Exceptions.hpp"

#include <cstdlib>

using namespace Quorvex::Common;

// Messages are held in two ways here. The status and fatal exceptions copy texts allocated by the
// core into their own string and free the originals, while the no-value exceptions only point at
// static text and give std::runtime_error an empty string, because they override what.
static const char invalidPropertyDefault[] = "Requested property is not available";
static const char noValuesDefault[] = "No values are available for the property requested";
static const char tooManyValuesText[] =
	"Type conversation only available for properties with a single value";

void StatusCodeException::takeMessage(char *text) noexcept {
	if (text == nullptr) {
		return;
	}
	try {
		message.append(text);
	}
	catch (...) {
		message.clear();
	}
	// Placed after the try block so the text is freed whether or not the copy worked. Only memory
	// that free accepts may be passed in, never a static text.
	std::free(text);
}

StatusCodeException::StatusCodeException(quorvexStatusCode status) noexcept
	: StatusCodeException(status, nullptr) {}

StatusCodeException::StatusCodeException(
	quorvexStatusCode status,
	const char *fileName) noexcept : status(status) {
	takeMessage(quorvexStatusGetMessage(status, fileName));
}

FatalException::FatalException(const quorvexException *exception) noexcept {
	// Without a record there is no status to read, so getCode reports the null pointer status
	// instead.
	if (exception == nullptr) {
		status = STATUS_NULL_POINTER;
		takeMessage(quorvexStatusGetMessage(status, nullptr));
		return;
	}
	status = exception->status;
	char *statusText = quorvexStatusGetMessage(status, nullptr);
	char *recordText = quorvexExceptionGetMessage(exception);
	// Both texts are needed; if one is null the message stays empty, and freeing the null one
	// below does nothing.
	if (statusText != nullptr && recordText != nullptr) {
		try {
			// Reserving the joint length first means a failed allocation happens before any text
			// is added.
			message.reserve(std::char_traits<char>::length(statusText) +
				std::char_traits<char>::length(recordText));
			message.append(statusText).append(recordText);
		}
		catch (...) {
			message.clear();
		}
	}
	std::free(statusText);
	std::free(recordText);
}

InvalidPropertyException::InvalidPropertyException(const char *text) noexcept
	: std::runtime_error(""), text(text == nullptr ? invalidPropertyDefault : text) {}

// Null is an ordinary argument: a conversion that meets an empty list stores no message, and
// Value::getValue passes that null on.
NoValuesAvailableException::NoValuesAvailableException(const char *text) noexcept
	: std::runtime_error(""), text(text == nullptr ? noValuesDefault : text) {}

// The argument is ignored; what returns the same fixed text for every instance.
TooManyValuesException::TooManyValuesException(const char *) noexcept
	: std::runtime_error("") {}

const char *TooManyValuesException::what() const noexcept {
	return tooManyValuesText;
}
