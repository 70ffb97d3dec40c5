/* Records and collections of the Hash metadata, read from the data set's
 * collections. Every record read is released once its texts are copied, and every
 * failed read throws FatalException built from its exception record. */
#include "MetaDataCollections.hpp"

#include <cstring>
#include <exception>
#include <stdexcept>
#include "Exceptions.hpp"
#include "profile.h"
#include "stringRecord.h"
#include "value.h"

using namespace Quorvex::DeviceDetection::Hash;
using Quorvex::Common::FatalException;
using Quorvex::Common::NativeBoundary;

namespace {

/* An item released when it goes out of scope. */
struct Item {
	quorvexCollectionItem item;
	// Initialised at once because the destructor releases the item on every path out of a scope,
	// including one where the read failed or was never made.
	Item() { quorvexCollectionItemInit(&item); }
	// A copy would release the same item a second time.
	Item(const Item &) = delete;
	~Item() { quorvexCollectionRelease(&item); }
	// Lets an Item be passed as &item wherever the core expects a pointer to its own item type, so
	// callers need not name the inner field.
	quorvexCollectionItem *operator&() { return &item; }
};

// Must follow each core call that takes an exception record, before its result is used. Throwing
// here unwinds the caller's Item, so a failed read needs no clean-up of its own.
void throwIfFailed(const quorvexException *exception) {
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw FatalException(exception);
	}
}

/* The record of the kind at the index or offset, held by the item, or null. */
const void *getRecord(
	const quorvexCollection *collection,
	uint32_t indexOrOffset,
	const quorvexCollectionKeyType *keyType,
	quorvexCollectionItem *item) {
	QUORVEX_EXCEPTION_CREATE;
	// The key type decides how the number is understood: ProfileCollection::getByIndex passes a
	// position with the profile offset type, then the offset it read with the profile type.
	quorvexCollectionKey key = { indexOrOffset, keyType };
	const void *record = collection->get(collection, &key, item, exception);
	throwIfFailed(exception);
	return record;
}

/* The text at the string offset; empty for a negative offset. */
std::string readString(quorvexDataSetHash *dataSet, int32_t offset) {
	if (offset < 0) {
		return std::string();
	}
	Item item;
	QUORVEX_EXCEPTION_CREATE;
	const quorvexString *string = quorvexStringGet(dataSet->strings, (uint32_t)offset, &item, exception);
	throwIfFailed(exception);
	// The string is built before the item's destructor runs, so the text is copied while its
	// record is still held. A null record reads as empty text, the same as a negative offset.
	return string == nullptr ? std::string() : std::string(quorvexStringText(string));
}

// The pointer is good only while the caller's item holds the record, so the item has to outlive
// every use of the property.
const quorvexProperty *getProperty(quorvexDataSetHash *dataSet, uint32_t index, quorvexCollectionItem *item) {
	QUORVEX_EXCEPTION_CREATE;
	const quorvexProperty *property = quorvexPropertyGet(dataSet->properties, index, item, exception);
	throwIfFailed(exception);
	return property;
}

const quorvexValue *getValue(quorvexDataSetHash *dataSet, uint32_t index, quorvexCollectionItem *item) {
	QUORVEX_EXCEPTION_CREATE;
	const quorvexValue *value = quorvexValueGet(dataSet->values, index, item, exception);
	throwIfFailed(exception);
	return value;
}

/* Whether the text of the string at the offset is exactly the name. */
bool nameEquals(quorvexDataSetHash *dataSet, int32_t offset, const std::string &name) {
	return readString(dataSet, offset) == name;
}

/* The index of the first property whose name is exactly the name, or -1. */
int64_t findProperty(quorvexDataSetHash *dataSet, const std::string &name) {
	// A linear scan that reads one property and its name on each pass. The item is declared inside
	// the loop so that each record is released before the next is read.
	for (uint32_t i = 0; i < dataSet->properties->count; i++) {
		Item item;
		const quorvexProperty *property = getProperty(dataSet, i, &item);
		if (property != nullptr && nameEquals(dataSet, property->nameOffset, name)) {
			// The 64-bit result holds the whole range of a 32-bit index and still leaves -1 free
			// to mean not found.
			return i;
		}
	}
	return -1;
}

