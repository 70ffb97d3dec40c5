/* A handle that edits one collection's loading settings (loaded, cache capacity,
 * concurrency) in place, normally inside an engine configuration that owns the
 * setting; the handle is then valid as long as that configuration. A handle made
 * without a setting owns a zeroed setting of its own, so it is always usable. */
#ifndef QUORVEX_COLLECTION_CONFIG_HPP
#define QUORVEX_COLLECTION_CONFIG_HPP

#include <cstdint>
#include <memory>
#include "collection.h"

namespace Quorvex::Common {

class CollectionConfig {
public:
	/* A handle on a setting of its own: not loaded, capacity 0, concurrency 0. */
	CollectionConfig();
	/* A handle on the caller's setting, which must outlive it; null gives a
	 * setting of its own. */
	explicit CollectionConfig(quorvexCollectionConfig *config);
	/* A copy edits the same setting, or a copy of the setting when it owns one. */
	CollectionConfig(const CollectionConfig &other);
	CollectionConfig &operator=(const CollectionConfig &other);

	void setCapacity(uint32_t capacity) { coreConfig->capacity = capacity; }
	uint32_t getCapacity() const { return coreConfig->capacity; }
	void setConcurrency(uint16_t concurrency) { coreConfig->concurrency = concurrency; }
	uint16_t getConcurrency() const { return coreConfig->concurrency; }
	void setLoaded(uint32_t loaded) { coreConfig->loaded = loaded != 0; }
	uint32_t getLoaded() const { return coreConfig->loaded ? 1 : 0; }

	quorvexCollectionConfig *getConfig() const { return coreConfig; }

private:
	std::unique_ptr<quorvexCollectionConfig> own;
	quorvexCollectionConfig *coreConfig;
};

}

#endif
