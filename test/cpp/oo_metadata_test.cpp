// Metadata of the Hash engine over the basic fixture: records, the seven
// collections, relation queries, and the edges where an argument or an index
// points at nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineHash.hpp"
#include "Exceptions.hpp"
#include "fixture.h"

using namespace Quorvex::Common;
using namespace Quorvex::DeviceDetection::Hash;

namespace {

// Each test gets its own engine over the basic data set, so no state passes from one test to the
// next. SetUp has to create the engine before it can ask for the metadata, which every later query
// goes through.
class OoMetaData : public testing::Test {
protected:
	void SetUp() override {
		engine = std::make_unique<EngineHash>(fixture::path("basic"), &config, &properties);
		metadata = engine->getMetaData();
	}

	// Looks a record up by exact name and hands ownership to the caller. The result is null when
	// no name matches, so a test that dereferences it directly relies on the name being in the
	// basic data.
	std::unique_ptr<PropertyMetaData> property(const std::string &name) {
		return metadata->getProperties()->getByKey(name);
	}

	// Declared before the engine because the engine is given the addresses of both objects.
	// Members are destroyed in reverse order, so the engine goes first.
	ConfigHash config;
	RequiredPropertiesConfig properties;
	std::unique_ptr<EngineHash> engine;
	// A plain pointer obtained from the engine; the fixture does not delete it.
	MetaData *metadata = nullptr;
};

TEST_F(OoMetaData, PropertyRecords) {
	std::unique_ptr<PropertyMetaData> vendor = property("HardwareVendor");
	// A fatal assertion, since the lines below dereference the pointer.
	ASSERT_NE(vendor, nullptr);
	EXPECT_EQ(vendor->getType(), "string");
	EXPECT_EQ(vendor->getCategory(), "Device");
	EXPECT_EQ(vendor->getDescription(), "The company that makes the device.");
	EXPECT_EQ(vendor->getUrl(), "https://quorvex.example/properties/HardwareVendor");
	// The parentheses around the vector are needed: the preprocessor would otherwise split the
	// macro arguments at the commas inside the braces.
	EXPECT_EQ(vendor->getDataFilesWherePresent(),
		(std::vector<std::string>{ "Lite", "Premium", "Enterprise" }));
	EXPECT_EQ(vendor->getDisplayOrder(), 10);
	EXPECT_TRUE(vendor->getIsMandatory());
	EXPECT_TRUE(vendor->getAvailable());
	EXPECT_EQ(property("HardwareName")->getType(), "string[]");
	EXPECT_EQ(property("ScreenPixelsWidth")->getType(), "int");
	EXPECT_EQ(property("IsMobile")->getType(), "bool");
	EXPECT_EQ(property("JavaScriptHardwareProfile")->getType(), "javascript");

	// Names compare exactly here, while results find any letter case.
	EXPECT_EQ(property("hardwarevendor"), nullptr);
	// Even empty evidence gives a results object that can be asked about its properties.
	EXPECT_TRUE(engine->process("")->containsProperty("hardwarevendor"));
}

TEST_F(OoMetaData, ComponentsAndProfiles) {
	auto components = metadata->getComponents();
	ASSERT_EQ(components->getSize(), 4u);
	// An index equal to the size is the first one past the end. This collection answers it with
	// null, whereas profiles and properties throw, as checked at the end of the test.
	EXPECT_EQ(components->getByIndex(components->getSize()), nullptr);
	std::unique_ptr<ComponentMetaData> hardware = components->getByKey(1);
	ASSERT_NE(hardware, nullptr);
	EXPECT_EQ(hardware->getName(), "HardwarePlatform");
	EXPECT_EQ(hardware->getComponentIdAsInt(), 1);
	EXPECT_EQ(hardware->getDefaultProfileId(), 17779u);
	EXPECT_EQ(components->getByKey(9), nullptr);

	auto profiles = metadata->getProfiles();
	EXPECT_EQ(profiles->getSize(), 50u);
	// Profile 12280 belongs to component 1, the hardware platform read above.
	std::unique_ptr<ProfileMetaData> iPhone = profiles->getByKey(12280);
	ASSERT_NE(iPhone, nullptr);
	EXPECT_EQ(iPhone->getComponentId(), 1);
	EXPECT_EQ(profiles->getByKey(424242), nullptr);
	// Id 0 is not handled like an unknown id: 424242 gives null, while 0 throws with the text of
	// the empty-profile status. FAIL() keeps a plain return from passing unnoticed.
	try {
		profiles->getByKey(0);
		FAIL();
	}
	catch (const FatalException &e) {
		// The message is handed over as allocated memory, so it is released with free once
		// compared.
		char *text = quorvexStatusGetMessage(STATUS_EMPTY_PROFILE, nullptr);
		// Searching backwards from position 0 can match only at the start, so this tests that
		// what() begins with the status text and allows more text after it.
		EXPECT_EQ(std::string(e.what()).rfind(text, 0), 0u);
		free(text);
	}
	EXPECT_NE(profiles->getByIndex(0), nullptr);
	// Valid profile indexes end at size - 1, so 49 is the last of 50 and index 50 throws.
	EXPECT_THROW(profiles->getByIndex(profiles->getSize()), FatalException);
	EXPECT_THROW(metadata->getProperties()->getByIndex(1000), FatalException);
}

TEST_F(OoMetaData, ValuesOfPropertiesAndProfiles) {
	std::unique_ptr<PropertyMetaData> deviceType = property("DeviceType");
	auto values = metadata->getValuesForProperty(deviceType.get());
	// With five values the valid indexes are 0 to 4; index 5 below gives null rather than an
	// exception.
	ASSERT_EQ(values->getSize(), 5u);
	EXPECT_EQ(values->getByIndex(5), nullptr);
	// A value is identified by property name and value name together, so the key carries both.
	std::unique_ptr<ValueMetaData> mobile = values->getByKey(ValueMetaDataKey("DeviceType", "Mobile"));
	ASSERT_NE(mobile, nullptr);
	EXPECT_EQ(mobile->getDescription(), "A mobile phone.");
	EXPECT_EQ(mobile->getUrl(), "https://quorvex.example/values/DeviceType/Mobile");
	// The collection is limited to DeviceType. The same IsMobile key is missing here but found in
	// the collection of all values on the next line.
	EXPECT_EQ(values->getByKey(ValueMetaDataKey("IsMobile", "True")), nullptr);
	EXPECT_EQ(metadata->getValues()->getByKey(ValueMetaDataKey("IsMobile", "True"))->getName(), "True");

	std::unique_ptr<ValueMetaData> defaultValue = metadata->getDefaultValueForProperty(deviceType.get());
	ASSERT_NE(defaultValue, nullptr);
	EXPECT_EQ(defaultValue->getName(), "Unknown");
	// Goes from the property to its default value and back, which must end at the property it
	// started from.
	EXPECT_EQ(metadata->getPropertyForValue(defaultValue.get())->getName(), "DeviceType");

	std::unique_ptr<ProfileMetaData> iPhone = metadata->getProfiles()->getByKey(12280);
	auto profileValues = metadata->getValuesForProfile(iPhone.get());
	EXPECT_GT(profileValues->getSize(), 0u);
	EXPECT_EQ(profileValues->getByIndex(profileValues->getSize()), nullptr);
	// A profile can hold several values but not every value of a property: iPhone 12 Pro belongs
	// to profile 12280 and iPhone 13 does not.
	EXPECT_NE(profileValues->getByKey(ValueMetaDataKey("HardwareName", "iPhone 12 Pro")), nullptr);
	EXPECT_EQ(profileValues->getByKey(ValueMetaDataKey("HardwareName", "iPhone 13")), nullptr);
	EXPECT_EQ(metadata->getComponentForProfile(iPhone.get())->getName(), "HardwarePlatform");
}

TEST_F(OoMetaData, RelationsBetweenComponentsAndProperties) {
	std::unique_ptr<ComponentMetaData> browser = metadata->getComponents()->getByKey(3);
	auto browserProperties = metadata->getPropertiesForComponent(browser.get());
	EXPECT_EQ(browserProperties->getSize(), 4u);
	EXPECT_NE(browserProperties->getByKey("BrowserName"), nullptr);
	EXPECT_EQ(browserProperties->getByIndex(4), nullptr);
	EXPECT_EQ(metadata->getDefaultProfileForComponent(browser.get())->getProfileId(), 39999u);
	// The reverse of the component query above: BrowserName was found under component 3 and must
	// lead back to it.
	EXPECT_EQ(metadata->getComponentForProperty(property("BrowserName").get())->getName(), "Browser");

	// Checks that both names are present without checking the size, so further related properties
	// would not fail the test.
	auto used = metadata->getPropertiesUsedByProperty(property("ScreenPixelsWidth").get());
	EXPECT_NE(used->getByKey("ScreenPixelsWidthJavaScript"), nullptr);
	EXPECT_NE(used->getByKey("JavaScriptHardwareProfile"), nullptr);
}

// Queries for a single record answer null with null. Queries for a collection answer with an empty
// one, so a caller can ask for its size or look something up without a null check first.
TEST_F(OoMetaData, NullArgumentsGiveNullOrEmptyCollections) {
	EXPECT_EQ(metadata->getComponentForProfile(nullptr), nullptr);
	EXPECT_EQ(metadata->getComponentForProperty(nullptr), nullptr);
	EXPECT_EQ(metadata->getDefaultProfileForComponent(nullptr), nullptr);
	EXPECT_EQ(metadata->getDefaultValueForProperty(nullptr), nullptr);
	EXPECT_EQ(metadata->getPropertyForValue(nullptr), nullptr);
	EXPECT_EQ(metadata->getPropertiesForComponent(nullptr)->getSize(), 0u);
	EXPECT_EQ(metadata->getPropertiesUsedByProperty(nullptr)->getSize(), 0u);
	auto noValues = metadata->getValuesForProperty(nullptr);
	EXPECT_EQ(noValues->getSize(), 0u);
	EXPECT_EQ(noValues->getByIndex(0), nullptr);
	EXPECT_EQ(noValues->getByKey(ValueMetaDataKey("DeviceType", "Mobile")), nullptr);
	EXPECT_EQ(metadata->getValuesForProfile(nullptr)->getByIndex(0), nullptr);

	// A property this data set does not have behaves as one without values.
	PropertyMetaData elsewhere("NotInThisFile", {}, "string", "", "", false, 0, false, false,
		false, false, false, "", "", 0, {});
	EXPECT_EQ(metadata->getValuesForProperty(&elsewhere)->getSize(), 0u);
}

TEST(OoMetaDataRecords, KeysAndUtf8Names) {
	// A default-constructed key has the text "invalid" in both parts rather than empty names.
	ValueMetaDataKey invalid;
	EXPECT_EQ(invalid.getPropertyName(), "invalid");
	EXPECT_EQ(invalid.getValueName(), "invalid");
	const unsigned char bytes[] = { 'a', 0xC3, 0xA9, 'b' };
	// The length counts bytes, not characters: 3 takes the 'a' and both bytes of the accented
	// letter and leaves out the 'b'. The array has no terminating NUL, so the length alone marks
	// the end.
	EXPECT_EQ(ValueMetaDataKey("P", bytes, 3).getValueName(), "a\xC3\xA9");
	// A null pointer gives an empty name whatever the length says, and so does a negative length
	// with valid bytes.
	EXPECT_EQ(ValueMetaDataKey("P", nullptr, 12).getValueName(), "");
	EXPECT_EQ(ValueMetaDataKey("P", bytes, -1).getValueName(), "");
	ValueMetaData value(ValueMetaDataKey("P", "caf\xC3\xA9"), "", "");
	// Four characters become five bytes because the last one takes two in UTF-8. No terminator is
	// included.
	EXPECT_EQ(value.getUtf8ValueName(), (std::vector<uint8_t>{ 'c', 'a', 'f', 0xC3, 0xA9 }));
}

}
