/* Metadata queries of the Hash engine; relations go through a temporary collection
 * over the active data set. */
#include "DataSetMetaData.hpp"

#include "Exceptions.hpp"

using namespace Quorvex::DeviceDetection::Hash;
using Quorvex::Common::NativeBoundary;

// Each call builds a new collection that the caller owns; the manager is handed over as a plain
// pointer. The three getters below work the same way.
std::unique_ptr<Collection<byte, ComponentMetaData>> DataSetMetaData::getComponents() {
	return NativeBoundary([this] { return std::make_unique<ComponentCollection>(manager.get()); });
}

std::unique_ptr<Collection<std::string, PropertyMetaData>> DataSetMetaData::getProperties() {
	return NativeBoundary([this] { return std::make_unique<PropertyCollection>(manager.get()); });
}

std::unique_ptr<Collection<uint32_t, ProfileMetaData>> DataSetMetaData::getProfiles() {
	return NativeBoundary([this] { return std::make_unique<ProfileCollection>(manager.get()); });
}

std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> DataSetMetaData::getValues() {
	return NativeBoundary([this] { return std::make_unique<ValueCollection>(manager.get()); });
}

// Restricts the values to one property. The pointer goes to the collection as it is, without a
// null check here.
std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> DataSetMetaData::getValuesForProperty(
	const PropertyMetaData *property) {
	return NativeBoundary([&] {
		return std::make_unique<PropertyValueCollection>(manager.get(), property);
	});
}

std::unique_ptr<Collection<ValueMetaDataKey, ValueMetaData>> DataSetMetaData::getValuesForProfile(
	const ProfileMetaData *profile) {
	return NativeBoundary([&] {
		return std::make_unique<ProfileValueCollection>(manager.get(), profile);
	});
}

// Null in gives null out. Otherwise the profile's component id is looked up in a collection that
// lives only for this expression, while the returned metadata belongs to the caller.
std::unique_ptr<ComponentMetaData> DataSetMetaData::getComponentForProfile(const ProfileMetaData *profile) {
	return profile == nullptr ? nullptr : getComponents()->getByKey(profile->getComponentId());
}

std::unique_ptr<ComponentMetaData> DataSetMetaData::getComponentForProperty(const PropertyMetaData *property) {
	return property == nullptr ? nullptr : getComponents()->getByKey(property->getComponentId());
}

// The component stores just the id of its default profile, which is the key of the profiles
// collection.
std::unique_ptr<ProfileMetaData> DataSetMetaData::getDefaultProfileForComponent(
	const ComponentMetaData *component) {
	return component == nullptr ? nullptr : getProfiles()->getByKey(component->getDefaultProfileId());
}

std::unique_ptr<ValueMetaData> DataSetMetaData::getDefaultValueForProperty(const PropertyMetaData *property) {
	if (property == nullptr) {
		return nullptr;
	}
	// The key needs both parts, because a value name such as "True" can occur under several
	// properties.
	return getValues()->getByKey(ValueMetaDataKey(property->getName(), property->getDefaultValue()));
}

std::unique_ptr<PropertyMetaData> DataSetMetaData::getPropertyForValue(const ValueMetaData *value) {
	// The value's key carries its property's name, which is also the key of the properties
	// collection.
	return value == nullptr ? nullptr : getProperties()->getByKey(value->getKey().getPropertyName());
}

// Scans all properties and keeps those with the component's id, in index order, so the cost grows
// with the number of properties in the data set.
std::unique_ptr<Collection<std::string, PropertyMetaData>> DataSetMetaData::getPropertiesForComponent(
	const ComponentMetaData *component) {
	return NativeBoundary([&] {
		std::vector<std::shared_ptr<PropertyMetaData>> list;
		// A null component or no active data set skips the scan, and the caller gets an empty
		// collection rather than null.
		if (component != nullptr && manager->active.load() != nullptr) {
			auto properties = getProperties();
			for (uint32_t i = 0; i < properties->getSize(); i++) {
				std::shared_ptr<PropertyMetaData> property = properties->getByIndex(i);
				// An index that yields no metadata is skipped, so the list holds no null entries.
				if (property && property->getComponentId() == component->getComponentId()) {
					list.push_back(std::move(property));
				}
			}
		}
		// The list is moved into the result, which therefore does not depend on the temporary
		// properties collection.
		return std::make_unique<PropertyListCollection>(std::move(list));
	});
}

// Turns the property's evidence property indexes into metadata, in the order they are given and
// without removing duplicates. A null property or no active data set gives an empty collection.
std::unique_ptr<Collection<std::string, PropertyMetaData>> DataSetMetaData::getPropertiesUsedByProperty(
	const PropertyMetaData *property) {
	return NativeBoundary([&] {
		std::vector<std::shared_ptr<PropertyMetaData>> list;
		if (property != nullptr && manager->active.load() != nullptr) {
			auto properties = getProperties();
			for (uint32_t index : property->getEvidenceProperties()) {
				// Valid indexes end one below the size: with 10 properties, index 10 is passed
				// over and the rest are still returned.
				if (index >= properties->getSize()) {
					continue;
				}
				std::shared_ptr<PropertyMetaData> used = properties->getByIndex(index);
				if (used) {
					list.push_back(std::move(used));
				}
			}
		}
		return std::make_unique<PropertyListCollection>(std::move(list));
	});
}
