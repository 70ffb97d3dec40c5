/* A typed answer to a property query: either a value or the reason why there is
 * none, with a readable message. Results fill it; callers test hasValue before
 * getValue, which throws the exception matching the reason when there is no value.
 * Instantiated for bool, int, double, std::string and std::vector<std::string>. A
 * Value owns its value and borrows its message, which is always a static text. */
#ifndef QUORVEX_VALUE_HPP
#define QUORVEX_VALUE_HPP

#include <cstdint>
#include <string>
#include <vector>
#include "Exceptions.hpp"

namespace Quorvex::Common {

/* The no-value reasons as numbers: the results of an engine report its own
 * enumeration, whose values these are. 5 is set only by the typed conversions. */
enum class NoValueReasonCode : int32_t {
	Difference = 0,
	NoMatchedNodes = 1,
	InvalidProperty = 2,
	NoResultForProperty = 3,
	NoResults = 4,
	MultipleValues = 5,
	NullProfile = 6,
	Unknown = 8
};

template <typename T>
class Value {
public:
	Value() = default;

	bool hasValue() const noexcept { return _hasValue; }

	/* The value; throws the exception of the no-value reason when there is none. */
	T getValue() const {
		if (_hasValue) {
			return value;
		}
		switch (static_cast<NoValueReasonCode>(noValueReason)) {
		case NoValueReasonCode::Difference:
		case NoValueReasonCode::NoResultForProperty:
		case NoValueReasonCode::NoResults:
		case NoValueReasonCode::Unknown:
			throw NoValuesAvailableException(noValueMessage);
		case NoValueReasonCode::InvalidProperty:
			throw InvalidPropertyException(noValueMessage);
		case NoValueReasonCode::MultipleValues:
			throw TooManyValuesException();
		default:
			throw NoValuesAvailableException();
		}
	}

	const char *getNoValueMessage() const noexcept { return noValueMessage; }
	int32_t getNoValueReason() const noexcept { return noValueReason; }

	void setValue(T newValue) {
		value = std::move(newValue);
		_hasValue = true;
	}
	void setNoValueReason(int32_t reason, const char *message) noexcept {
		noValueReason = reason;
		noValueMessage = message;
	}

private:
	bool _hasValue = false;
	T value{};
	const char *noValueMessage = nullptr;
	int32_t noValueReason = static_cast<int32_t>(NoValueReasonCode::Unknown);
};

}

#endif
