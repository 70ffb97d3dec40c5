/* Property lookups of results and the typed conversions of value lists: a text
 * joins several values with "|"; a truth value, an integer or a double needs
 * exactly one value (reason 5 for more, reason 8 for none). */
#include "ResultsBase.hpp"

#include <cctype>
#include <climits>
#include <cstdlib>
#include "stringRecord.h"

using namespace Quorvex::Common;

// Turns the value texts an engine holds for a property into typed answers. A getter called with a
// name resolves it to an index and calls the getter for that index, which asks valuesOrReason for
// the texts and then converts them. A missing or unsuitable value is recorded in the returned
// Value and is thrown only when the caller asks for it, whereas a failure while fetching is thrown
// at once.
static const int32_t reasonUnknown = static_cast<int32_t>(NoValueReasonCode::Unknown);
static const int32_t reasonMultipleValues = static_cast<int32_t>(NoValueReasonCode::MultipleValues);

// The available properties are kept as a bare pointer that this object does not free; null is
// allowed and acts as an empty list.
ResultsBase::ResultsBase(
	const quorvexPropertiesAvailable *availableProperties,
	std::shared_ptr<quorvexResourceManager> resourceManager)
	: availableProperties(availableProperties), resourceManager(std::move(resourceManager)) {}

template <typename T>
bool ResultsBase::valuesOrReason(
	int requiredPropertyIndex,
	Value<T> &value,
	std::vector<std::string> &values) {
	// A true answer does not promise a filled list, so the converting callers still test for an
	// empty one. The reason is asked for only when there are no values.
	if (hasValuesFor(requiredPropertyIndex)) {
		NativeBoundary([&] { fetchValues(requiredPropertyIndex, values); });
		return true;
	}
	int32_t reason = noValueReasonFor(requiredPropertyIndex);
	value.setNoValueReason(reason, noValueMessageFor(reason));
	return false;
}

Value<std::vector<std::string>> ResultsBase::getValues(int requiredPropertyIndex) {
	Value<std::vector<std::string>> value;
	std::vector<std::string> values;
	if (valuesOrReason(requiredPropertyIndex, value, values)) {
		// An empty list still counts as a value here, unlike in getValueAsString, which reports
		// the unknown reason for it.
		value.setValue(std::move(values));
	}
	return value;
}

Value<std::string> ResultsBase::getValueAsString(int requiredPropertyIndex) {
	Value<std::string> value;
	std::vector<std::string> values;
	if (valuesOrReason(requiredPropertyIndex, value, values)) {
		if (values.empty()) {
			value.setNoValueReason(reasonUnknown, nullptr);
		}
		else {
			value.setValue(NativeBoundary([&] {
				// The values "a", "b" and "c" become "a|b|c", and a single value is returned
				// unchanged. A "|" inside a value is not escaped, so use getValues when the parts
				// must be told apart.
				std::string joined = std::move(values[0]);
				for (size_t i = 1; i < values.size(); i++) {
					joined.append("|").append(values[i]);
				}
				return joined;
			}));
		}
	}
	return value;
}

/* Sets the value from the single value of the list, or the reason for none. */
template <typename T, typename Convert>
static void fromSingle(Value<T> &value, const std::vector<std::string> &values, Convert convert) {
	if (values.empty()) {
		// No message is stored, so getValue throws with the default text of its exception.
		value.setNoValueReason(reasonUnknown, nullptr);
	}
	else if (values.size() > 1) {
		// With two or more values none is picked; getValue then throws TooManyValuesException.
		value.setNoValueReason(reasonMultipleValues, nullptr);
	}
	else {
		value.setValue(convert(values[0]));
	}
}

// The text must be non-null and end with a zero byte. "12abc" gives 12, "3.9" gives 3 and "-"
// gives 0.
int Quorvex::Common::integerFromText(const char *text) {
	const char *p = text;
	while (std::isspace(static_cast<unsigned char>(*p))) p++;
	bool negative = false;
	if (*p == '+' || *p == '-') {
		negative = *p == '-';
		p++;
	}
	long long magnitude = 0;
	for (; *p >= '0' && *p <= '9'; p++) {
		// Stops the sum from growing once it is past the int range, while the loop still steps
		// over the remaining digits. For "99999999999" it stops at 9999999999, which long long
		// holds with ease, and the clamp below returns 2147483647.
		if (magnitude <= (long long)INT_MAX + 1) {
			magnitude = magnitude * 10 + (*p - '0');
		}
	}
	// Negated in the wider type, so "-2147483648" reaches INT_MIN exactly.
	long long result = negative ? -magnitude : magnitude;
	if (result > INT_MAX) return INT_MAX;
	if (result < INT_MIN) return INT_MIN;
	return static_cast<int>(result);
}

