/* Presets and the collection-wide concurrency of the Hash configuration. */
#include "ConfigHash.hpp"

#include <algorithm>

using namespace Quorvex::DeviceDetection::Hash;

// The base classes only keep the addresses; the record is filled in the body.
ConfigHash::ConfigHash()
	: ConfigDeviceDetection(&config.b, { &config.updateMatchedUserAgent,
		&config.maxMatchedUserAgentLength, &config.allowUnmatched }),
	  config(*quorvexConfigHashGetPreset(HASH_CONFIG_BALANCED)) {}

// Copies field by field because assigning the whole record would also reset the detection options.
// The collection settings include their concurrency, so a preset applied after setConcurrency
// replaces that value; choose the preset first.
void ConfigHash::applyPreset(quorvexConfigHashPreset preset) {
	const quorvexConfigHash *from = quorvexConfigHashGetPreset(preset);
	config.b.allInMemory = from->b.allInMemory;
	config.strings = from->strings;
	config.components = from->components;
	config.maps = from->maps;
	config.properties = from->properties;
	config.values = from->values;
	config.profiles = from->profiles;
	config.nodes = from->nodes;
	config.profileOffsets = from->profileOffsets;
}

// A setting missing from this list would keep its preset concurrency, so keep the list the same as
// the one in getConcurrency.
void ConfigHash::setConcurrency(uint16_t concurrency) {
	for (quorvexCollectionConfig *setting : { &config.strings, &config.components,
			&config.maps, &config.properties, &config.values, &config.profiles,
			&config.nodes, &config.profileOffsets }) {
		setting->concurrency = concurrency;
	}
}

// The settings can differ after a preset or an edit through a handle. With seven at 8 and nodes at
// 2 the result is 2.
uint16_t ConfigHash::getConcurrency() const {
	return std::min({ config.strings.concurrency, config.components.concurrency,
		config.maps.concurrency, config.properties.concurrency, config.values.concurrency,
		config.profiles.concurrency, config.nodes.concurrency,
		config.profileOffsets.concurrency });
}
