/* Evidence keys, the data update address and the lifetime of the resource manager
 * shared by every engine. */
#include "EngineBase.hpp"

#include <algorithm>
#include "string_pp.hpp"
#include "stringRecord.h"

using namespace Quorvex::Common;

EngineBase::EngineBase(ConfigBase *config, RequiredPropertiesConfig *properties)
	: configuration(config),
	  resourceManager(NativeBoundary([] { return std::make_shared<quorvexResourceManager>(); })),
	  propertySelection(properties) {}

EngineBase::~EngineBase() {
	// Metadata goes before the manager is freed, because collections that read the data set keep
	// it in use until they are destroyed.
	metadata.reset();
	// The active resource is still null when a derived constructor throws before loading its data
	// set; there is then nothing to free.
	if (resourceManager && resourceManager->active.load() != nullptr) {
		// Results still holding the data set free it when they release it.
		quorvexResourceManagerFree(resourceManager.get());
	}
}

std::string EngineBase::getDataUpdateUrl() {
	return dataUpdateUrl;
}

void EngineBase::appendKey(const std::string &key) {
	NativeBoundary([&] {
		// The linear search keeps keys in the order they were first added, so a repeated key does
		// not move.
		if (std::find(evidenceKeys.begin(), evidenceKeys.end(), key) == evidenceKeys.end()) {
			evidenceKeys.push_back(key);
		}
	});
}

void EngineBase::addHeaderKeys(const quorvexHeaders *uniqueHeaders) {
	if (uniqueHeaders == nullptr) {
		return;
	}
	// Without a configuration the names stay unprefixed.
	const bool upper = configuration != nullptr && configuration->getUseUpperPrefixHeaders();
	for (uint32_t i = 0; i < uniqueHeaders->count; i++) {
		const quorvexHeader &header = uniqueHeaders->items[i];
		if (header.name == nullptr) {
			continue;
		}
		const std::string name(header.name, header.nameLength);
		if (name.find(QUORVEX_PSEUDO_HEADER_SEP) != std::string::npos) {
			continue;
		}
		// The name keeps its case: User-Agent gives "header.User-Agent" and "query.User-Agent", or
		// "header.HTTP_User-Agent" and "query.HTTP_User-Agent" with upper prefixes.
		for (const char *prefix : { "header.", "query." }) {
			appendKey(NativeBoundary([&] {
				return std::string(prefix) + (upper ? "HTTP_" : "") + name;
			}));
		}
	}
}

void EngineBase::addOverrideKeys(const quorvexOverridePropertyArray *overrides) {
	if (overrides == nullptr) {
		return;
	}
	for (uint32_t i = 0; i < overrides->count; i++) {
		const quorvexPropertyAvailable *available = overrides->items[i].available;
		const quorvexString *name = available == nullptr
			? nullptr : (const quorvexString *)available->name.data.ptr;
		// Keys added for earlier properties stay in the list when this throws.
		if (name == nullptr) {
			throw std::invalid_argument("Override evidence key was null.");
		}
		// With the prefix on, a property named IsMobile gives "cookie.QVX_IsMobile" and
		// "query.QVX_IsMobile"; with it off, "cookie.IsMobile" and "query.IsMobile".
		const std::string field = NativeBoundary([&] {
			return std::string(overrides->prefix ? "QVX_" : "") + quorvexStringText(name);
		});
		appendKey("cookie." + field);
		appendKey("query." + field);
	}
}

void EngineBase::appendValueText(
	std::stringstream &stream,
	const quorvexCollection *collection,
	uint32_t offset,
	quorvexPropertyValueType storedValueType) {
	QUORVEX_EXCEPTION_CREATE;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	const void *value = quorvexStoredValueGet(collection, offset, storedValueType, &item, exception);
	// The item is released only after the text is written, since the value may point into it, and
	// before the status check, so a reported failure does not leave it held.
	if (value != nullptr) {
		writeStoredBinaryValueToStringStream(value, storedValueType, stream, exception);
		quorvexCollectionRelease(&item);
	}
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw FatalException(exception);
	}
}

void EngineBase::appendValueText(
	std::stringstream &stream,
	const quorvexCollection *collection,
	uint32_t offset) {
	// This goes through the virtual overload, so an engine that overrides the typed version
	// changes string reads too.
	appendValueText(stream, collection, offset, VALUE_TYPE_STRING);
}