/* The id of the component at the position of the data set's list; 0 when absent. */
byte componentIdAt(quorvexDataSetHash *dataSet, uint32_t componentIndex) {
	if (componentIndex >= dataSet->componentsList.count) {
		return 0;
	}
	const auto *component =
		(const quorvexComponent *)dataSet->componentsList.items[componentIndex].data.ptr;
	return component == nullptr ? 0 : component->componentId;
}

// Only type 0 looks at the list flag: type 0 with the flag set gives "string[]", while type 1 with
// it set still gives "int". A number outside 0 to 4, such as 9, falls back to "string".
std::string typeName(const quorvexProperty *property) {
	switch (property->valueType) {
	case 0: return property->isList ? "string[]" : "string";
	case 1: return "int";
	case 2: return "double";
	case 3: return "bool";
	case 4: return "javascript";
	default: return "string";
	}
}

std::unique_ptr<ValueMetaData> valueAt(quorvexDataSetHash *dataSet, uint32_t index) {
	Item item;
	const quorvexValue *value = getValue(dataSet, index, &item);
	// The metadata object is built from the record while the item still holds it; the item is
	// released on return.
	return value == nullptr ? nullptr : MetaDataRecords::value(dataSet, value);
}

std::unique_ptr<PropertyMetaData> propertyAt(quorvexDataSetHash *dataSet, uint32_t index) {
	Item item;
	const quorvexProperty *property = getProperty(dataSet, index, &item);
	return property == nullptr
		? nullptr : std::make_unique<PropertyMetaData>(MetaDataRecords::property(dataSet, property));
}

/* The value of the property whose name is exactly the name, or null. */
std::unique_ptr<ValueMetaData> valueOfProperty(
	quorvexDataSetHash *dataSet,
	const quorvexProperty *property,
	const std::string &valueName) {
	Item item;
	QUORVEX_EXCEPTION_CREATE;
	const quorvexValue *value = quorvexValueGetByName(
		dataSet->values, dataSet->strings, property, valueName.c_str(), &item, exception);
	throwIfFailed(exception);
	return value == nullptr ? nullptr : MetaDataRecords::value(dataSet, value);
}

}

// Takes one use of the data set active now and keeps it until destruction, so every read through
// this reference sees the same data even after a reload. A null manager is treated like a missing
// data set. When the constructor throws, the destructor does not run, so nothing is released that
// was not obtained.
DataSetReference::DataSetReference(quorvexResourceManager *manager)
	: dataSet(manager == nullptr ? nullptr : quorvexDataSetHashGet(manager)) {
	if (dataSet == nullptr) {
		throw std::runtime_error("Data set pointer can not be null");
	}
}

DataSetReference::~DataSetReference() {
	quorvexDataSetHashRelease(dataSet);
}

// Unlike Item, which lives for one read, this keeps a record for as long as the collection that
// owns it, so the collection can store a plain pointer to that record.
HeldItem::HeldItem() {
	quorvexCollectionItemInit(&item);
}

HeldItem::~HeldItem() {
	quorvexCollectionRelease(&item);
}

