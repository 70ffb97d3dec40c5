/* The metadata of the Hash engine's active data set. Each query reads the data set
 * active at the time of the call; collections it returns keep that data set in use.
 * A null record argument gives null, or an empty collection. */
#ifndef QUORVEX_DATA_SET_META_DATA_HPP
#define QUORVEX_DATA_SET_META_DATA_HPP

#include "MetaData.hpp"
#include "MetaDataCollections.hpp"

namespace Quorvex::DeviceDetection::Hash {

class DataSetMetaData : public Common::MetaData {
public:
	using Common::MetaData::MetaData;

	std::unique_ptr<Collection<byte, ComponentMetaData>> getComponents() override;
	std::unique_ptr<Collection<std::string, PropertyMetaData>> getProperties() override;
	std::unique_ptr<Collection<uint32_t, ProfileMetaData>> getProfiles() override;
	std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> getValues() override;
	std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> getValuesForProperty(
		const PropertyMetaData *property) override;
	std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> getValuesForProfile(
		const ProfileMetaData *profile) override;
	std::unique_ptr<ComponentMetaData> getComponentForProfile(const ProfileMetaData *profile) override;
	std::unique_ptr<ComponentMetaData> getComponentForProperty(const PropertyMetaData *property) override;
	std::unique_ptr<ProfileMetaData> getDefaultProfileForComponent(
		const ComponentMetaData *component) override;
	std::unique_ptr<ValueMetaData> getDefaultValueForProperty(const PropertyMetaData *property) override;
	std::unique_ptr<Collection<std::string, PropertyMetaData>> getPropertiesForComponent(
		const ComponentMetaData *component) override;
	std::unique_ptr<PropertyMetaData> getPropertyForValue(const ValueMetaData *value) override;
	std::unique_ptr<Collection<std::string, PropertyMetaData>> getPropertiesUsedByProperty(
		const PropertyMetaData *property) override;
};

}

#endif
