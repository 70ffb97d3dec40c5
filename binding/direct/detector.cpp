/* QuorvexDirect.node: detection of one request in one call, for DeviceDetector, on
 * Node-API so that one binary serves every Node version from 20 up.
 *
 * A Detector holds the data set it serves (data_set.hpp), the configuration it opens
 * every data set with, the properties its results give, and a few idle call states
 * (call_state.hpp). Its methods:
 *
 *   new Detector(source, settings, selection, mask)  opens a path or a Uint8Array with
 *       the settings ({ preset, performanceGraph, predictiveGraph, drift, difference,
 *       concurrency }) and the property selection (an array of names, null for all);
 *       `mask` is a Uint32Array of two or more elements: the first gets each
 *       detection's hints present, the second where the caller keeps its values
 *   describe()            what the served data set tells of itself (DataSet)
 *   select(names, collect, assemble)  the properties of every result, in order (once);
 *       the function that gathers values into an array, `(...v) => v` (one call of it
 *       costs less than setting each element through Node-API); and the function that
 *       makes, for a layout (per result property [component, position], or null for
 *       one the data lacks), a function of the component arrays and the device id that
 *       gives the result array
 *   detect(input, keys, query)   the values in property order, then the device id
 *       (`keys`: Object.keys of a plain object input, or undefined; `query`: a query
 *       string, or undefined). The caller keeps the arrays of detections without
 *       overrides in an array of its own, at the positions the addon gives: a new
 *       array comes with mask[1] its position plus one (0: not kept), to be stored
 *       there at once; a detection of profiles seen before gives, instead of an
 *       array, the position of its kept array (a number), with mask[1] where to copy
 *       that array to, plus one (0: nowhere). The caller may append to a kept array
 *       what it makes of the values, which goes with the array. A new data set
 *       (commit) gives positions from the first again.
 *   detectText(userAgent) detect of the User-Agent alone, without a headers object
 *   detectPairs(query, name, value, name, value, ...)  detect of keys and values the
 *       caller has read from an object already (the keys it keeps of a request's
 *       headers), read as detect reads those keys: the arguments come in one Node-API
 *       call, where an object's keys and values cost a property lookup each
 *   explain(input, keys, query)  explain.hpp
 *   prepare(source, selection)   opens a replacement and returns its description;
 *   commit() / discard()  swaps it in (values re-mapped, caches dropped) or drops it
 *
 * and, beside the class, describe(source, settings): the description of a path or a
 * Uint8Array opened with the settings, the data set freed before it returns (for the
 * object interface's reloads, which must check a file before they refresh with it).
 *
 * A reload is prepare, the caller's checks on the description, then commit: the new
 * data set is whole and checked before the served one is touched, and every part of
 * what the detector knows of its data (keys, hints, slots, property positions,
 * cached values) comes from the new data set at once. A retired data set goes as
 * soon as no call runs on it.
 *
 * Each call reads the data set it serves once at its start and runs on that one to
 * its end, on a call state of its own, so a getter or Proxy trap of the input that
 * detects or reloads through the same detector changes nothing under the outer call.
 * The addon keeps no state outside its detectors; a detector is used from the thread
 * of its environment only. */
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include <node_api.h>

#include "Exceptions.hpp"
#include "call_state.hpp"
#include "data_set.hpp"
#include "evidence_reader.hpp"
#include "explain.hpp"
#include "napi_text.hpp"

namespace qvx_direct {

namespace {

// Idle call states kept per detector; a nested call makes one more for its time.
constexpr size_t keptCallStates = 4;

// The methods, made for each detector with the detector as their data: a call finds its
// detector without a lookup on `this`, and no method can be called on an object of
// another kind. The detector lives while its object or any of its methods does.
struct MethodSpec {
	const char *name;
	napi_callback callback;
};

class Detector {
public:
	static napi_value init(napi_env env, napi_value exports);
	// Reads a path or a Uint8Array; false with an exception pending.
	static bool sourceOf(napi_env env, napi_value value, Source &source);

private:
	static napi_value construct(napi_env env, napi_callback_info info);
	static napi_value describe(napi_env env, napi_callback_info info);
	static napi_value select(napi_env env, napi_callback_info info);
	static napi_value detect(napi_env env, napi_callback_info info);
	static napi_value detectText(napi_env env, napi_callback_info info);
	static napi_value detectPairs(napi_env env, napi_callback_info info);
	static napi_value explain(napi_env env, napi_callback_info info);
	static napi_value prepare(napi_env env, napi_callback_info info);
	static napi_value commit(napi_env env, napi_callback_info info);
	static napi_value discard(napi_env env, napi_callback_info info);
	static void release(napi_env env, void *data, void *hint);

