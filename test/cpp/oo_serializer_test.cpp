// ResultsHashSerializer: the JSON of all values and the growth of its buffer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineHash.hpp"
#include "ResultsHashSerializer.hpp"
#include "fixture.h"

using namespace Quorvex::Common;
using namespace Quorvex::DeviceDetection::Hash;

namespace {

const char iPhone[] = "Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 "
	"(KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1";

// Runs one set of evidence through an engine limited to three properties. The members are declared
// so that results are destroyed before the engine, and the engine before the configurations it was
// given.
class OoSerializer : public testing::Test {
protected:
	void SetUp() override {
		std::vector<std::string> names = { "IsMobile", "HardwareName", "BrowserName" };
		config.setUsePerformanceGraph(true);
		properties = std::make_unique<RequiredPropertiesConfig>(&names);
		engine = std::make_unique<EngineHash>(fixture::path("basic"), &config, properties.get());
		results = engine->process(iPhone);
		// Written with the default buffer size. The first test checks this text literally; the
		// growth tests compare against it.
		expected = ResultsHashSerializer().allValuesJson(results.get());
	}

	ConfigHash config;
	std::unique_ptr<RequiredPropertiesConfig> properties;
	std::unique_ptr<EngineHash> engine;
	std::unique_ptr<ResultsHash> results;
	std::string expected;
};

TEST_F(OoSerializer, WritesEveryAvailablePropertyInOrder) {
	// Properties come out by name, not in the order requested. Several values form an array, a
	// single value is a plain string, and a boolean is written as the string "True".
	EXPECT_EQ(expected, R"({"BrowserName":"Safari","HardwareName":["iPhone 12","iPhone 12 Pro"],)"
		R"("IsMobile":"True"})");
	EXPECT_EQ(ResultsHashSerializer().allValuesJson(nullptr), "");
	// Values read afterwards are unaffected by the serializer's reads.
	EXPECT_EQ(results->getValueAsString("BrowserName").getValue(), "Safari");
}

TEST_F(OoSerializer, SmallBuffersGrowOnceToWhatIsNeeded) {
	// One byte more than the text, for the terminating NUL: 87 characters need 88.
	const size_t needed = expected.size() + 1;
	// Doubling 16 gives 32, so this makes sure that doubling alone would not be enough for the
	// first case.
	ASSERT_GT(needed, 32u);

	ResultsHashSerializer small(16);
	EXPECT_EQ(small.allValuesJson(results.get()), expected);
	EXPECT_EQ(small.getSize(), needed);

	ResultsHashSerializer exact(needed);
	EXPECT_EQ(exact.allValuesJson(results.get()), expected);
	EXPECT_EQ(exact.getSize(), needed);

	// One byte short, 87 in place of 88, and the buffer doubles to 174: growth takes the larger of
	// the doubled size and the size needed.
	ResultsHashSerializer oneShort(needed - 1);
	EXPECT_EQ(oneShort.allValuesJson(results.get()), expected);
	EXPECT_EQ(oneShort.getSize(), 2 * (needed - 1));

	// Starting from zero must also reach a usable size, although doubling zero gives nothing.
	ResultsHashSerializer empty(0);
	EXPECT_EQ(empty.allValuesJson(results.get()), expected);
}

}