Value<bool> ResultsBase::getValueAsBool(int requiredPropertyIndex) {
	Value<bool> value;
	std::vector<std::string> values;
	if (valuesOrReason(requiredPropertyIndex, value, values)) {
		// Only the exact text "True" is true. Any other single value, "true" and "1" included, is
		// a valid false and not a missing value.
		fromSingle(value, values, [](const std::string &v) { return v == "True"; });
	}
	return value;
}

Value<int> ResultsBase::getValueAsInteger(int requiredPropertyIndex) {
	Value<int> value;
	std::vector<std::string> values;
	if (valuesOrReason(requiredPropertyIndex, value, values)) {
		// A text without digits gives the value 0, not a no-value reason.
		fromSingle(value, values, [](const std::string &v) { return integerFromText(v.c_str()); });
	}
	return value;
}

Value<double> ResultsBase::getValueAsDouble(int requiredPropertyIndex) {
	Value<double> value;
	std::vector<std::string> values;
	if (valuesOrReason(requiredPropertyIndex, value, values)) {
		// strtod reads the leading number and ignores the rest, so "2.5in" gives 2.5 and a text
		// without a number gives 0. The decimal point it expects follows the C locale.
		fromSingle(value, values,
			[](const std::string &v) { return std::strtod(v.c_str(), nullptr); });
	}
	return value;
}

// An unknown name is not rejected here: it becomes index -1, which the engine's hasValuesFor and
// noValueReasonFor must be able to handle.
Value<std::string> ResultsBase::getValueAsString(const std::string &propertyName) {
	return getValueAsString(findPropertyIndex(propertyName));
}

Value<bool> ResultsBase::getValueAsBool(const std::string &propertyName) {
	return getValueAsBool(findPropertyIndex(propertyName));
}

Value<int> ResultsBase::getValueAsInteger(const std::string &propertyName) {
	return getValueAsInteger(findPropertyIndex(propertyName));
}

Value<double> ResultsBase::getValueAsDouble(const std::string &propertyName) {
	return getValueAsDouble(findPropertyIndex(propertyName));
}

Value<std::vector<std::string>> ResultsBase::getValues(const std::string &propertyName) {
	return getValues(findPropertyIndex(propertyName));
}

int ResultsBase::getAvailableProperties() const {
	return availableProperties == nullptr ? 0 : static_cast<int>(availableProperties->count);
}

int ResultsBase::findPropertyIndex(const std::string &propertyName) const {
	if (availableProperties == nullptr) {
		// The same answer as for an unknown name, so containsProperty is false for every name.
		return -1;
	}
	return quorvexPropertiesGetRequiredPropertyIndexFromName(
		availableProperties, propertyName.c_str());
}

bool ResultsBase::containsProperty(const std::string &propertyName) const {
	return findPropertyIndex(propertyName) != -1;
}

std::vector<std::string> ResultsBase::getProperties() const {
	return NativeBoundary([this] {
		std::vector<std::string> names;
		for (int i = 0; i < getAvailableProperties(); i++) {
			// A property without a name adds an empty text instead of being skipped, so position i
			// in the list stays index i.
			names.push_back(getPropertyName(i));
		}
		return names;
	});
}

std::string ResultsBase::getPropertyName(int requiredPropertyIndex) const {
	// The range is checked before the core is called; with a count of 3, only 0 to 2 pass.
	if (availableProperties == nullptr || requiredPropertyIndex < 0 ||
		requiredPropertyIndex >= getAvailableProperties()) {
		return std::string();
	}
	const quorvexString *name = quorvexPropertiesGetNameFromRequiredIndex(
		availableProperties, requiredPropertyIndex);
	return NativeBoundary([name] {
		// The text is copied, so the returned name does not depend on the core's string record.
		return name == nullptr ? std::string() : std::string(quorvexStringText(name));
	});
}
