// CollectionConfig handles and the required properties request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CollectionConfig.hpp"
#include "RequiredPropertiesConfig.hpp"

using namespace Quorvex::Common;

namespace {

// Checks two wrappers against the core structures they write to. The first two tests contrast a
// CollectionConfig built over a caller's setting, where every handle and copied handle edits the
// same structure, with one built without a setting, where a copy carries a separate value. The
// last two look straight at the core request behind RequiredPropertiesConfig, once for a filled
// list and once for the ways of giving no names.
TEST(OoCollectionConfig, HandlesEditTheSettingInPlace) {
	quorvexCollectionConfig setting = { false, 0, 0 };
	CollectionConfig a(&setting);
	CollectionConfig b(&setting);
	a.setLoaded(5);
	// The setting keeps a flag rather than a count, so 5 is stored as true and reads back as 1.
	EXPECT_EQ(b.getLoaded(), 1u);
	EXPECT_TRUE(setting.loaded);
	b.setLoaded(0);
	EXPECT_EQ(a.getLoaded(), 0u);
	a.setCapacity(1000);
	a.setConcurrency(7);
	CollectionConfig copy = a;
	copy.setConcurrency(9);
	EXPECT_EQ(setting.capacity, 1000u);
	EXPECT_EQ(b.getConcurrency(), 9);
}

TEST(OoCollectionConfig, AHandleWithoutASettingOwnsOne) {
	CollectionConfig own;
	EXPECT_EQ(own.getLoaded(), 0u);
	EXPECT_EQ(own.getCapacity(), 0u);
	own.setCapacity(12);
	CollectionConfig copy = own;
	copy.setCapacity(13);
	EXPECT_EQ(own.getCapacity(), 12u);
	EXPECT_EQ(copy.getCapacity(), 13u);
	CollectionConfig fromNull(nullptr);
	fromNull.setConcurrency(4);
	EXPECT_EQ(fromNull.getConcurrency(), 4);
	fromNull = own;
	EXPECT_EQ(fromNull.getCapacity(), 12u);
}

TEST(OoRequiredProperties, NamesAreCopiedIntoTheCoreRequest) {
	std::vector<std::string> names = { "IsMobile", "BrowserName", "PlatformName" };
	RequiredPropertiesConfig config(&names);
	// Emptying the caller's list before the first read shows that the names were copied during
	// construction.
	names.clear();
	EXPECT_EQ(config.getProperties(),
		(std::vector<std::string>{ "IsMobile", "BrowserName", "PlatformName" }));
	const quorvexPropertiesRequired *core = config.getConfig();
	ASSERT_EQ(core->count, 3);
	EXPECT_STREQ(core->array[1], "BrowserName");
	EXPECT_EQ(core->string, nullptr);
	EXPECT_EQ(core->existing, nullptr);
}

TEST(OoRequiredProperties, EmptyOrNullListsAskForEveryProperty) {
	std::vector<std::string> empty;
	RequiredPropertiesConfig fromEmpty(&empty);
	RequiredPropertiesConfig fromNull(nullptr);
	RequiredPropertiesConfig none;
	for (const RequiredPropertiesConfig *config : { &fromEmpty, &fromNull, &none }) {
		EXPECT_EQ(config->getConfig()->count, 0);
		EXPECT_EQ(config->getConfig()->array, nullptr);
		EXPECT_TRUE(config->getProperties().empty());
	}
}

}
