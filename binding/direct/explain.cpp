/* explain() of the direct addon; the shape is in explain.hpp. */
#include "explain.hpp"

#include <cstdlib>
#include <cstring>

#include "Exceptions.hpp"
#include "napi_text.hpp"

namespace qvx_direct {

namespace {

// Gives the name of a match method for both the overall result and the single matches. A number
// outside the listed cases gives "UNKNOWN", so the caller always has text to measure with strlen.
const char *methodName(int method) {
	switch (method) {
	case MATCH_METHOD_NONE: return "NONE";
	case MATCH_METHOD_PERFORMANCE: return "PERFORMANCE";
	case MATCH_METHOD_COMBINED: return "COMBINED";
	case MATCH_METHOD_PREDICTIVE: return "PREDICTIVE";
	default: return "UNKNOWN";
	}
}

bool setNumber(napi_env env, napi_value object, const char *name, double number) {
	napi_value v;
	return napi_create_double(env, number, &v) == napi_ok && napi_set_named_property(env, object, name, v) == napi_ok;
}

// The text is taken by length, so callers bound it themselves, with strnlen for fixed buffers. A
// null from textValue ends the call before a property is set.
bool setText(napi_env env, napi_value object, const char *name, const char *text, size_t length) {
	napi_value v = textValue(env, text, length);
	return v != nullptr && napi_set_named_property(env, object, name, v) == napi_ok;
}

}  // namespace

// Defines an own property instead of assigning one, so a name such as "__proto__" becomes plain
// data and doesn't reach the inherited setter. The three attributes make it behave like a normally
// assigned property. Used where the names come from data: properties, reasons and evidence keys.
bool defineValue(napi_env env, napi_value object, napi_value name, napi_value value) {
	napi_property_descriptor d = {};
	d.name = name;
	d.value = value;
	d.attributes = static_cast<napi_property_attributes>(napi_writable | napi_enumerable | napi_configurable);
	return napi_define_properties(env, object, 1, &d) == napi_ok;
}

// Builds the result object from the call's state, in the order its properties are to appear. Null
// means a step failed and the partly built object is dropped.
napi_value explainDetection(napi_env env, CallState &state, const std::vector<ResultProperty> &properties) {
	const quorvexResultsHash *r = state.results;
	const DataSet &set = *state.dataSet();
	napi_value out, values, reasons, name, v;
	napi_create_object(env, &out);
	napi_create_object(env, &values);
	napi_create_object(env, &reasons);
	const char *reason;
	for (size_t i = 0; i < properties.size(); i++) {
		// valueOf hands back the value and sets reason, which is null when there is none to
		// report. v is stored under "values" before it is reused for the reason's text, and both
		// entries share one name.
		if ((v = state.valueOf(env, properties[i], i, &reason)) == nullptr) return nullptr;
		if ((name = textValue(env, properties[i].name)) == nullptr || !defineValue(env, values, name, v)) return nullptr;
		if (reason != nullptr &&
			((v = textValue(env, reason, std::strlen(reason))) == nullptr || !defineValue(env, reasons, name, v))) {
			return nullptr;
		}
	}
	napi_set_named_property(env, out, "values", values);

	// Kept to the end of the component walk below, which reads the profile ids out of this buffer.
	char id[QUORVEX_HASH_DEVICE_ID_SIZE];
	if (!state.deviceId(env, id) || !setText(env, out, "deviceId", id, strnlen(id, sizeof(id)))) return nullptr;
	napi_set_named_property(env, out, "noValueReasons", reasons);

	// Over several results the method is the one with the highest number and the other figures are
	// sums: differences of 3 and 4 give 7. Without results the sums stay 0. Each match below
	// carries its own method, difference and drift.
	int method = 0;
	double difference = 0, drift = 0, iterations = 0, matchedNodes = 0;
	for (uint32_t i = 0; i < r->count; i++) {
		method = std::max(method, (int)r->items[i].method);
		difference += r->items[i].difference;
		drift += r->items[i].drift;
		iterations += r->items[i].iterations;
		matchedNodes += r->items[i].matchedNodes;
	}
	const char *m = methodName(method);
	if (!setText(env, out, "method", m, std::strlen(m)) || !setNumber(env, out, "difference", difference) ||
		!setNumber(env, out, "drift", drift) || !setNumber(env, out, "iterations", iterations) ||
		!setNumber(env, out, "matchedNodes", matchedNodes)) {
		return nullptr;
	}

	// The data's components with the profile id of each in the device id.
	const auto &componentNames = set.description.componentNames;
	napi_value components;
	napi_create_array_with_length(env, componentNames.size(), &components);
	// Walks the id one part per component, split at '-'. With three components, "12-0-7" gives 12,
	// 0 and 7, while "12-34" gives 12, 34 and null, as strchr finds no further '-' and part
	// becomes null. A part of "0" stays the number 0.
	const char *part = id;
	for (size_t c = 0; c < componentNames.size(); c++) {
		napi_value item;
		napi_create_object(env, &item);
		setNumber(env, item, "index", (double)c);
		if (componentNames[c].empty()) napi_get_null(env, &v);
		else if ((v = textValue(env, componentNames[c])) == nullptr) return nullptr;
		napi_set_named_property(env, item, "name", v);
		if (part != nullptr && *part != '\0') {
			napi_create_double(env, (double)std::strtoul(part, nullptr, 10), &v);
			part = std::strchr(part, '-');
			if (part != nullptr) part++;
		}
		else napi_get_null(env, &v);
		napi_set_named_property(env, item, "profileId", v);
		napi_set_element(env, components, (uint32_t)c, item);
	}
	napi_set_named_property(env, out, "components", components);

	napi_value matches;
	napi_create_array_with_length(env, r->count, &matches);
	for (uint32_t i = 0; i < r->count; i++) {
		const quorvexResultHash &item = r->items[i];
		napi_value match;
		napi_create_object(env, &match);
		// Each match gets the device id of its own result, unlike the id above, which stands for
		// the whole detection.
		char one[QUORVEX_HASH_DEVICE_ID_SIZE] = { 0 };
		QUORVEX_EXCEPTION_CREATE;
		quorvexHashGetDeviceIdFromResult(r->dataSet, &item, one, sizeof(one), exception);
		if (QUORVEX_EXCEPTION_FAILED(exception)) {
			// Turns the engine's exception into a JavaScript one, so the null returned has an
			// error pending.
			Quorvex::Common::FatalException failure(exception);
			throwError(env, failure.what());
			return nullptr;
		}
		const char *mm = methodName((int)item.method);
		if (!setText(env, match, "deviceId", one, strnlen(one, sizeof(one))) ||
			!setText(env, match, "method", mm, std::strlen(mm)) ||
			!setNumber(env, match, "difference", item.difference) || !setNumber(env, match, "drift", item.drift)) {
			return nullptr;
		}
		if (item.matchedUserAgent != nullptr && item.matchedUserAgent[0] != '\0') {
			// The recorded length bounds the read, and a zero character before it ends the text
			// sooner. A null or empty text is reported as null.
			if (!setText(env, match, "matchedUserAgent", item.matchedUserAgent,
					strnlen(item.matchedUserAgent, item.matchedUserAgentLength))) {
				return nullptr;
			}
		}
		else {
			napi_get_null(env, &v);
			napi_set_named_property(env, match, "matchedUserAgent", v);
		}
		napi_set_element(env, matches, i, match);
	}
	napi_set_named_property(env, out, "matches", matches);

	napi_value used;
	napi_create_object(env, &used);
	const auto &slots = set.description.table.slots;
	// Goes by filledList, not by all values, because clearing the texts resets only the flags and
	// may leave an earlier request's text in unfilled slots. A slot number indexes the table and
	// the texts alike. Keys appear in the table's lower-case spelling, in filling order, and a
	// filled slot with empty text is listed too.
	for (int slot : state.texts.filledList) {
		if ((name = textValue(env, slots[(size_t)slot].key)) == nullptr ||
			(v = textValue(env, state.texts.values[(size_t)slot])) == nullptr || !defineValue(env, used, name, v)) {
			return nullptr;
		}
	}
	napi_set_named_property(env, out, "evidence", used);
	return out;
}

}  // namespace qvx_direct