	// The detector of the method called and up to four arguments; null with an exception pending.
	static Detector *self(napi_env env, napi_callback_info info, size_t *argc, napi_value *argv);
	// Reads an array of names (null or undefined: none given); false with an exception pending.
	static bool namesOf(napi_env env, napi_value value, std::vector<std::string> &names, bool &given);

	// A call state bound to the data set for one call, given back at the end.
	class Lease {
	public:
		Lease(Detector &owner, const std::shared_ptr<DataSet> &set);
		~Lease();
		bool ok() const { return state != nullptr; }
		CallState *operator->() { return state.get(); }
		CallState &operator*() { return *state; }
	private:
		Detector &owner;
		std::unique_ptr<CallState> state;
	};

	// Runs the call's request: read, then detect. False with an exception pending.
	bool runRequest(napi_env env, Lease &lease, napi_value input, napi_value keys, napi_value query);
	// The calls of (input, keys, query): the detector, the data set of the call and its
	// lease, the request run, then what finish (detector, data set, state) makes of it.
	template <typename Finish>
	static napi_value onRequest(napi_env env, napi_callback_info info, Finish finish);
	// The calls whose evidence runs no JavaScript when read (a text, values read before the
	// call): the data set served and its lease, read (data set, state) filling the
	// evidence, the detection, then its values. Null with an exception pending.
	template <typename Read>
	napi_value detectRead(napi_env env, Read read);
	// The values of the detection the lease holds, as detect gives them, with the hints
	// present written to the mask. Null with an exception pending.
	napi_value values(napi_env env, const std::shared_ptr<DataSet> &set, CallState &state);
	// The values of a detection without overrides put together from the values of each
	// component, kept per component and profile. Null with an exception pending; *used
	// false (nothing pending) when the data set's layout does not allow it.
	napi_value assembled(napi_env env, const std::shared_ptr<DataSet> &set, CallState &state, const ResultKey &key,
		napi_value id, bool *used);
	// Gathers the values into an array through the collecting function. Null with an
	// exception pending.
	napi_value collected(napi_env env, size_t count, napi_value *values);
	// Makes the data set the one served.
	void serve(std::shared_ptr<DataSet> set);

