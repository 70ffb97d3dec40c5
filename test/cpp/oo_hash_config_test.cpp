// ConfigHash: the preset setters copy only what they own, the collection views
// edit the configuration in place, and the concurrency is the smallest of eight.
#include <gtest/gtest.h>

#include <cstring>

#include "ConfigHash.hpp"

using namespace Quorvex::DeviceDetection::Hash;

namespace {

// Compares ConfigHash with the core presets and with the core structure behind it. sameSetting
// checks one collection setting field by field, and the preset test applies it to every collection
// that a preset setter copies. The later tests change values through the handles or the plain
// setters and read them back from either side.
bool sameSetting(const quorvexCollectionConfig &a, const quorvexCollectionConfig &b) {
	return a.loaded == b.loaded && a.capacity == b.capacity && a.concurrency == b.concurrency;
}

TEST(OoConfigHash, StartsAsBalanced) {
	ConfigHash config;
	const quorvexConfigHash *balanced = quorvexConfigHashGetPreset(HASH_CONFIG_BALANCED);
	EXPECT_TRUE(sameSetting(config.getConfig()->nodes, balanced->nodes));
	EXPECT_EQ(config.getUsePredictiveGraph(), balanced->usePredictiveGraph);
	EXPECT_EQ(config.getMaxMatchedUserAgentLength(), (int)balanced->maxMatchedUserAgentLength);
	EXPECT_FALSE(config.getUseTempFile());
}

TEST(OoConfigHash, PresetsCopyOnlyMemoryAndCollectionSettings) {
	// Pairs each setter, held as a member function pointer, with the core preset it is expected to
	// copy from.
	struct { void (ConfigHash::*apply)(); quorvexConfigHashPreset preset; } presets[] = {
		{ &ConfigHash::setMaxPerformance, HASH_CONFIG_MAX_PERFORMANCE },
		{ &ConfigHash::setHighPerformance, HASH_CONFIG_HIGH_PERFORMANCE },
		{ &ConfigHash::setLowMemory, HASH_CONFIG_LOW_MEMORY },
		{ &ConfigHash::setBalanced, HASH_CONFIG_BALANCED },
		{ &ConfigHash::setBalancedTemp, HASH_CONFIG_BALANCED_TEMP },
	};
	for (auto &p : presets) {
		SCOPED_TRACE(p.preset);
		ConfigHash config;
		quorvexConfigHash *core = config.getConfig();
		// These four values are planted before the setter runs. They lie outside what a preset may
		// touch and have to be found unchanged afterwards.
		config.setUseTempFile(true);
		core->b.propertyValueIndex = false;
		core->rootNodes = { false, 7, 7 };
		config.setDrift(3);
		(config.*p.apply)();
		const quorvexConfigHash *preset = quorvexConfigHashGetPreset(p.preset);
		EXPECT_EQ(core->b.allInMemory, preset->b.allInMemory);
		// Member pointers let one loop compare all eight copied collections. rootNodes is left out
		// because the setters do not copy it. A collection added to the setters needs an entry
		// here to be covered.
		for (auto member : { &quorvexConfigHash::strings, &quorvexConfigHash::components,
				&quorvexConfigHash::maps, &quorvexConfigHash::properties, &quorvexConfigHash::values,
				&quorvexConfigHash::profiles, &quorvexConfigHash::nodes,
				&quorvexConfigHash::profileOffsets }) {
			EXPECT_TRUE(sameSetting(core->*member, preset->*member));
		}
		EXPECT_TRUE(config.getUseTempFile());
		EXPECT_FALSE(core->b.propertyValueIndex);
		EXPECT_TRUE(sameSetting(core->rootNodes, { false, 7, 7 }));
		EXPECT_EQ(config.getDrift(), 3);
	}
	ConfigHash untouched;
	// Even this setter leaves the temporary file flag off on a fresh configuration; a caller who
	// wants a temporary file has to call setUseTempFile.
	untouched.setBalancedTemp();
	EXPECT_FALSE(untouched.getUseTempFile());
}

TEST(OoConfigHash, ConcurrencyIsTheSmallestOfTheViewedCollections) {
	ConfigHash config;
	config.setConcurrency(10);
	EXPECT_EQ(config.getConcurrency(), 10);
	// getNodes returns a handle by value, but the write lands in the configuration. With the other
	// collections at 10 and the nodes at 3, the smallest is 3.
	config.getNodes().setConcurrency(3);
	EXPECT_EQ(config.getConcurrency(), 3);
	const Quorvex::Common::ConfigBase &base = config;
	// The same answer through a const base reference shows that the virtual call reaches the
	// ConfigHash version.
	EXPECT_EQ(base.getConcurrency(), 3);
	// The root nodes setting has no view and does not count.
	config.getConfig()->rootNodes.concurrency = 1;
	EXPECT_EQ(config.getConcurrency(), 3);

	Quorvex::Common::CollectionConfig a = config.getStrings();
	Quorvex::Common::CollectionConfig b = config.getStrings();
	a.setCapacity(123);
	EXPECT_EQ(b.getCapacity(), 123u);
	EXPECT_EQ(config.getConfig()->strings.capacity, 123u);
}

TEST(OoConfigHash, DeviceDetectionFields) {
	ConfigHash config;
	config.setUpdateMatchedUserAgent(false);
	config.setMaxMatchedUserAgentLength(64);
	config.setAllowUnmatched(true);
	EXPECT_FALSE(config.getConfig()->updateMatchedUserAgent);
	EXPECT_EQ(config.getConfig()->maxMatchedUserAgentLength, 64u);
	EXPECT_TRUE(config.getAllowUnmatched());
	// A negative length is stored as 0 instead of wrapping round to a huge unsigned number.
	config.setMaxMatchedUserAgentLength(-1);
	EXPECT_EQ(config.getMaxMatchedUserAgentLength(), 0);
	config.setTraceRoute(true);
	config.setDifference(-2);
	EXPECT_TRUE(config.getConfig()->traceRoute);
	// Unlike the length, the difference keeps its sign.
	EXPECT_EQ(config.getDifference(), -2);
}

}
