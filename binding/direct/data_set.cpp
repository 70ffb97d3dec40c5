/* Opening and describing one data set of the direct addon; see data_set.hpp. */
#include "data_set.hpp"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "heap_return.hpp"
#include "napi_text.hpp"

namespace qvx_direct {

using Quorvex::DeviceDetection::Hash::ConfigHash;
using Quorvex::Common::RequiredPropertiesConfig;

namespace {

const char *const acceptChSuffix = "Accept-CH";
// Each hint gets one bit of a uint32_t. With indexes 0 to 30 the highest value is 1u << 30, and
// the top bit is not used for a hint.
constexpr uint32_t maxHintBits = 31;

bool endsWith(const std::string &text, const char *suffix) {
	const size_t n = std::char_traits<char>::length(suffix);
	// The length test comes first: without it, text.size() - n would wrap round for a text shorter
	// than the suffix.
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string lower(std::string text) {
	// Only A to Z are changed, whatever the locale, which suits header names and keys.
	for (char &c : text) if (c >= 'A' && c <= 'Z') c = (char)(c + ('a' - 'A'));
	return text;
}

// True for an HTTP token, the form of a header name.
bool isHeaderName(const std::string &text) {
	if (text.empty()) return false;
	for (char c : text) {
		// The 15 is the number of characters in the literal, so the two must be changed together.
		const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
			std::char_traits<char>::find("!#$%&'*+.^_`|~-", 15, c) != nullptr;
		if (!ok) return false;
	}
	return true;
}

std::string trimmed(const std::string &text) {
	size_t a = 0, b = text.size();
	while (a < b && std::isspace((unsigned char)text[a])) a++;
	while (b > a && std::isspace((unsigned char)text[b - 1])) b--;
	return text.substr(a, b - a);
}

Kind kindOf(const Quorvex::Common::PropertyMetaData &p) {
	// The list flag wins over the type name, and a type ending in "[]" is a list even without the
	// flag. A type that matches nothing here falls back to String, which passes the text on as it
	// is.
	if (p.getIsList()) return Kind::List;
	const std::string &t = p.getType();
	if (t == "bool") return Kind::Bool;
	if (t == "int") return Kind::Int;
	if (t == "double") return Kind::Double;
	if (endsWith(t, "[]")) return Kind::List;
	return Kind::String;
}

std::unique_ptr<ConfigHash> configOf(const Settings &s) {
	auto config = std::make_unique<ConfigHash>();
	// The preset is applied first and the optional settings after it, so an explicit setting has
	// the last word. A setting that is absent leaves the preset's choice alone, and an unknown
	// preset name throws before any engine is built.
	if (s.preset == "MaxPerformance") config->setMaxPerformance();
	else if (s.preset == "HighPerformance") config->setHighPerformance();
	else if (s.preset == "LowMemory") config->setLowMemory();
	else if (s.preset == "Balanced") config->setBalanced();
	else if (s.preset == "BalancedTemp") config->setBalancedTemp();
	else throw std::invalid_argument("unknown preset \"" + s.preset + "\"");
	if (s.performanceGraph) config->setUsePerformanceGraph(*s.performanceGraph);
	if (s.predictiveGraph) config->setUsePredictiveGraph(*s.predictiveGraph);
	if (s.drift) config->setDrift(*s.drift);
	if (s.difference) config->setDifference(*s.difference);
	if (s.concurrency) config->setConcurrency(*s.concurrency);
	return config;
}

// What the data set tells of itself through its metadata and the engine's keys.
Description describe(DirectEngine &engine) {
	// The work goes in an order that later steps rely on: the properties yield the Accept-CH
	// header names, those select the hints among the engine's keys, and the finished hint list
	// fixes the bit each key gets.
	Description d;
	Quorvex::Common::MetaData *md = engine.getMetaData();
	std::set<std::string> acceptValues;
	auto properties = md->getProperties();
	for (uint32_t i = 0, n = properties->getSize(); i < n; i++) {
		auto p = properties->getByIndex(i);
		if (!p) continue;
		PropertyInfo info{ p->getName(), kindOf(*p), std::string() };
		try {
			auto component = md->getComponentForProperty(p.get());
			if (component) info.component = component->getName();
		}
		catch (const std::exception &) {
			// A property whose component the data does not give has none.
		}
		// Only properties whose name ends in "Accept-CH" have their values read, as those values
		// are comma-separated lists of header names.
		if (endsWith(info.name, acceptChSuffix)) {
			auto values = md->getValuesForProperty(p.get());
			for (uint32_t j = 0, m = values ? values->getSize() : 0; j < m; j++) {
				auto v = values->getByIndex(j);
				if (!v) continue;
				const std::string &text = v->getName();
				size_t start = 0;
				// For "Sec-CH-UA, Sec-CH-UA-Model" (26 characters) the pieces run from 0 to 9 and
				// from 10 to 26; start then becomes 27 and the loop ends. The <= lets an empty
				// text or a trailing comma give an empty last piece, which isHeaderName refuses.
				while (start <= text.size()) {
					size_t end = text.find(',', start);
					if (end == std::string::npos) end = text.size();
					const std::string h = trimmed(text.substr(start, end - start));
					if (isHeaderName(h)) acceptValues.insert(lower(h));
					start = end + 1;
				}
			}
		}
		d.properties.push_back(std::move(info));
	}
	// The hints are the headers the engine reads that the Accept-CH values name, and its
	// other "sec-ch-" headers; a value that names no header the engine reads (a
	// placeholder for none) names no hint.
	std::vector<std::string> keys;
	std::set<std::string> hints;
	for (const std::string &key : *engine.getKeys()) {
		// The key is split at its first dot into prefix and name, and a key without a dot is
		// skipped.
		const size_t dot = key.find('.');
		if (dot == std::string::npos) continue;
		std::string name = key.substr(dot + 1);
		// An "HTTP_" in front of the name is dropped, so "header.HTTP_Sec-CH-UA" becomes
		// "header.sec-ch-ua" below. A name that is just "HTTP_" is kept, since nothing would be
		// left of it.
		if (name.size() > 5 && lower(name.substr(0, 5)) == "http_") name = name.substr(5);
		const std::string k = lower(key.substr(0, dot) + "." + name);
		keys.push_back(k);
		if (k.compare(0, 7, "header.") == 0) {
			const std::string field = k.substr(7);
			if (field.compare(0, 7, "sec-ch-") == 0 || acceptValues.count(field) != 0) hints.insert(field);
		}
	}
	// Coming from a std::set, the hints are sorted and free of duplicates, so a hint's position
	// depends only on which hints there are and not on the order of the engine's keys.
	d.hintHeaders.assign(hints.begin(), hints.end());
	// A second pass is needed because positions are known only once all hints are collected. With
	// the hints "sec-ch-ua" and "sec-ch-ua-model", the key "header.sec-ch-ua-model" has index 1
	// and gets bit 2. Keys that are no hint, and hints from index 31 on, are added with 0.
	for (const std::string &k : keys) {
		uint32_t bit = 0;
		if (k.compare(0, 7, "header.") == 0) {
			auto at = std::find(d.hintHeaders.begin(), d.hintHeaders.end(), k.substr(7));
			const size_t index = (size_t)(at - d.hintHeaders.begin());
			if (at != d.hintHeaders.end() && index < maxHintBits) bit = 1u << index;
		}
		d.table.add(k, bit);
	}
	auto components = md->getComponents();
	for (uint32_t i = 0, n = components->getSize(); i < n; i++) {
		auto c = components->getByIndex(i);
		// A component that cannot be read still takes an entry, an empty name, so that positions
		// in this list go on matching component indexes.
		d.componentNames.push_back(c ? c->getName() : std::string());
	}
	d.product = engine.getProduct();
	const auto published = engine.getPublishedTime();
	d.year = published.getYear();
	d.month = published.getMonth();
	d.day = published.getDay();
	return d;
}

}  // namespace

const char *kindName(Kind kind) {
	switch (kind) {
	case Kind::Bool: return "bool";
	case Kind::Int: return "int";
	case Kind::Double: return "double";
	case Kind::List: return "list";
	default: return "string";
	}
}

std::shared_ptr<DataSet> DataSet::open(const Settings &settings, const Source &source,
	const std::vector<std::string> *selection) {
	// The last holder of a data set frees it, then gives the freed heap back
	// (heap_return.hpp): a retired data set leaves no resident memory behind.
	std::shared_ptr<DataSet> set(new DataSet(), [](DataSet *gone) {
		delete gone;
		returnFreedHeap();
	});
	// The engine is given raw pointers to the configuration and the required properties, so both
	// are stored in the set before it is built. If a later step throws, set is already owned and
	// its deleter cleans up.
	set->config = configOf(settings);
	set->required = selection == nullptr ? std::make_unique<RequiredPropertiesConfig>()
		: std::make_unique<RequiredPropertiesConfig>(*selection);
	if (source.bytes == nullptr) {
		set->engine = std::make_unique<DirectEngine>(source.file, set->config.get(), set->required.get());
	}
	else {
		set->engine = std::make_unique<DirectEngine>(source.bytes, (long)source.length, set->config.get(),
			set->required.get());
	}
	set->description = describe(*set->engine);
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(set->engine->manager());
	if (dataSet == nullptr) throw std::runtime_error("the engine has no data set");
	// The capacity is the larger of one result per slot plus 16 and the number of components: 20
	// slots and 4 components give 36.
	set->resultsCapacity = std::max<uint32_t>((uint32_t)set->description.table.slots.size() + 16, dataSet->componentsCount);
	set->fixedRecords = dataSet->config.b.allInMemory || dataSet->config.strings.loaded;
	// Each quorvexDataSetHashGet is paired with a release; a missing one would leave the data set
	// marked as in use.
	quorvexDataSetHashRelease(dataSet);
	return set;
}

// Entry i of requiredIndex belongs to properties[i], which is how CallState looks values up, so
// the detector must keep using the same order. The data set is fetched before the old entries are
// cleared, so a throw there leaves the former mapping in place. The cache is told only once the
// new indexes are stored.
void DataSet::mapResults(const std::vector<ResultProperty> &properties) {
	quorvexDataSetHash *dataSet = quorvexDataSetHashGet(engine->manager());
	if (dataSet == nullptr) throw std::runtime_error("the engine has no data set");
	requiredIndex.clear();
	for (const ResultProperty &p : properties) {
		requiredIndex.push_back(quorvexPropertiesGetRequiredPropertyIndexFromName(dataSet->b.available, p.name.c_str()));
	}
	quorvexDataSetHashRelease(dataSet);
	cache.replaced();
}

napi_value Description::toValue(napi_env env) const {
	napi_value out, list, item, v;
	napi_create_object(env, &out);
	// The helpers report a failed text or property, and the function then returns nullptr instead
	// of a half-filled object. v is shared scratch, overwritten by each use.
	auto setText = [&](napi_value o, const char *name, const std::string &text) {
		return (v = textValue(env, text)) != nullptr && napi_set_named_property(env, o, name, v) == napi_ok;
	};
	auto textList = [&](const std::vector<std::string> &texts) -> napi_value {
		napi_value a;
		if (napi_create_array_with_length(env, texts.size(), &a) != napi_ok) return nullptr;
		for (size_t i = 0; i < texts.size(); i++) {
			napi_value t = textValue(env, texts[i]);
			if (t == nullptr || napi_set_element(env, a, (uint32_t)i, t) != napi_ok) return nullptr;
		}
		return a;
	};
	napi_create_array_with_length(env, properties.size(), &list);
	for (size_t i = 0; i < properties.size(); i++) {
		napi_create_object(env, &item);
		if (!setText(item, "name", properties[i].name) || !setText(item, "kind", kindName(properties[i].kind))) return nullptr;
		// A property without a component gets null, so scripts can tell it from a name.
		if (properties[i].component.empty()) napi_get_null(env, &v);
		else if ((v = textValue(env, properties[i].component)) == nullptr) return nullptr;
		napi_set_named_property(env, item, "component", v);
		napi_set_element(env, list, (uint32_t)i, item);
	}
	napi_set_named_property(env, out, "properties", list);
	std::vector<std::string> keys;
	for (const EvidenceSlot &s : table.slots) keys.push_back(s.key);
	napi_value a;
	if ((a = textList(keys)) == nullptr) return nullptr;
	napi_set_named_property(env, out, "keys", a);
	if ((a = textList(hintHeaders)) == nullptr) return nullptr;
	napi_set_named_property(env, out, "hintHeaders", a);
	if ((a = textList(componentNames)) == nullptr) return nullptr;
	napi_set_named_property(env, out, "componentNames", a);
	if (!setText(out, "product", product)) return nullptr;
	napi_create_array_with_length(env, 3, &a);
	// The date goes out as an array of three numbers: year, month, day.
	const int date[3] = { year, month, day };
	for (uint32_t i = 0; i < 3; i++) {
		napi_create_int32(env, date[i], &v);
		napi_set_element(env, a, i, v);
	}
	napi_set_named_property(env, out, "published", a);
	return out;
}

}  // namespace qvx_direct