PropertyMetaData MetaDataRecords::property(quorvexDataSetHash *dataSet, const quorvexProperty *property) {
	std::string name = readString(dataSet, property->nameOffset);
	std::vector<std::string> maps;
	// The maps are a run of mapCount entries in the shared collection, each a string offset. With
	// firstMapIndex 10 and mapCount 3, entries 10, 11 and 12 are read; a negative first index or a
	// count of 0 gives no maps.
	for (int32_t i = 0; i < property->mapCount && property->firstMapIndex >= 0; i++) {
		QUORVEX_EXCEPTION_CREATE;
		int32_t offset = quorvexCollectionGetInteger32(
			dataSet->maps, (uint32_t)(property->firstMapIndex + i), exception);
		throwIfFailed(exception);
		maps.push_back(readString(dataSet, offset));
	}
	std::string defaultValue;
	// A negative index means the property has no default value. The text then stays empty, as it
	// does when the value's record is null.
	if (property->defaultValueIndex >= 0) {
		Item item;
		const quorvexValue *value = getValue(dataSet, (uint32_t)property->defaultValueIndex, &item);
		if (value != nullptr) {
			defaultValue = readString(dataSet, value->nameOffset);
		}
	}
	bool available = false;
	std::vector<uint32_t> evidence;
	// A property counts as available when its name is found among the data set's available
	// properties, and only then are its evidence indexes collected. Being present in the data file
	// is not enough.
	int index = quorvexPropertiesGetRequiredPropertyIndexFromName(dataSet->b.available, name.c_str());
	if (index >= 0) {
		available = true;
		const quorvexEvidenceProperties *list = dataSet->b.available->items[index].evidenceProperties;
		if (list != nullptr && list->items != nullptr) {
			// Bounded by both count and capacity, so a count larger than the allocated list cannot
			// lead to a read past its end.
			for (uint32_t i = 0; i < list->count && i < list->capacity; i++) {
				evidence.push_back((uint32_t)list->items[i]);
			}
		}
	}
	return PropertyMetaData(
		name,
		std::move(maps),
		typeName(property),
		readString(dataSet, property->categoryOffset),
		readString(dataSet, property->urlOffset),
		available,
		property->displayOrder,
		property->isMandatory != 0,
		property->isList != 0,
		property->isObsolete != 0,
		property->show != 0,
		property->showValues != 0,
		readString(dataSet, property->descriptionOffset),
		std::move(defaultValue),
		componentIdAt(dataSet, property->componentIndex),
		std::move(evidence));
}

std::unique_ptr<ComponentMetaData> MetaDataRecords::component(
	quorvexDataSetHash *dataSet,
	const quorvexComponent *component) {
	// The metadata carries the id of the default profile, so a component without such a profile,
	// or whose profile reads as null, gives null rather than an incomplete record.
	if (component->defaultProfileOffset < 0) {
		return nullptr;
	}
	Item item;
	const auto *profile = (const quorvexProfile *)getRecord(dataSet->profiles,
		(uint32_t)component->defaultProfileOffset, &quorvexCollectionKeyTypeProfile, &item);
	if (profile == nullptr) {
		return nullptr;
	}
	// Packed fields are copied out before being forwarded by reference.
	const byte componentId = component->componentId;
	const uint32_t defaultProfileId = profile->profileId;
	return std::make_unique<ComponentMetaData>(componentId,
		readString(dataSet, component->nameOffset), defaultProfileId);
}

ProfileMetaData MetaDataRecords::profile(quorvexDataSetHash *dataSet, const quorvexProfile *profile) {
	return ProfileMetaData(profile->profileId, componentIdAt(dataSet, profile->componentIndex));
}

std::unique_ptr<ValueMetaData> MetaDataRecords::value(quorvexDataSetHash *dataSet, const quorvexValue *value) {
	// A value whose property cannot be read fails like any other read: the
	// exception reaches the caller instead of ending the process.
	if (value->propertyIndex < 0) {
		return nullptr;
	}
	// A value record holds only the index of its property, but its key needs the property's name,
	// so the property is read as well. This item covers the property; the value itself has to be
	// held by the caller.
	Item item;
	const quorvexProperty *property = getProperty(dataSet, (uint32_t)value->propertyIndex, &item);
	if (property == nullptr) {
		return nullptr;
	}
	return std::make_unique<ValueMetaData>(
		ValueMetaDataKey(readString(dataSet, property->nameOffset), readString(dataSet, value->nameOffset)),
		readString(dataSet, value->descriptionOffset),
		readString(dataSet, value->urlOffset));
}