	Settings settings;
	std::shared_ptr<DataSet> current;
	std::shared_ptr<DataSet> staged;
	std::vector<ResultProperty> properties;
	bool selected = false;
	std::vector<std::unique_ptr<CallState>> idle;
	napi_ref maskRef = nullptr;
	uint32_t *mask = nullptr;
	napi_ref collectRef = nullptr;
	napi_ref assembleRef = nullptr;
	// The slot of "header.user-agent" in the served data set's table, -1 when it reads
	// no User-Agent; set with every data set served.
	int userAgentSlot = -1;
	int holders = 0;  // the object and its methods not yet collected
};

// A method whose C++ failures (memory) become JavaScript errors instead of ending the
// process; the detector stays as it was.
template <napi_value (*Method)(napi_env, napi_callback_info)>
napi_value guarded(napi_env env, napi_callback_info info) {
	try {
		return Method(env, info);
	}
	catch (const std::exception &e) {
		bool pending = false;
		napi_is_exception_pending(env, &pending);
		if (!pending) throwError(env, e.what());
		return nullptr;
	}
}

Detector::Lease::Lease(Detector &owner, const std::shared_ptr<DataSet> &set) : owner(owner) {
	if (!owner.idle.empty()) {
		state = std::move(owner.idle.back());
		owner.idle.pop_back();
	}
	else state = std::make_unique<CallState>();
	if (!state->bind(set)) state.reset();
}

Detector::Lease::~Lease() {
	if (!state) return;
	state->finish();
	// A state of a data set no longer served gives it back now.
	if (state->dataSet() != owner.current) state->unbind();
	if (owner.idle.size() < keptCallStates) owner.idle.push_back(std::move(state));
}

Detector *Detector::self(napi_env env, napi_callback_info info, size_t *argc, napi_value *argv) {
	size_t none = 0;
	void *data = nullptr;
	if (napi_get_cb_info(env, info, argc == nullptr ? &none : argc, argv, nullptr, &data) != napi_ok || data == nullptr) {
		throwType(env, "not a Detector method");
		return nullptr;
	}
	return static_cast<Detector *>(data);
}

bool Detector::sourceOf(napi_env env, napi_value value, Source &source) {
	napi_valuetype type = napi_undefined;
	napi_typeof(env, value, &type);
	if (type == napi_string) return readText(env, value, source.file);
	bool typed = false;
	napi_is_typedarray(env, value, &typed);
	if (typed) {
		napi_typedarray_type kind;
		size_t length = 0;
		void *data = nullptr;
		napi_get_typedarray_info(env, value, &kind, &length, &data, nullptr, nullptr);
		if (kind == napi_uint8_array || kind == napi_uint8_clamped_array) {
			if (length > (size_t)INT32_MAX) return throwError(env, "the data image is too large");
			// An empty array has no memory; the engine refuses a null image with its own text.
			static const uint8_t empty = 0;
			source.bytes = data != nullptr ? data : &empty;
			source.length = length;
			return true;
		}
	}
	return throwType(env, "the data source must be a path or a Uint8Array");
}

bool Detector::namesOf(napi_env env, napi_value value, std::vector<std::string> &names, bool &given) {
	napi_valuetype type = napi_undefined;
	napi_typeof(env, value, &type);
	given = false;
	if (type == napi_undefined || type == napi_null) return true;
	bool isArray = false;
	napi_is_array(env, value, &isArray);
	if (!isArray) return throwType(env, "property names must be an array of strings");
	uint32_t n = 0;
	napi_get_array_length(env, value, &n);
	for (uint32_t i = 0; i < n; i++) {
		napi_value name;
		if (napi_get_element(env, value, i, &name) != napi_ok) return false;
		std::string text;
		if (!readText(env, name, text)) return false;
		names.push_back(std::move(text));
	}
	given = true;
	return true;
}

// The settings object's members; a member of the wrong type is left to the default.
bool settingsOf(napi_env env, napi_value object, Settings &s) {
	napi_valuetype type = napi_undefined;
	napi_typeof(env, object, &type);
	if (type != napi_object) return throwType(env, "the settings must be an object");
	napi_value v;
	if ((v = property(env, object, "preset")) == nullptr) return false;
	napi_typeof(env, v, &type);
	if (type == napi_string && !readText(env, v, s.preset)) return false;
	auto flag = [&](const char *name, std::optional<bool> &out) {
		bool b;
		if ((v = property(env, object, name)) != nullptr && napi_get_value_bool(env, v, &b) == napi_ok) out = b;
	};
	auto whole = [&](const char *name, int64_t low, int64_t high, auto &out) {
		double d;
		if ((v = property(env, object, name)) != nullptr && napi_get_value_double(env, v, &d) == napi_ok &&
			d == (double)(int64_t)d && d >= (double)low && d <= (double)high) {
			out = (std::remove_reference_t<decltype(*out)>)(int64_t)d;
		}
	};
	flag("performanceGraph", s.performanceGraph);
	flag("predictiveGraph", s.predictiveGraph);
	whole("drift", INT32_MIN, INT32_MAX, s.drift);
	whole("difference", INT32_MIN, INT32_MAX, s.difference);
	whole("concurrency", 1, 65535, s.concurrency);
	bool pending = false;
	napi_is_exception_pending(env, &pending);
	return !pending;
}

napi_value Detector::construct(napi_env env, napi_callback_info info) {
	size_t argc = 4;
	napi_value argv[4] = { nullptr, nullptr, nullptr, nullptr };
	napi_value thisValue = nullptr, target = nullptr;
	napi_get_cb_info(env, info, &argc, argv, &thisValue, nullptr);
	napi_get_new_target(env, info, &target);
	if (target == nullptr) {
		throwType(env, "Detector must be called with new");
		return nullptr;
	}
	if (argc < 4) {
		throwType(env, "Detector(source, settings, selection, mask)");
		return nullptr;
	}
	auto detector = std::make_unique<Detector>();
	// Giving a state back never allocates.
	detector->idle.reserve(keptCallStates);
	Source source;
	std::vector<std::string> selection;
	bool selectionGiven = false;
	if (!sourceOf(env, argv[0], source) || !settingsOf(env, argv[1], detector->settings) ||
		!namesOf(env, argv[2], selection, selectionGiven)) {
		return nullptr;
	}
	bool typed = false;
	napi_is_typedarray(env, argv[3], &typed);
	napi_typedarray_type kind = napi_int8_array;
	size_t length = 0;
	void *data = nullptr;
	if (typed) napi_get_typedarray_info(env, argv[3], &kind, &length, &data, nullptr, nullptr);
	if (!typed || kind != napi_uint32_array || length < 2) {
		throwType(env, "the mask must be a Uint32Array");
		return nullptr;
	}
	try {
		detector->serve(DataSet::open(detector->settings, source, selectionGiven ? &selection : nullptr));
		detector->current->mapResults(detector->properties);
	}
	catch (const std::exception &e) {
		throwError(env, e.what());
		return nullptr;
	}
	if (napi_create_reference(env, argv[3], 1, &detector->maskRef) != napi_ok) return nullptr;
	detector->mask = static_cast<uint32_t *>(data);
	static const MethodSpec methods[] = {
		{ "describe", guarded<describe> }, { "select", guarded<select> }, { "detect", guarded<detect> },
		{ "detectText", guarded<detectText> }, { "detectPairs", guarded<detectPairs> }, { "explain", guarded<explain> }, { "prepare", guarded<prepare> },
		{ "commit", guarded<commit> }, { "discard", guarded<discard> },
	};
	Detector *raw = detector.release();
	// From here the finalizers own the detector: each holder added gives it back once.
	raw->holders = 1;
	if (napi_add_finalizer(env, thisValue, raw, release, nullptr, nullptr) != napi_ok) {
		release(env, raw, nullptr);
		return nullptr;
	}
	for (const MethodSpec &m : methods) {
		napi_value fn;
		if (napi_create_function(env, m.name, NAPI_AUTO_LENGTH, m.callback, raw, &fn) != napi_ok) return nullptr;
		raw->holders++;
		if (napi_add_finalizer(env, fn, raw, release, nullptr, nullptr) != napi_ok) {
			raw->holders--;
			return nullptr;
		}
		napi_property_descriptor d = {};
		d.utf8name = m.name;
		d.value = fn;
		d.attributes = napi_default;  // neither writable nor enumerable: the object's shape stays
		if (napi_define_properties(env, thisValue, 1, &d) != napi_ok) return nullptr;
	}
	return thisValue;
}

void Detector::serve(std::shared_ptr<DataSet> set) {
	userAgentSlot = set->description.table.find("header.user-agent");
	current = std::move(set);
}

void Detector::release(napi_env env, void *data, void *) {
	auto *detector = static_cast<Detector *>(data);
	if (--detector->holders > 0) return;
	if (detector->maskRef != nullptr) napi_delete_reference(env, detector->maskRef);
	if (detector->collectRef != nullptr) napi_delete_reference(env, detector->collectRef);
	if (detector->assembleRef != nullptr) napi_delete_reference(env, detector->assembleRef);
	delete detector;
}

napi_value Detector::describe(napi_env env, napi_callback_info info) {
	Detector *d = self(env, info, nullptr, nullptr);
	return d == nullptr ? nullptr : d->current->description.toValue(env);
}

napi_value Detector::select(napi_env env, napi_callback_info info) {
	size_t argc = 3;
	napi_value argv[3] = { nullptr, nullptr, nullptr };
	Detector *d = self(env, info, &argc, argv);
	if (d == nullptr) return nullptr;
	std::vector<std::string> names;
	bool given = false;
	if (!namesOf(env, argc > 0 ? argv[0] : nullptr, names, given)) return nullptr;
	napi_valuetype collectType = napi_undefined, assembleType = napi_undefined;
	if (argc > 1) napi_typeof(env, argv[1], &collectType);
	if (argc > 2) napi_typeof(env, argv[2], &assembleType);
	if (!given || collectType != napi_function || assembleType != napi_function) {
		throwType(env, "select(names, collect, assemble)");
		return nullptr;
	}
	if (d->selected) {
		throwError(env, "the result properties are selected already");
		return nullptr;
	}
	std::vector<ResultProperty> properties;
	for (const std::string &name : names) {
		ResultProperty p{ name, Kind::String, TextForm::Plain, false };
		for (const PropertyInfo &info : d->current->description.properties) {
			if (info.name == name) p.kind = info.kind;
		}
		std::string lower = name;
		for (char &c : lower) c = (char)std::tolower((unsigned char)c);
		if (lower == "javascripthardwareprofile") p.form = TextForm::HardwareProfileSnippet;
		p.acceptCH = name.size() >= 9 && name.compare(name.size() - 9, 9, "Accept-CH") == 0;
		properties.push_back(std::move(p));
	}
	if (napi_create_reference(env, argv[1], 1, &d->collectRef) != napi_ok) return nullptr;
	if (napi_create_reference(env, argv[2], 1, &d->assembleRef) != napi_ok) return nullptr;
	d->current->mapResults(properties);
	d->properties = std::move(properties);
	d->selected = true;
	return nullptr;
}

bool Detector::runRequest(napi_env env, Lease &lease, napi_value input, napi_value keys, napi_value query) {
	if (!lease.ok()) return throwError(env, "insufficient memory for the evidence");
	CallState &state = *lease;
	return readRequest(env, state.dataSet()->description.table, input, keys, query, state.texts) && state.run(env);
}

template <typename Finish>
napi_value Detector::onRequest(napi_env env, napi_callback_info info, Finish finish) {
	size_t argc = 3;
	napi_value argv[3] = { nullptr, nullptr, nullptr };
	Detector *d = self(env, info, &argc, argv);
	if (d == nullptr) return nullptr;
	napi_value input = argv[0];
	if (input == nullptr) napi_get_undefined(env, &input);
	// The data set of this call, whatever a nested call does to the detector.
	const std::shared_ptr<DataSet> set = d->current;
	Lease lease(*d, set);
	// Arguments not given are left out rather than read as undefined.
	if (!d->runRequest(env, lease, input, argc > 1 ? argv[1] : nullptr, argc > 2 ? argv[2] : nullptr)) return nullptr;
	return finish(*d, set, *lease);
}

napi_value Detector::detect(napi_env env, napi_callback_info info) {
	return onRequest(env, info, [env](Detector &d, const std::shared_ptr<DataSet> &set, CallState &state) {
		return d.values(env, set, state);
	});
}

napi_value Detector::detectText(napi_env env, napi_callback_info info) {
	size_t argc = 1;
	napi_value argv[1] = { nullptr };
	Detector *d = self(env, info, &argc, argv);
	if (d == nullptr) return nullptr;
	napi_valuetype type = napi_undefined;
	if (argc > 0) napi_typeof(env, argv[0], &type);
	if (type != napi_string) {
		throwType(env, "detectText(userAgent)");
		return nullptr;
	}
	// As readRequest reads { "user-agent": text }: the header when the data reads it,
	// cut at its first zero character; no evidence at all otherwise. The call runs on
	// the data set served, whose slot is at hand.
	const int slot = d->userAgentSlot;
	return d->detectRead(env, [env, slot, text = argv[0]](const DataSet &, CallState &state) {
		state.texts.clear();
		if (slot < 0) return true;
		if (!readText(env, text, state.texts.fill(slot))) return false;
		state.texts.cutAtZero(slot);
		return true;
	});
}

napi_value Detector::detectPairs(napi_env env, napi_callback_info info) {
	// A request's kept headers are a handful: their arguments fit on the stack.
	constexpr size_t few = 33;
	napi_value stack[few];
	std::vector<napi_value> many;
	size_t argc = few;
	Detector *d = self(env, info, &argc, stack);
	if (d == nullptr) return nullptr;
	napi_value *argv = stack;
	if (argc > few) {
		many.resize(argc);
		if (self(env, info, &argc, many.data()) == nullptr) return nullptr;
		argv = many.data();
	}
	if (argc == 0) {
		throwType(env, "detectPairs(query, name, value, ...)");
		return nullptr;
	}
	// The values were read before the call: reading them here runs no JavaScript.
	return d->detectRead(env, [env, argv, argc](const DataSet &set, CallState &state) {
		return readPairs(env, set.description.table, argv + 1, argc - 1, argv[0], state.texts);
	});
}

template <typename Read>
napi_value Detector::detectRead(napi_env env, Read read) {
	// Nothing read runs JavaScript, so nothing can change the detector meanwhile; the
	// call still holds its data set as every call does.
	const std::shared_ptr<DataSet> set = current;
	Lease lease(*this, set);
	if (!lease.ok()) {
		throwError(env, "insufficient memory for the evidence");
		return nullptr;
	}
	CallState &state = *lease;
	if (!read(*set, state) || !state.run(env)) return nullptr;
	return values(env, set, state);
}

napi_value Detector::values(napi_env env, const std::shared_ptr<DataSet> &set, CallState &state) {
	uint32_t hints = 0;
	for (int slot : state.texts.filledList) hints |= set->description.table.slots[(size_t)slot].hintBit;

	// Without overrides the values are those of the profile that answers for each
	// component, so the profile offsets are the key of the cached values.
	const quorvexResultsHash *r = state.results;
	ResultKey key;
	bool cacheable = r->overrides != nullptr && r->overrides->count == 0 && r->dataSet->componentsCount <= ResultKey::most;
	napi_value list = nullptr;
	if (cacheable) {
		key.count = (uint8_t)r->dataSet->componentsCount;
		for (uint32_t c = 0; c < key.count; c++) {
			const quorvexResultHash *answer = quorvexResultsHashGetResultForComponent(r->dataSet, r, c);
			key.offsets[c] = answer == nullptr || answer->profileOffsets == nullptr ? -2 : answer->profileOffsets[c];
		}
		uint32_t at = 0, copyTo = 0;
		if (set->cache.results.find(key, &at, &copyTo)) {
			if (napi_create_uint32(env, at, &list) != napi_ok) return nullptr;
			mask[0] = hints;
			mask[1] = copyTo;
			return list;
		}
	}
	char id[QUORVEX_HASH_DEVICE_ID_SIZE];
	if (!state.deviceId(env, id)) return nullptr;
	napi_value idValue = textValue(env, id, strnlen(id, sizeof(id)));
	if (idValue == nullptr) return nullptr;
	bool used = false;
	if (cacheable) {
		list = assembled(env, set, state, key, idValue, &used);
		if (used && list == nullptr) return nullptr;
	}
	if (!used) {
		// The values go to the collecting function in one call: making them never runs
		// JavaScript, so the handles stay as they are until then.
		const size_t n = properties.size();
		std::vector<napi_value> argv(n + 1);
		const char *reason;
		for (size_t i = 0; i < n; i++) {
			argv[i] = state.valueOf(env, properties[i], i, &reason);
			if (argv[i] == nullptr) return nullptr;
		}
		argv[n] = idValue;
		if ((list = collected(env, argv.size(), argv.data())) == nullptr) return nullptr;
	}
	// The caller keeps the array at the position given, before anything else runs.
	mask[1] = cacheable ? set->cache.results.add(key) : 0;
	mask[0] = hints;
	return list;
}

napi_value Detector::collected(napi_env env, size_t count, napi_value *values) {
	napi_value collect = nullptr, undefined = nullptr, out = nullptr;
	if (collectRef == nullptr || napi_get_reference_value(env, collectRef, &collect) != napi_ok || collect == nullptr) {
		throwError(env, "the result properties are not selected");
		return nullptr;
	}
	napi_get_undefined(env, &undefined);
	if (napi_call_function(env, undefined, collect, count, values, &out) != napi_ok) {
		bool pending = false;
		napi_is_exception_pending(env, &pending);
		if (!pending) throwError(env, "the values of the result could not be gathered");
		return nullptr;
	}
	return out;
}

napi_value Detector::assembled(napi_env env, const std::shared_ptr<DataSet> &set, CallState &state, const ResultKey &key,
	napi_value id, bool *used) {
	*used = true;
	// A failure of Node-API itself, with no exception of its own, is still reported.
	auto fail = [env](const char *what) -> napi_value {
		bool pending = false;
		napi_is_exception_pending(env, &pending);
		if (!pending) throwError(env, what);
		return nullptr;
	};
	ValueCache &cache = set->cache;
	ComponentLayout &layout = cache.layout;
	const size_t n = properties.size();
	if (!layout.ready) {
		// Learnt from the first detection on the data set: the layout is the data's. A
		// property of a component the key does not cover leaves the layout unusable:
		// the values are then made one by one.
		ComponentLayout made;
		made.members.resize(key.count);
		made.componentOf.resize(n);
		made.positionOf.resize(n);
		for (size_t i = 0; i < n && !made.members.empty(); i++) {
			const int c = state.componentOf(env, i);
			if (c == -2) return nullptr;
			if (c >= (int)key.count) {
				made.members.clear();
				break;
			}
			made.componentOf[i] = c;
			if (c >= 0) {
				made.positionOf[i] = (uint32_t)made.members[(size_t)c].size();
				made.members[(size_t)c].push_back((uint32_t)i);
			}
		}
		made.ready = true;
		layout = std::move(made);
	}
	if (layout.members.size() != key.count) {
		*used = false;
		return nullptr;
	}
	napi_value undefined = nullptr;
	napi_get_undefined(env, &undefined);
	napi_value assembler = nullptr;
	if (cache.assembler == nullptr || napi_get_reference_value(env, cache.assembler, &assembler) != napi_ok ||
		assembler == nullptr) {
		napi_value assemble = nullptr, description[2] = { nullptr, nullptr };
		if (assembleRef == nullptr || napi_get_reference_value(env, assembleRef, &assemble) != napi_ok || assemble == nullptr) {
			*used = false;
			return nullptr;
		}
		if (napi_create_array_with_length(env, n, &description[0]) != napi_ok ||
			napi_create_uint32(env, key.count, &description[1]) != napi_ok) {
			return fail("the layout of the values could not be made");
		}
		for (size_t i = 0; i < n; i++) {
			napi_value entry = nullptr;
			if (layout.componentOf[i] < 0) napi_get_null(env, &entry);
			else {
				napi_value c = nullptr, at = nullptr;
				if (napi_create_array_with_length(env, 2, &entry) != napi_ok ||
					napi_create_uint32(env, (uint32_t)layout.componentOf[i], &c) != napi_ok ||
					napi_create_uint32(env, layout.positionOf[i], &at) != napi_ok ||
					napi_set_element(env, entry, 0, c) != napi_ok || napi_set_element(env, entry, 1, at) != napi_ok) {
					return fail("the layout of the values could not be made");
				}
			}
			if (napi_set_element(env, description[0], (uint32_t)i, entry) != napi_ok) {
				return fail("the layout of the values could not be made");
			}
		}
		if (napi_call_function(env, undefined, assemble, 2, description, &assembler) != napi_ok) {
			return fail("the assembling function could not be made");
		}
		napi_valuetype type = napi_undefined;
		napi_typeof(env, assembler, &type);
		if (type != napi_function) return fail("the assembling function is not a function");
		if (cache.assembler != nullptr) napi_delete_reference(env, cache.assembler);
		cache.assembler = nullptr;
		if (napi_create_reference(env, assembler, 1, &cache.assembler) != napi_ok) {
			cache.assembler = nullptr;
			return fail("the assembling function could not be kept");
		}
		cache.assemblerEnv = env;
	}
	// The arguments: one array per component (undefined for a component without result
	// properties), then the device id. On the stack: a new device is made on a
	// detection in eight on a long tail, and the heap costs more than the rest here.
	napi_value argv[ResultKey::most + 1];
	for (uint32_t c = 0; c <= key.count; c++) argv[c] = undefined;
	constexpr size_t fewValues = 32;
	napi_value few[fewValues];
	std::vector<napi_value> many;
	for (uint32_t c = 0; c < key.count; c++) {
		const std::vector<uint32_t> &members = layout.members[c];
		if (members.empty()) continue;
		const ComponentKey ckey{ c, key.offsets[c] };
		if (cache.components.find(env, ckey, &argv[c])) continue;
		napi_value *values = few;
		if (members.size() > fewValues) {
			many.resize(members.size());
			values = many.data();
		}
		const char *reason;
		for (size_t j = 0; j < members.size(); j++) {
			values[j] = state.valueOf(env, properties[members[j]], members[j], &reason);
			if (values[j] == nullptr) return nullptr;
		}
		if ((argv[c] = collected(env, members.size(), values)) == nullptr) return nullptr;
		cache.components.add(env, ckey, argv[c]);
	}
	argv[key.count] = id;
	napi_value out = nullptr;
	if (napi_call_function(env, undefined, assembler, key.count + 1, argv, &out) != napi_ok) {
		return fail("the values of the result could not be put together");
	}
	return out;
}

napi_value Detector::explain(napi_env env, napi_callback_info info) {
	return onRequest(env, info, [env](Detector &d, const std::shared_ptr<DataSet> &, CallState &state) {
		return explainDetection(env, state, d.properties);
	});
}

napi_value Detector::prepare(napi_env env, napi_callback_info info) {
	size_t argc = 2;
	napi_value argv[2] = { nullptr, nullptr };
	Detector *d = self(env, info, &argc, argv);
	if (d == nullptr) return nullptr;
	Source source;
	std::vector<std::string> selection;
	bool given = false;
	if (argv[0] == nullptr || !sourceOf(env, argv[0], source) || !namesOf(env, argv[1], selection, given)) {
		bool pending = false;
		napi_is_exception_pending(env, &pending);
		if (!pending) throwType(env, "prepare(source, selection)");
		return nullptr;
	}
	d->staged.reset();
	try {
		d->staged = DataSet::open(d->settings, source, given ? &selection : nullptr);
	}
	catch (const std::exception &e) {
		throwError(env, e.what());
		return nullptr;
	}
	return d->staged->description.toValue(env);
}

napi_value Detector::commit(napi_env env, napi_callback_info info) {
	Detector *d = self(env, info, nullptr, nullptr);
	if (d == nullptr) return nullptr;
	if (!d->staged) {
		throwError(env, "no data set is prepared");
		return nullptr;
	}
	d->staged->mapResults(d->properties);
	std::shared_ptr<DataSet> retired = std::move(d->current);
	d->serve(std::move(d->staged));
	d->staged.reset();
	// Idle states give back the retired data set's results; its cached values go now,
	// its memory with the last call still running on it.
	for (auto &state : d->idle) state->unbind();
	retired->cache.retire();
	return nullptr;
}

napi_value Detector::discard(napi_env env, napi_callback_info info) {
	Detector *d = self(env, info, nullptr, nullptr);
	if (d == nullptr) return nullptr;
	d->staged.reset();
	return nullptr;
}

// describe(source, settings): no detector and nothing kept; the data set opened to read
// the description is its only holder, so it goes (and its heap is given back) here.
napi_value describeSource(napi_env env, napi_callback_info info) {
	size_t argc = 2;
	napi_value argv[2] = { nullptr, nullptr };
	napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr);
	if (argc < 2) {
		throwType(env, "describe(source, settings)");
		return nullptr;
	}
	Source source;
	Settings settings;
	if (!Detector::sourceOf(env, argv[0], source) || !settingsOf(env, argv[1], settings)) return nullptr;
	Description description;
	try {
		description = DataSet::open(settings, source, nullptr)->description;
	}
	catch (const std::exception &e) {
		throwError(env, e.what());
		return nullptr;
	}
	return description.toValue(env);
}

napi_value Detector::init(napi_env env, napi_value exports) {
	napi_value constructor, describe;
	if (napi_define_class(env, "Detector", NAPI_AUTO_LENGTH, guarded<construct>, nullptr, 0, nullptr, &constructor) != napi_ok ||
		napi_set_named_property(env, exports, "Detector", constructor) != napi_ok ||
		napi_create_function(env, "describe", NAPI_AUTO_LENGTH, guarded<describeSource>, nullptr, &describe) != napi_ok ||
		napi_set_named_property(env, exports, "describe", describe) != napi_ok) {
		return nullptr;
	}
	return exports;
}

}  // namespace

}  // namespace qvx_direct

NAPI_MODULE_INIT() {
	return qvx_direct::Detector::init(env, exports);
}
