/* The configuration of the Hash engine: owns the core record, starting from the
 * Balanced preset, and edits it before an engine is built from it. The preset
 * setters copy only the in-memory flag and the collection settings of the preset;
 * the temporary file, index and detection options stay as they were set. The
 * collection getters return handles that edit this configuration in place and
 * must not outlive it. */
#ifndef QUORVEX_CONFIG_HASH_HPP
#define QUORVEX_CONFIG_HASH_HPP

#include <cstdint>
#include "hash.h"
#include "CollectionConfig.hpp"
#include "ConfigDeviceDetection.hpp"

namespace Quorvex::DeviceDetection::Hash {

class ConfigHash : public ConfigDeviceDetection {
public:
	ConfigHash();

	void setHighPerformance() { applyPreset(HASH_CONFIG_HIGH_PERFORMANCE); }
	void setBalanced() { applyPreset(HASH_CONFIG_BALANCED); }
	void setBalancedTemp() { applyPreset(HASH_CONFIG_BALANCED_TEMP); }
	void setLowMemory() { applyPreset(HASH_CONFIG_LOW_MEMORY); }
	void setMaxPerformance() { applyPreset(HASH_CONFIG_MAX_PERFORMANCE); }

	void setDrift(int drift) { config.drift = drift; }
	void setDifference(int difference) { config.difference = difference; }
	void setUsePerformanceGraph(bool use) { config.usePerformanceGraph = use; }
	void setUsePredictiveGraph(bool use) { config.usePredictiveGraph = use; }
	void setTraceRoute(bool trace) { config.traceRoute = trace; }
	int getDrift() const { return config.drift; }
	int getDifference() const { return config.difference; }
	bool getUsePerformanceGraph() const { return config.usePerformanceGraph; }
	bool getUsePredictiveGraph() const { return config.usePredictiveGraph; }
	bool getTraceRoute() const { return config.traceRoute; }

	/* Sets the concurrency of the strings, components, maps, properties, values,
	 * profiles, nodes and profile offsets settings. */
	void setConcurrency(uint16_t concurrency);
	/* The smallest concurrency of those eight settings. */
	uint16_t getConcurrency() const override;

	Common::CollectionConfig getStrings() { return Common::CollectionConfig(&config.strings); }
	Common::CollectionConfig getProperties() { return Common::CollectionConfig(&config.properties); }
	Common::CollectionConfig getValues() { return Common::CollectionConfig(&config.values); }
	Common::CollectionConfig getProfiles() { return Common::CollectionConfig(&config.profiles); }
	Common::CollectionConfig getNodes() { return Common::CollectionConfig(&config.nodes); }
	Common::CollectionConfig getProfileOffsets() {
		return Common::CollectionConfig(&config.profileOffsets);
	}

	/* The core record engines are built from. */
	quorvexConfigHash *getConfig() { return &config; }

private:
	void applyPreset(quorvexConfigHashPreset preset);

	quorvexConfigHash config;
};

}

#endif