std::unique_ptr<ComponentMetaData> ComponentCollection::getByIndex(uint32_t index) {
	return NativeBoundary([&]() -> std::unique_ptr<ComponentMetaData> {
		quorvexDataSetHash *dataSet = reference.get();
		if (index >= dataSet->componentsList.count) {
			return nullptr;
		}
		// Components are already in the data set's list, so no item is taken or released for them.
		// An index below getSize can still give null, when the component's entry is null or has no
		// default profile.
		const auto *component = (const quorvexComponent *)dataSet->componentsList.items[index].data.ptr;
		return component == nullptr ? nullptr : MetaDataRecords::component(dataSet, component);
	});
}

std::unique_ptr<ComponentMetaData> ComponentCollection::getByKey(byte componentId) {
	return NativeBoundary([&]() -> std::unique_ptr<ComponentMetaData> {
		quorvexDataSetHash *dataSet = reference.get();
		const quorvexComponent *found = nullptr;
		// The scan does not stop at a match, so the last component with the id is used: for ids 1,
		// 2, 2 the key 2 gives the one at position 2.
		for (uint32_t i = 0; i < dataSet->componentsList.count; i++) {
			const auto *component = (const quorvexComponent *)dataSet->componentsList.items[i].data.ptr;
			if (component != nullptr && component->componentId == componentId) {
				found = component;
			}
		}
		return found == nullptr ? nullptr : MetaDataRecords::component(dataSet, found);
	});
}

uint32_t ComponentCollection::getSize() {
	return reference.get()->componentsList.count;
}

// The index is not checked against the size here. The core's read decides: a failed read throws,
// and a null record gives null.
std::unique_ptr<PropertyMetaData> PropertyCollection::getByIndex(uint32_t index) {
	return NativeBoundary([&] { return propertyAt(reference.get(), index); });
}

std::unique_ptr<PropertyMetaData> PropertyCollection::getByKey(std::string name) {
	return NativeBoundary([&]() -> std::unique_ptr<PropertyMetaData> {
		int64_t index = findProperty(reference.get(), name);
		// findProperty has already released the record it matched, so the property is read again
		// by its index.
		return index < 0 ? nullptr : propertyAt(reference.get(), (uint32_t)index);
	});
}

uint32_t PropertyCollection::getSize() {
	return reference.get()->properties->count;
}

std::unique_ptr<ProfileMetaData> ProfileCollection::getByIndex(uint32_t index) {
	return NativeBoundary([&]() -> std::unique_ptr<ProfileMetaData> {
		quorvexDataSetHash *dataSet = reference.get();
		// Profiles are read by offset, not by position, so the position is first looked up in the
		// profile offsets. This item must stay held until offset->offset has been passed to the
		// second read.
		Item offsetItem;
		const auto *offset = (const quorvexProfileOffset *)getRecord(
			dataSet->profileOffsets, index, &quorvexCollectionKeyTypeProfileOffset, &offsetItem);
		if (offset == nullptr) {
			return nullptr;
		}
		Item item;
		const auto *profile = (const quorvexProfile *)getRecord(
			dataSet->profiles, offset->offset, &quorvexCollectionKeyTypeProfile, &item);
		return profile == nullptr
			? nullptr : std::make_unique<ProfileMetaData>(MetaDataRecords::profile(dataSet, profile));
	});
}

std::unique_ptr<ProfileMetaData> ProfileCollection::getByKey(uint32_t profileId) {
	return NativeBoundary([&]() -> std::unique_ptr<ProfileMetaData> {
		quorvexDataSetHash *dataSet = reference.get();
		Item item;
		QUORVEX_EXCEPTION_CREATE;
		const quorvexProfile *profile = quorvexProfileGetByProfileId(
			dataSet->profileOffsets, dataSet->profiles, profileId, &item, exception);
		throwIfFailed(exception);
		return profile == nullptr
			? nullptr : std::make_unique<ProfileMetaData>(MetaDataRecords::profile(dataSet, profile));
	});
}

