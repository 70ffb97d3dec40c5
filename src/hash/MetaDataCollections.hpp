/* The metadata collections of a Hash data set. Each one that reads the data set
 * takes a reference on it when made and gives it back when destroyed, so it keeps
 * answering from the data set it was made from after a reload; a new collection
 * reads the new data set. PropertyListCollection holds copies of its records and
 * no reference. One thread at a time per collection. */
#ifndef QUORVEX_META_DATA_COLLECTIONS_HPP
#define QUORVEX_META_DATA_COLLECTIONS_HPP

#include <memory>
#include <string>
#include <vector>
#include "component.h"
#include "hash.h"
#include "profile.h"
#include "value.h"
#include "Collection.hpp"
#include "EntityMetaData.hpp"

namespace Quorvex::DeviceDetection::Hash {

using Common::byte;
using Common::Collection;
using Common::ComponentMetaData;
using Common::ProfileMetaData;
using Common::PropertyMetaData;
using Common::ValueMetaData;
using Common::ValueMetaDataKey;

/* A reference on the active data set of a manager, given back on destruction.
 * Throws std::runtime_error when the manager has no active data set. */
class DataSetReference {
public:
	explicit DataSetReference(quorvexResourceManager *manager);
	DataSetReference(const DataSetReference &) = delete;
	DataSetReference &operator=(const DataSetReference &) = delete;
	~DataSetReference();
	quorvexDataSetHash *get() const { return dataSet; }

private:
	quorvexDataSetHash *dataSet;
};

/* Builders of records from data file records; they read through fresh exception
 * records and throw FatalException when a read fails. */
namespace MetaDataRecords {
PropertyMetaData property(quorvexDataSetHash *dataSet, const quorvexProperty *property);
std::unique_ptr<ComponentMetaData> component(quorvexDataSetHash *dataSet, const quorvexComponent *component);
ProfileMetaData profile(quorvexDataSetHash *dataSet, const quorvexProfile *profile);
std::unique_ptr<ValueMetaData> value(quorvexDataSetHash *dataSet, const quorvexValue *value);
}

class ComponentCollection : public Collection<byte, ComponentMetaData> {
public:
	explicit ComponentCollection(quorvexResourceManager *manager) : reference(manager) {}
	std::unique_ptr<ComponentMetaData> getByIndex(uint32_t index) override;
	std::unique_ptr<ComponentMetaData> getByKey(byte componentId) override;
	uint32_t getSize() override;

private:
	DataSetReference reference;
};

class PropertyCollection : public Collection<std::string, PropertyMetaData> {
public:
	explicit PropertyCollection(quorvexResourceManager *manager) : reference(manager) {}
	std::unique_ptr<PropertyMetaData> getByIndex(uint32_t index) override;
	/* Exact, case-sensitive name comparison. */
	std::unique_ptr<PropertyMetaData> getByKey(std::string name) override;
	uint32_t getSize() override;

private:
	DataSetReference reference;
};

class ProfileCollection : public Collection<uint32_t, ProfileMetaData> {
public:
	explicit ProfileCollection(quorvexResourceManager *manager) : reference(manager) {}
	std::unique_ptr<ProfileMetaData> getByIndex(uint32_t index) override;
	/* Id 0 throws FatalException (an empty profile); an unknown id gives null. */
	std::unique_ptr<ProfileMetaData> getByKey(uint32_t profileId) override;
	uint32_t getSize() override;

private:
	DataSetReference reference;
};

class ValueCollection : public Collection<ValueMetaDataKey, ValueMetaData> {
public:
	explicit ValueCollection(quorvexResourceManager *manager) : reference(manager) {}
	std::unique_ptr<ValueMetaData> getByIndex(uint32_t index) override;
	std::unique_ptr<ValueMetaData> getByKey(ValueMetaDataKey key) override;
	uint32_t getSize() override;

private:
	DataSetReference reference;
};

/* A held record item of a data set collection, released on destruction. */
class HeldItem {
public:
	HeldItem();
	HeldItem(const HeldItem &) = delete;
	HeldItem &operator=(const HeldItem &) = delete;
	~HeldItem();
	quorvexCollectionItem item;
};

/* The values of one property; empty when the property is not in the data set. */
class PropertyValueCollection : public Collection<ValueMetaDataKey, ValueMetaData> {
public:
	PropertyValueCollection(quorvexResourceManager *manager, const PropertyMetaData *property);
	/* Null for an index not below the size. */
	std::unique_ptr<ValueMetaData> getByIndex(uint32_t index) override;
	std::unique_ptr<ValueMetaData> getByKey(ValueMetaDataKey key) override;
	uint32_t getSize() override;

private:
	DataSetReference reference;
	HeldItem held;
	const quorvexProperty *property = nullptr;
};

/* The values of one profile; empty when the profile is not in the data set. */
class ProfileValueCollection : public Collection<ValueMetaDataKey, ValueMetaData> {
public:
	/* Id 0 throws FatalException (an empty profile). */
	ProfileValueCollection(quorvexResourceManager *manager, const ProfileMetaData *profile);
	/* Null for an index not below the size. */
	std::unique_ptr<ValueMetaData> getByIndex(uint32_t index) override;
	std::unique_ptr<ValueMetaData> getByKey(ValueMetaDataKey key) override;
	uint32_t getSize() override;

private:
	DataSetReference reference;
	HeldItem held;
	const quorvexProfile *profile = nullptr;
};

/* A fixed list of property records. */
class PropertyListCollection : public Collection<std::string, PropertyMetaData> {
public:
	explicit PropertyListCollection(std::vector<std::shared_ptr<PropertyMetaData>> properties)
		: properties(std::move(properties)) {}
	/* Null for an index not below the size. */
	std::unique_ptr<PropertyMetaData> getByIndex(uint32_t index) override;
	std::unique_ptr<PropertyMetaData> getByKey(std::string name) override;
	uint32_t getSize() override;

private:
	std::vector<std::shared_ptr<PropertyMetaData>> properties;
};

}

#endif
