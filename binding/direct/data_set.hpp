/* One data set of the direct addon: the Hash engine opened on one source with the
 * detector's configuration and property selection, what the addon learns of the data
 * from the data set itself (property names, kinds and components, the evidence keys
 * with their slots, the client-hint headers with their bits, the component names, the
 * product and publication date), the positions of the detector's result properties in
 * it, and the value cache of its records.
 *
 * A DataSet never changes once opened: a reload opens a new one and the detector
 * swaps it in, so everything a data set implies (accepted keys, hints, slots, cached
 * values) is always that data set's own. Calls in flight keep the one they started
 * on alive (shared ownership); it goes, with its engine, when the last of them ends. */
#ifndef QVX_DIRECT_DATA_SET_HPP
#define QVX_DIRECT_DATA_SET_HPP

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <node_api.h>

#include "EngineHash.hpp"
#include "evidence_reader.hpp"
#include "value_cache.hpp"

namespace qvx_direct {

// Values of a property as results give them.
enum class Kind { String, Bool, Int, Double, List };

const char *kindName(Kind kind);

// The configuration a detector asks of every data set it opens.
struct Settings {
	std::string preset = "MaxPerformance";
	std::optional<bool> performanceGraph, predictiveGraph;
	std::optional<int32_t> drift, difference;
	std::optional<uint16_t> concurrency;
};

// Where a data set comes from: a path, or bytes (copied by the engine).
struct Source {
	std::string file;
	const void *bytes = nullptr;
	size_t length = 0;
};

struct PropertyInfo {
	std::string name;
	Kind kind;
	std::string component;  // empty when the data gives none
};

struct Description {
	std::vector<PropertyInfo> properties;
	EvidenceTable table;
	std::vector<std::string> hintHeaders;  // sorted; the first 31 have the bits 1 << index
	std::vector<std::string> componentNames;
	std::string product;
	int year = 0, month = 0, day = 0;

	// { properties: [{ name, kind, component }], keys, hintHeaders, componentNames,
	//   product, published: [year, month, day] }, or null with an exception pending.
	napi_value toValue(napi_env env) const;
};

// The engine, with access to the resource manager its results are made against.
class DirectEngine : public Quorvex::DeviceDetection::Hash::EngineHash {
public:
	using EngineHash::EngineHash;
	quorvexResourceManager *manager() { return resourceManager.get(); }
};

// A property of the detector's results.
struct ResultProperty {
	std::string name;
	Kind kind;
	TextForm form;      // the hardware-profile snippet is wrapped
	bool acceptCH;      // an "...Accept-CH" list of hints: empty means none
};

class DataSet {
public:
	// Opens the source with the settings and the property selection (null: every
	// property). Throws std::exception with the engine's text when it is refused.
	static std::shared_ptr<DataSet> open(const Settings &settings, const Source &source,
		const std::vector<std::string> *selection);

	// Maps the detector's result properties to this data set's; a property it lacks
	// reads as no value.
	void mapResults(const std::vector<ResultProperty> &properties);

	quorvexResourceManager *manager() { return engine->manager(); }

	Description description;
	std::vector<int> requiredIndex;  // per result property, -1 when the data lacks it
	uint32_t resultsCapacity = 0;    // room a results record needs
	bool fixedRecords = false;       // string records stay at one address: texts may be cached
	ValueCache cache;

private:
	std::unique_ptr<Quorvex::DeviceDetection::Hash::ConfigHash> config;
	std::unique_ptr<Quorvex::Common::RequiredPropertiesConfig> required;
	std::unique_ptr<DirectEngine> engine;
};

}  // namespace qvx_direct

#endif