uint32_t ProfileCollection::getSize() {
	// Counts the offsets, because they are what getByIndex numbers.
	return reference.get()->profileOffsets->count;
}

std::unique_ptr<ValueMetaData> ValueCollection::getByIndex(uint32_t index) {
	return NativeBoundary([&] { return valueAt(reference.get(), index); });
}

std::unique_ptr<ValueMetaData> ValueCollection::getByKey(ValueMetaDataKey key) {
	return NativeBoundary([&]() -> std::unique_ptr<ValueMetaData> {
		quorvexDataSetHash *dataSet = reference.get();
		// The property is resolved first because the value's name is searched for only among the
		// values of that property. An unknown property name gives null without a search.
		int64_t index = findProperty(dataSet, key.getPropertyName());
		if (index < 0) {
			return nullptr;
		}
		Item item;
		const quorvexProperty *property = getProperty(dataSet, (uint32_t)index, &item);
		return property == nullptr ? nullptr : valueOfProperty(dataSet, property, key.getValueName());
	});
}

uint32_t ValueCollection::getSize() {
	return reference.get()->values->count;
}

PropertyValueCollection::PropertyValueCollection(
	quorvexResourceManager *manager,
	const PropertyMetaData *metaData) : reference(manager) {
	if (metaData == nullptr) {
		return;
	}
	NativeBoundary([&] {
		// The property is matched by name in this collection's own data set, which may be a newer
		// one than the metadata was read from. If the name is not there, property stays null and
		// the collection is empty.
		int64_t index = findProperty(reference.get(), metaData->getName());
		if (index >= 0) {
			// Read into the held item, not a local one, so that the property pointer stays usable
			// after the constructor returns.
			property = getProperty(reference.get(), (uint32_t)index, &held.item);
		}
	});
}

// The first and last indexes are both included, hence the 1 added: 40 to 42 is 3 values, and 40 to
// 40 is 1. A negative first index, or a last index below the first, means no values.
uint32_t PropertyValueCollection::getSize() {
	if (property == nullptr || property->firstValueIndex < 0 ||
		property->lastValueIndex < property->firstValueIndex) {
		return 0;
	}
	return (uint32_t)(property->lastValueIndex - property->firstValueIndex) + 1;
}

std::unique_ptr<ValueMetaData> PropertyValueCollection::getByIndex(uint32_t index) {
	// Also covers a null property, whose size is 0, so the dereference below is reached only with
	// a property present.
	if (index >= getSize()) {
		return nullptr;
	}
	return NativeBoundary([&] {
		// The position counts from the property's first value: with firstValueIndex 40, position 2
		// is value 42 of the whole collection.
		return valueAt(reference.get(), (uint32_t)property->firstValueIndex + index);
	});
}

std::unique_ptr<ValueMetaData> PropertyValueCollection::getByKey(ValueMetaDataKey key) {
	if (property == nullptr) {
		return nullptr;
	}
	return NativeBoundary([&]() -> std::unique_ptr<ValueMetaData> {
		// A key naming another property has no value among this property's.
		if (!nameEquals(reference.get(), property->nameOffset, key.getPropertyName())) {
			return nullptr;
		}
		return valueOfProperty(reference.get(), property, key.getValueName());
	});
}

ProfileValueCollection::ProfileValueCollection(
	quorvexResourceManager *manager,
	const ProfileMetaData *metaData) : reference(manager) {
	if (metaData == nullptr) {
		return;
	}
	QUORVEX_EXCEPTION_CREATE;
	// Looked up by id in this collection's data set. The held item keeps the record for the
	// collection's lifetime, and an id with no profile leaves the collection empty.
	profile = quorvexProfileGetByProfileId(reference.get()->profileOffsets,
		reference.get()->profiles, metaData->getProfileId(), &held.item, exception);
	throwIfFailed(exception);
}

