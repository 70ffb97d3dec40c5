/* The results an engine returns for one request: typed values of the available
 * properties, asked for by property name or by the property's index in the
 * available properties. A concrete engine's results implement the four internal
 * operations (fetch, has-values, reason and message); everything else is here.
 *
 * A results object keeps a share of the engine's resource manager, and the core
 * results it wraps keep the data set they were made from, so results stay usable
 * after a reload or after the engine itself is gone. One thread at a time. */
#ifndef QUORVEX_RESULTS_BASE_HPP
#define QUORVEX_RESULTS_BASE_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "properties.h"
#include "resource.h"
#include "Value.hpp"

namespace Quorvex::Common {

/* The integer of a value's text as getValueAsInteger gives it: leading white space, an
 * optional sign and decimal digits up to the first other character; 0 without digits.
 * Values beyond the 32-bit range saturate. */
int integerFromText(const char *text);

class ResultsBase {
public:
	virtual ~ResultsBase() = default;
	ResultsBase(const ResultsBase &) = delete;
	ResultsBase &operator=(const ResultsBase &) = delete;

	virtual Value<std::string> getValueAsString(int requiredPropertyIndex);
	virtual Value<bool> getValueAsBool(int requiredPropertyIndex);
	virtual Value<int> getValueAsInteger(int requiredPropertyIndex);
	virtual Value<double> getValueAsDouble(int requiredPropertyIndex);

	Value<std::string> getValueAsString(const std::string &propertyName);
	Value<bool> getValueAsBool(const std::string &propertyName);
	Value<int> getValueAsInteger(const std::string &propertyName);
	Value<double> getValueAsDouble(const std::string &propertyName);
	Value<std::vector<std::string>> getValues(int requiredPropertyIndex);
	Value<std::vector<std::string>> getValues(const std::string &propertyName);

	/* The number of available properties. */
	int getAvailableProperties() const;
	/* The index of the available property with the name in any letter case, or -1. */
	int findPropertyIndex(const std::string &propertyName) const;
	bool containsProperty(const std::string &propertyName) const;
	/* The available property names in index order. */
	std::vector<std::string> getProperties() const;
	/* The name at the index; empty when the index is out of range. */
	std::string getPropertyName(int requiredPropertyIndex) const;

protected:
	ResultsBase(
		const quorvexPropertiesAvailable *availableProperties,
		std::shared_ptr<quorvexResourceManager> resourceManager);

	/* Appends the values of the property to the list. */
	virtual void fetchValues(int requiredPropertyIndex, std::vector<std::string> &values) = 0;
	virtual bool hasValuesFor(int requiredPropertyIndex) = 0;
	/* The static message of a no-value reason. */
	virtual const char *noValueMessageFor(int32_t reason) = 0;
	virtual int32_t noValueReasonFor(int requiredPropertyIndex) = 0;

	const quorvexPropertiesAvailable *availableProperties;
	std::shared_ptr<quorvexResourceManager> resourceManager;

private:
	/* Fills the list and returns true when the property has values; otherwise sets
	 * the reason and message of the value and returns false. */
	template <typename T>
	bool valuesOrReason(int requiredPropertyIndex, Value<T> &value, std::vector<std::string> &values);
};

}

#endif
