// ResultsBase: property lookups and the typed conversions, over a results class
// whose values are given by the test.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ResultsBase.hpp"

using namespace Quorvex::Common;

namespace {

// An available-properties list over string records built in memory.
class Available {
public:
	// Works in two passes: all records are built first, and only then are pointers to their bytes
	// put into the items. Names keep the order given, and nothing here checks that they are
	// sorted.
	explicit Available(const std::vector<std::string> &sortedNames) {
		for (const std::string &name : sortedNames) {
			// A record is a 2-byte size, the text and a NUL. "Beta" takes 7 bytes and stores the
			// size 5, because the size counts the NUL but not itself.
			std::vector<uint8_t> record(2 + name.size() + 1, 0);
			int16_t size = (int16_t)(name.size() + 1);
			std::memcpy(record.data(), &size, 2);
			std::memcpy(record.data() + 2, name.c_str(), name.size() + 1);
			records.push_back(std::move(record));
		}
		items.resize(records.size());
		for (size_t i = 0; i < records.size(); i++) {
			items[i] = {};
			// The property index is simply the position in the list.
			items[i].propertyIndex = (uint32_t)i;
			items[i].name.data.ptr = records[i].data();
			items[i].name.data.used = (uint32_t)records[i].size();
		}
		list.count = list.capacity = (uint32_t)items.size();
		list.items = items.data();
	}
	// The pointer leads into this object, which must therefore outlive the results built on it.
	const quorvexPropertiesAvailable *get() const { return &list; }

private:
	std::vector<std::vector<uint8_t>> records;
	std::vector<quorvexPropertyAvailable> items;
	quorvexPropertiesAvailable list = {};
};

static const char reasonMessage[] = "no values, reason message";

// Supplies canned values through the virtual methods while the base class does the lookups and
// conversions. An index can be in three states: mapped to a list, mapped to nullopt (known but
// without values), or absent from the map.
class FakeResults : public ResultsBase {
public:
	FakeResults(const quorvexPropertiesAvailable *available,
		std::map<int, std::optional<std::vector<std::string>>> values)
		: ResultsBase(available, nullptr), values(std::move(values)) {}

protected:
	// Relies on hasValuesFor having answered true for the index: at() throws for an absent one,
	// and dereferencing an empty optional is undefined.
	void fetchValues(int index, std::vector<std::string> &list) override {
		for (const std::string &v : *values.at(index)) list.push_back(v);
	}
	// An empty list still counts as having values; only nullopt or an absent index does not.
	bool hasValuesFor(int index) override {
		auto it = values.find(index);
		return it != values.end() && it->second.has_value();
	}
	const char *noValueMessageFor(int32_t) override { return reasonMessage; }
	// Reason 4 is given for an index in the map and 2 for any other, including -1.
	int32_t noValueReasonFor(int index) override { return values.count(index) ? 4 : 2; }

private:
	std::map<int, std::optional<std::vector<std::string>>> values;
};

using List = std::vector<std::string>;

class OoResults : public testing::Test {
protected:
	Available available{ { "Alpha", "Beta", "Gamma" } };
};

TEST_F(OoResults, PropertyLookupsIgnoreCaseAndCheckRanges) {
	FakeResults results(available.get(), {});
	EXPECT_EQ(results.getAvailableProperties(), 3);
	EXPECT_EQ(results.findPropertyIndex("beta"), 1);
	EXPECT_TRUE(results.containsProperty("GAMMA"));
	EXPECT_FALSE(results.containsProperty("Delta"));
	EXPECT_EQ(results.getProperties(), (List{ "Alpha", "Beta", "Gamma" }));
	EXPECT_EQ(results.getPropertyName(2), "Gamma");
	// The indexes just outside both ends, -1 and 3, give an empty name rather than an error.
	EXPECT_EQ(results.getPropertyName(-1), "");
	EXPECT_EQ(results.getPropertyName(3), "");
}

// One input list with the expected result of each conversion. A nullopt means the conversion must
// report no value.
struct ConversionCase {
	List values;
	std::optional<std::string> asString;
	std::optional<bool> asBool;
	std::optional<int> asInteger;
	std::optional<double> asDouble;
	int32_t singleReason; // reason of the single-value forms without a value
};

// Only the exact text "True" converts to true. Numbers are read from the start of the text as far
// as they go: "  -7.5e1x" gives the integer -7, stopping at the point, and the double -75. An
// integer too large is held at 2147483647. Several values join with "|" as a string but have no
// single-value form.
const ConversionCase conversionCases[] = {
	{ { "True" }, "True", true, 0, 0.0, 0 },
	{ { "true" }, "true", false, 0, 0.0, 0 },
	{ { "12abc" }, "12abc", false, 12, 12.0, 0 },
	{ { "abc" }, "abc", false, 0, 0.0, 0 },
	{ { "  -7.5e1x" }, "  -7.5e1x", false, -7, -75.0, 0 },
	{ { "99999999999" }, "99999999999", false, 2147483647, 99999999999.0, 0 },
	{ { "a", "b" }, "a|b", std::nullopt, std::nullopt, std::nullopt, 5 },
	{ {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 8 },
};

TEST_F(OoResults, TypedConversions) {
	for (const ConversionCase &c : conversionCases) {
		SCOPED_TRACE(c.values.empty() ? std::string("(none)") : c.values[0]);
		// The values are stored under index 0, which is "Alpha"; the list is read by name and the
		// conversions by index.
		FakeResults results(available.get(), { { 0, c.values } });
		Value<List> all = results.getValues("alpha");
		// The list form has a value even when the list is empty, unlike all the conversions below.
		ASSERT_TRUE(all.hasValue());
		EXPECT_EQ(all.getValue(), c.values);

		Value<std::string> s = results.getValueAsString(0);
		EXPECT_EQ(s.hasValue(), c.asString.has_value());
		// Two values still make a string, so the empty list is the one case without a value here,
		// and its reason is always 8.
		if (c.asString) EXPECT_EQ(s.getValue(), *c.asString);
		else EXPECT_EQ(s.getNoValueReason(), 8);

		Value<bool> b = results.getValueAsBool(0);
		Value<int> i = results.getValueAsInteger(0);
		Value<double> d = results.getValueAsDouble(0);
		EXPECT_EQ(b.hasValue(), c.asBool.has_value());
		EXPECT_EQ(i.hasValue(), c.asInteger.has_value());
		EXPECT_EQ(d.hasValue(), c.asDouble.has_value());
		// The table sets the bool, integer and double columns together or not at all, so testing
		// one makes it valid to dereference all three.
		if (c.asBool) {
			EXPECT_EQ(b.getValue(), *c.asBool);
			EXPECT_EQ(i.getValue(), *c.asInteger);
			EXPECT_DOUBLE_EQ(d.getValue(), *c.asDouble);
		}
		else {
			EXPECT_EQ(b.getNoValueReason(), c.singleReason);
			EXPECT_EQ(i.getNoValueReason(), c.singleReason);
			EXPECT_EQ(d.getNoValueMessage(), nullptr);
			// The reason picks the exception: 5 means more than one value, while 8 falls under no
			// values available.
			if (c.singleReason == 5) EXPECT_THROW(b.getValue(), TooManyValuesException);
			else EXPECT_THROW(b.getValue(), NoValuesAvailableException);
		}
	}
}

TEST_F(OoResults, MissingValuesCarryTheReasonAndMessage) {
	// Index 1 is in the map without a list, so hasValuesFor is false and the reason becomes 4.
	FakeResults results(available.get(), { { 1, std::nullopt } });
	Value<int> noValues = results.getValueAsInteger("Beta");
	EXPECT_FALSE(noValues.hasValue());
	EXPECT_EQ(noValues.getNoValueReason(), 4);
	EXPECT_STREQ(noValues.getNoValueMessage(), reasonMessage);

	// An unknown name is answered as index -1.
	Value<List> unknown = results.getValues("Delta");
	// Index -1 is not in the map, so the reason is 2, which getValue turns into the
	// invalid-property exception.
	EXPECT_EQ(unknown.getNoValueReason(), 2);
	EXPECT_THROW(unknown.getValue(), InvalidPropertyException);
}

}