uint32_t ProfileValueCollection::getSize() {
	return profile == nullptr ? 0 : profile->valueCount;
}

std::unique_ptr<ValueMetaData> ProfileValueCollection::getByIndex(uint32_t index) {
	if (index >= getSize()) {
		return nullptr;
	}
	return NativeBoundary([&] {
		// Translates the position in the profile's own list into an index in the whole values
		// collection, which is what valueAt expects.
		return valueAt(reference.get(), quorvexProfileValueIndex(profile, index));
	});
}

namespace {

// Carries the search through the core's untyped state pointer. The name is borrowed and must
// outlive the iteration; the callback fills in found or error, or leaves both empty when no value
// matches.
struct ValueSearch {
	quorvexDataSetHash *dataSet;
	const std::string *name;
	std::unique_ptr<ValueMetaData> found;
	std::exception_ptr error;
};

// Returns true to go on to the next value, and false to stop once the value is found or a read has
// failed. A null record is passed over.
bool matchValueName(void *state, quorvexCollectionItem *valueItem) {
	auto *search = static_cast<ValueSearch *>(state);
	const auto *value = (const quorvexValue *)valueItem->data.ptr;
	if (value == nullptr) {
		return true;
	}
	// No exception may cross the core's iteration: failures are kept and
	// thrown once it returns.
	try {
		if (readString(search->dataSet, value->nameOffset) == *search->name) {
			search->found = MetaDataRecords::value(search->dataSet, value);
			return false;
		}
		return true;
	}
	catch (...) {
		search->error = std::current_exception();
		return false;
	}
}

}

std::unique_ptr<ValueMetaData> ProfileValueCollection::getByKey(ValueMetaDataKey key) {
	if (profile == nullptr) {
		return nullptr;
	}
	return NativeBoundary([&]() -> std::unique_ptr<ValueMetaData> {
		quorvexDataSetHash *dataSet = reference.get();
		int64_t index = findProperty(dataSet, key.getPropertyName());
		if (index < 0) {
			return nullptr;
		}
		Item item;
		const quorvexProperty *property = getProperty(dataSet, (uint32_t)index, &item);
		if (property == nullptr) {
			return nullptr;
		}
		// The name points into the key parameter, which lives until this method returns and so
		// outlasts the iteration.
		ValueSearch search = { dataSet, &key.getValueName(), nullptr, nullptr };
		QUORVEX_EXCEPTION_CREATE;
		quorvexProfileIterateValuesForProperty(dataSet->values, profile, property,
			nullptr, 0, &search, matchValueName, exception);
		throwIfFailed(exception);
		// A failure inside the callback is not written to the core's exception record, so it is
		// checked separately. Without this, a failed read would look like a value that does not
		// exist.
		if (search.error) {
			std::rethrow_exception(search.error);
		}
		// The move is required: found is a member of a local object, so it is not moved implicitly
		// on return, and a unique_ptr cannot be copied.
		return std::move(search.found);
	});
}

std::unique_ptr<PropertyMetaData> PropertyListCollection::getByIndex(uint32_t index) {
	if (index >= properties.size()) {
		return nullptr;
	}
	// The caller gets its own copy, so the list stays intact and can be asked for the same
	// property again. Entries are dereferenced unchecked, so the list must not contain null.
	return NativeBoundary([&] { return std::make_unique<PropertyMetaData>(*properties[index]); });
}

std::unique_ptr<PropertyMetaData> PropertyListCollection::getByKey(std::string name) {
	// Compares names already held in the list, without reading the data set. The first exact match
	// is returned.
	for (const auto &property : properties) {
		if (property->getName() == name) {
			return NativeBoundary([&] { return std::make_unique<PropertyMetaData>(*property); });
		}
	}
	return nullptr;
}

uint32_t PropertyListCollection::getSize() {
	return (uint32_t)properties.size();
}
