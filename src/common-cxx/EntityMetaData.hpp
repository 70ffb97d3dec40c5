/* The metadata records: plain, copyable descriptions of a data set's properties,
 * components, profiles and values, each owning its texts. The metadata collections
 * build them from data file records; callers own every record they receive. */
#ifndef QUORVEX_ENTITY_META_DATA_HPP
#define QUORVEX_ENTITY_META_DATA_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvex::Common {

using byte = uint8_t;

// Records that are filled by their constructors and then read through const getters; no setter
// exists, so a record changes only when another is assigned over it. They refer to each other by
// plain ids and names, not pointers: a property and a profile carry a component id, a component
// carries a default profile id, and a value carries its property's name inside its key. Following
// such a link takes a lookup outside these classes, and nothing here checks that the target
// exists. ValueMetaDataKey adds ordering and equality, so it can serve as the key of an ordered
// container.
class PropertyMetaData {
public:
	// A blank record has empty texts and lists, false flags and zero ids; no field marks it as
	// blank.
	PropertyMetaData() = default;
	// Texts and lists arrive by value and are moved into the fields, so a temporary is not copied
	// and a caller's own variable is left untouched. Five flags in a row share the type bool, so
	// two swapped arguments still compile: keep calls in exactly this order.
	PropertyMetaData(
		std::string name,
		std::vector<std::string> dataFilesWherePresent,
		std::string type,
		std::string category,
		std::string url,
		bool available,
		byte displayOrder,
		bool isMandatory,
		bool isList,
		bool isObsolete,
		bool show,
		bool showValues,
		std::string description,
		std::string defaultValue,
		byte componentId,
		std::vector<uint32_t> evidencePropertyIndexes)
		: name(std::move(name)), dataFilesWherePresent(std::move(dataFilesWherePresent)),
		  type(std::move(type)), category(std::move(category)), url(std::move(url)),
		  available(available), displayOrder(displayOrder), isMandatory(isMandatory),
		  isList(isList), isObsolete(isObsolete), show(show), showValues(showValues),
		  description(std::move(description)), defaultValue(std::move(defaultValue)),
		  componentId(componentId), evidencePropertyIndexes(std::move(evidencePropertyIndexes)) {}

	// The reference getters point into the record, so a result must be copied if it is to outlive
	// the record or a later assignment to it.
	const std::string &getName() const { return name; }
	const std::vector<std::string> &getDataFilesWherePresent() const { return dataFilesWherePresent; }
	const std::string &getType() const { return type; }
	const std::string &getCategory() const { return category; }
	const std::string &getUrl() const { return url; }
	bool getAvailable() const { return available; }
	// Widened from the stored byte, so the result is 0 to 255 and prints as a number.
	int getDisplayOrder() const { return displayOrder; }
	bool getIsMandatory() const { return isMandatory; }
	bool getIsList() const { return isList; }
	bool getIsObsolete() const { return isObsolete; }
	bool getShow() const { return show; }
	bool getShowValues() const { return showValues; }
	const std::string &getDescription() const { return description; }
	const std::string &getDefaultValue() const { return defaultValue; }
	byte getComponentId() const { return componentId; }
	// The indexes come back as stored, neither resolved to properties nor checked for range.
	const std::vector<uint32_t> &getEvidenceProperties() const { return evidencePropertyIndexes; }

private:
	std::string name;
	std::vector<std::string> dataFilesWherePresent;
	std::string type;
	std::string category;
	std::string url;
	bool available = false;
	byte displayOrder = 0;
	bool isMandatory = false;
	bool isList = false;
	bool isObsolete = false;
	bool show = false;
	bool showValues = false;
	std::string description;
	std::string defaultValue;
	byte componentId = 0;
	std::vector<uint32_t> evidencePropertyIndexes;
};

class ComponentMetaData {
public:
	ComponentMetaData() = default;
	ComponentMetaData(byte componentId, std::string name, uint32_t defaultProfileId)
		: componentId(componentId), name(std::move(name)), defaultProfileId(defaultProfileId) {}
	byte getComponentId() const { return componentId; }
	// The same id as getComponentId, but as an int, which a stream prints as a number where it
	// would print a byte as a character.
	int getComponentIdAsInt() const { return componentId; }
	const std::string &getName() const { return name; }
	uint32_t getDefaultProfileId() const { return defaultProfileId; }

private:
	byte componentId = 0;
	std::string name;
	uint32_t defaultProfileId = 0;
};

class ProfileMetaData {
public:
	ProfileMetaData() = default;
	// The wide id comes first. Swapped arguments would still convert silently: a profile id of 300
	// passed as the component id becomes 44, which is 300 - 256.
	ProfileMetaData(uint32_t profileId, byte componentId)
		: profileId(profileId), componentId(componentId) {}
	uint32_t getProfileId() const { return profileId; }
	byte getComponentId() const { return componentId; }

private:
	uint32_t profileId = 0;
	byte componentId = 0;
};

class ValueMetaDataKey {
public:
	// A default key is not an empty one: it equals a key built from the two texts "invalid" and
	// differs from one built from empty texts.
	ValueMetaDataKey() : propertyName("invalid"), valueName("invalid") {}
	ValueMetaDataKey(std::string propertyName, std::string valueName)
		: propertyName(std::move(propertyName)), valueName(std::move(valueName)) {}
	/* The value name is the length bytes at the pointer; a null pointer gives the
	 * empty name whatever the length, and a negative length is taken as 0. */
	ValueMetaDataKey(std::string propertyName, const unsigned char *valueName, int length)
		: propertyName(std::move(propertyName)),
		  valueName(valueName == nullptr || length <= 0
			  ? std::string()
			  : std::string(reinterpret_cast<const char *>(valueName), static_cast<size_t>(length))) {}
	const std::string &getPropertyName() const { return propertyName; }
	const std::string &getValueName() const { return valueName; }
	// Orders by property name first and by value name only within the same property, so all values
	// of a property are adjacent in a sorted container: ("A", "z") comes before ("B", "a"). The
	// comparison is case-sensitive.
	bool operator<(const ValueMetaDataKey &other) const {
		return propertyName < other.propertyName ||
			(propertyName == other.propertyName && valueName < other.valueName);
	}
	// Compares both names, which agrees with operator<: two keys are equal exactly when neither is
	// less. A field added to the key must enter both operators.
	bool operator==(const ValueMetaDataKey &other) const = default;

private:
	std::string propertyName;
	std::string valueName;
};

class ValueMetaData {
public:
	// The key is then the default one, so getName gives "invalid" while the description and url
	// are empty.
	ValueMetaData() = default;
	ValueMetaData(ValueMetaDataKey key, std::string description, std::string url)
		: key(std::move(key)), description(std::move(description)), url(std::move(url)) {}
	const ValueMetaDataKey &getKey() const { return key; }
	// Read from the key and not stored twice, so the name cannot drift from the key.
	const std::string &getName() const { return key.getValueName(); }
	const std::string &getDescription() const { return description; }
	const std::string &getUrl() const { return url; }
	/* The bytes of the value name, one entry per byte, without a terminating zero. */
	std::vector<uint8_t> getUtf8ValueName() const {
		// Each char is converted to an unsigned byte, so the two bytes of a UTF-8 "é" give 195 and
		// 169 even where char is signed. The encoding itself is not checked.
		return std::vector<uint8_t>(key.getValueName().begin(), key.getValueName().end());
	}

private:
	ValueMetaDataKey key;
	std::string description;
	std::string url;
};

}

#endif
