/* The exceptions of the object-oriented layer: the only way its classes report
 * failure. StatusCodeException and FatalException carry a core status and a text
 * built from the core's message functions; the three runtime errors carry the
 * static no-value messages of results; EvidenceException and NotImplementedException
 * complete the family the JavaScript binding translates into errors.
 *
 * NativeBoundary turns standard library failures (allocation, length) that escape a
 * public operation into StatusCodeException, so callers of this layer only ever see
 * this family, std::runtime_error or std::invalid_argument. */
#ifndef QUORVEX_EXCEPTIONS_HPP
#define QUORVEX_EXCEPTIONS_HPP

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include "exceptions.h"

namespace Quorvex::Common {

class StatusCodeException : public std::exception {
public:
	/* Text of the status with "null" for any file name placeholder. */
	explicit StatusCodeException(quorvexStatusCode status) noexcept;
	/* Text of the status with the file name in place of the placeholder. */
	StatusCodeException(quorvexStatusCode status, const char *fileName) noexcept;
	const char *what() const noexcept override { return message.c_str(); }
	quorvexStatusCode getCode() const noexcept { return status; }

protected:
	StatusCodeException() noexcept = default;
	/* Copies and frees a text the core allocated; leaves message empty for null. */
	void takeMessage(char *text) noexcept;

	quorvexStatusCode status = STATUS_NOT_SET;
	std::string message;
};

class FatalException : public StatusCodeException {
public:
	/* The status text followed directly by the four-line text of the record. */
	explicit FatalException(const quorvexException *exception) noexcept;
};

class InvalidPropertyException : public std::runtime_error {
public:
	/* The text must be static: it is kept, not copied. */
	explicit InvalidPropertyException(const char *text = nullptr) noexcept;
	const char *what() const noexcept override { return text; }

private:
	const char *text;
};

class NoValuesAvailableException : public std::runtime_error {
public:
	/* The text must be static: it is kept, not copied. */
	explicit NoValuesAvailableException(const char *text = nullptr) noexcept;
	const char *what() const noexcept override { return text; }

private:
	const char *text;
};

class TooManyValuesException : public std::runtime_error {
public:
	explicit TooManyValuesException(const char *text = nullptr) noexcept;
	const char *what() const noexcept override;
};

class EvidenceException : public std::exception {
public:
	explicit EvidenceException(std::string text) : text(std::move(text)) {}
	const char *what() const noexcept override { return text.c_str(); }

private:
	std::string text;
};

class NotImplementedException : public std::exception {
public:
	explicit NotImplementedException(std::string text) : text(std::move(text)) {}
	const char *what() const noexcept override { return text.c_str(); }

private:
	std::string text;
};

/* Runs the operation and rethrows every failure as a member of this layer's family:
 * the family itself, std::runtime_error and std::invalid_argument pass unchanged;
 * allocation failure becomes STATUS_INSUFFICIENT_MEMORY and other logic errors of
 * the standard library (length, range) become STATUS_INVALID_INPUT. */
template <typename F>
decltype(auto) NativeBoundary(F &&operation) {
	try {
		return operation();
	}
	catch (const std::invalid_argument &) {
		throw;
	}
	catch (const std::bad_alloc &) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	catch (const std::length_error &) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	catch (const std::logic_error &) {
		throw StatusCodeException(STATUS_INVALID_INPUT);
	}
}

}

#endif
