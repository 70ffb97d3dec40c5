/* Construction and copying of collection configuration handles. */
#include "CollectionConfig.hpp"

#include "Exceptions.hpp"

using namespace Quorvex::Common;

// Gives a new setting the caller owns: a copy of the source, or for null one that is not loaded,
// with capacity and concurrency 0.
static std::unique_ptr<quorvexCollectionConfig> newSetting(const quorvexCollectionConfig *from) {
	return NativeBoundary([from] {
		auto setting = std::make_unique<quorvexCollectionConfig>();
		if (from != nullptr) {
			*setting = *from;
		}
		else {
			setting->loaded = false;
			setting->capacity = 0;
			setting->concurrency = 0;
		}
		return setting;
	});
}

CollectionConfig::CollectionConfig() : own(newSetting(nullptr)), coreConfig(own.get()) {}

CollectionConfig::CollectionConfig(quorvexCollectionConfig *config)
	: own(config == nullptr ? newSetting(nullptr) : nullptr),
	  coreConfig(config == nullptr ? own.get() : config) {}

// An empty own pointer marks a borrowed setting, so the copy shares its address and the same
// lifetime limit.
CollectionConfig::CollectionConfig(const CollectionConfig &other)
	: own(other.own ? newSetting(other.own.get()) : nullptr),
	  coreConfig(other.own ? own.get() : other.coreConfig) {}

CollectionConfig &CollectionConfig::operator=(const CollectionConfig &other) {
	if (this != &other) {
		// The copy is made before anything is replaced, so a failed allocation leaves this handle
		// as it was. A borrowing source yields null here, which drops any setting this handle
		// owned.
		std::unique_ptr<quorvexCollectionConfig> copy =
			other.own ? newSetting(other.own.get()) : nullptr;
		own = std::move(copy);
		coreConfig = own ? own.get() : other.coreConfig;
	}
	return *this;
}
