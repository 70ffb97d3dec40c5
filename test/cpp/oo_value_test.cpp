// Value: the flag, the value, and the exception getValue throws for each reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Value.hpp"

using namespace Quorvex::Common;

namespace {

static const char message[] = "static message";

// The names ending in Default expect the same exception type as their counterparts, but with its
// built-in text in place of the stored message.
enum class Thrown { NoValues, NoValuesDefault, Invalid, InvalidDefault, TooMany };

struct ReasonCase {
	int32_t reason;
	const char *message;
	Thrown expected;
};

// Reasons 0, 3, 4 and 8 pass the stored message on, as does 2 for an invalid property. A null
// message falls back to the built-in text. Values outside the known range, such as -1 and 9,
// behave like no values available.
const ReasonCase reasonCases[] = {
	{ 0, message, Thrown::NoValues },
	{ 3, message, Thrown::NoValues },
	{ 4, message, Thrown::NoValues },
	{ 8, message, Thrown::NoValues },
	{ 8, nullptr, Thrown::NoValuesDefault },
	{ 2, message, Thrown::Invalid },
	{ 2, nullptr, Thrown::InvalidDefault },
	{ 5, message, Thrown::TooMany },
	// Reasons the conversions never distinguish: the message is not used.
	{ 1, message, Thrown::NoValuesDefault },
	{ 6, message, Thrown::NoValuesDefault },
	{ 7, message, Thrown::NoValuesDefault },
	{ -1, message, Thrown::NoValuesDefault },
	{ 9, message, Thrown::NoValuesDefault },
};

TEST(OoValue, DefaultHasNoValueAndReasonUnknown) {
	Value<std::vector<std::string>> value;
	EXPECT_FALSE(value.hasValue());
	// Reason 8 is the starting state, so reading a value that was never set takes the no-values
	// path.
	EXPECT_EQ(value.getNoValueReason(), 8);
	EXPECT_EQ(value.getNoValueMessage(), nullptr);
	EXPECT_THROW(value.getValue(), NoValuesAvailableException);
}

TEST(OoValue, GetValueThrowsPerReason) {
	for (const ReasonCase &c : reasonCases) {
		SCOPED_TRACE(c.reason);
		Value<int> value;
		value.setNoValueReason(c.reason, c.message);
		// The catch clauses sort the outcome by exception type, and each then checks that the case
		// expected that type. An exception of another type leaves the test body and fails it.
		try {
			value.getValue();
			FAIL() << "no exception";
		}
		catch (const NoValuesAvailableException &e) {
			EXPECT_TRUE(c.expected == Thrown::NoValues || c.expected == Thrown::NoValuesDefault);
			EXPECT_STREQ(e.what(), c.expected == Thrown::NoValues
				? message : "No values are available for the property requested");
		}
		catch (const InvalidPropertyException &e) {
			EXPECT_TRUE(c.expected == Thrown::Invalid || c.expected == Thrown::InvalidDefault);
			EXPECT_STREQ(e.what(), c.expected == Thrown::Invalid
				? message : "Requested property is not available");
		}
		catch (const TooManyValuesException &e) {
			// Only the type is checked for this reason, not its text.
			EXPECT_EQ(c.expected, Thrown::TooMany);
		}
	}
}

TEST(OoValue, ValueIsReturnedWhenSetAndCopiesAreIndependent) {
	Value<std::string> value;
	value.setValue("a|b");
	Value<std::string> copy = value;
	// Changing the original after the copy must not reach the copy, which keeps "a|b".
	value.setValue("c");
	EXPECT_TRUE(copy.hasValue());
	EXPECT_EQ(copy.getValue(), "a|b");
	EXPECT_EQ(value.getValue(), "c");
}

}
