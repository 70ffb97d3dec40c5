/* The metadata of an engine's data set: collections of its components, properties,
 * profiles and values, and the relations between them. Every operation returns a new
 * object the caller owns, or null where there is none. The object holds a share of
 * the engine's resource manager; the collections it returns keep the data set they
 * read in use, so they stay valid across reloads. */
#ifndef QUORVEX_META_DATA_HPP
#define QUORVEX_META_DATA_HPP

#include <memory>
#include <string>
#include "Collection.hpp"
#include "EntityMetaData.hpp"
#include "resource.h"

namespace Quorvex::Common {

class MetaData {
public:
	explicit MetaData(std::shared_ptr<quorvexResourceManager> manager)
		: manager(std::move(manager)) {}
	MetaData(const MetaData &) = delete;
	MetaData &operator=(const MetaData &) = delete;
	virtual ~MetaData() = default;

	virtual std::unique_ptr<Collection<byte, ComponentMetaData>> getComponents() = 0;
	virtual std::unique_ptr<Collection<std::string, PropertyMetaData>> getProperties() = 0;
	virtual std::unique_ptr<Collection<uint32_t, ProfileMetaData>> getProfiles() = 0;
	virtual std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> getValues() = 0;
	virtual std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> getValuesForProperty(
		const PropertyMetaData *property) = 0;
	virtual std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> getValuesForProfile(
		const ProfileMetaData *profile) = 0;
	virtual std::unique_ptr<ComponentMetaData> getComponentForProfile(
		const ProfileMetaData *profile) = 0;
	virtual std::unique_ptr<ComponentMetaData> getComponentForProperty(
		const PropertyMetaData *property) = 0;
	virtual std::unique_ptr<ProfileMetaData> getDefaultProfileForComponent(
		const ComponentMetaData *component) = 0;
	virtual std::unique_ptr<ValueMetaData> getDefaultValueForProperty(
		const PropertyMetaData *property) = 0;
	virtual std::unique_ptr<Collection<std::string, PropertyMetaData>> getPropertiesForComponent(
		const ComponentMetaData *component) = 0;
	virtual std::unique_ptr<PropertyMetaData> getPropertyForValue(const ValueMetaData *value) = 0;
	virtual std::unique_ptr<Collection<std::string, PropertyMetaData>> getPropertiesUsedByProperty(
		const PropertyMetaData *property) = 0;

protected:
	std::shared_ptr<quorvexResourceManager> manager;
};

}

#endif
