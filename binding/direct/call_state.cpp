/* One call's working state; see call_state.hpp. */
#include "call_state.hpp"

#include <cstdlib>
#include <cstring>

#include "Exceptions.hpp"
#include "ResultsBase.hpp"
#include "napi_text.hpp"
#include "stringRecord.h"

namespace qvx_direct {

const char *const unknownValueReason = "The data's value for this property means unknown.";

namespace {

// Texts longer than this are not kept in the reused buffers after a call.
constexpr size_t keepBufferBytes = 64 * 1024;

// The comparison is exact, so "unknown" in lower case counts as a real value. An empty text means
// unknown only for an Accept-CH property; for others it is a value like any other.
bool isUnknownText(const char *text, bool acceptCH) {
	return std::strcmp(text, "Unknown") == 0 || (acceptCH && text[0] == '\0');
}

}  // namespace

bool CallState::bind(const std::shared_ptr<DataSet> &to) {
	// A call on the same data set keeps the results record, the evidence array and the text
	// buffers for reuse.
	if (set == to) return true;
	// The new array is made before unbind, so a failed allocation leaves the old binding whole. It
	// has room for one pair per slot and 16 more: 20 slots give 36.
	quorvexEvidenceKeyValuePairArray *array = quorvexEvidenceCreate((uint32_t)to->description.table.slots.size() + 16);
	if (array == nullptr) return false;
	unbind();
	evidence = array;
	set = to;
	texts.reset(to->description.table.slots.size());
	return true;
}

void CallState::unbind() {
	// The results hold the data set in use: they go first.
	if (results != nullptr) quorvexResultsHashFree(results);
	results = nullptr;
	if (evidence != nullptr) quorvexEvidenceFree(evidence);
	evidence = nullptr;
	// The data set goes last, since this may be the final reference to it and the results freed
	// above depend on it.
	set.reset();
}

bool CallState::run(napi_env env) {
	// The record is made on the first run after a bind and then reused until unbind.
	if (results == nullptr) {
		results = quorvexResultsHashCreate(set->manager(), set->resultsCapacity);
		if (results == nullptr) return throwError(env, "insufficient memory for the results");
	}
	if (evidence->next != nullptr) {
		// Pairs added beyond the room of the array last time: start from a fresh one.
		quorvexEvidenceKeyValuePairArray *fresh = quorvexEvidenceCreate((uint32_t)set->description.table.slots.size() + 16);
		if (fresh == nullptr) return throwError(env, "insufficient memory for the evidence");
		quorvexEvidenceFree(evidence);
		evidence = fresh;
	}
	// Setting the count to 0 lets the same array be filled again. Only the slots named in
	// filledList are added, so texts left in other slots do not reach the core.
	evidence->count = 0;
	const auto &slots = set->description.table.slots;
	for (int slot : texts.filledList) {
		const EvidenceSlot &s = slots[(size_t)slot];
		const std::string &value = texts.values[(size_t)slot];
		// The pair is built from pointers into the slot and the text, so texts must stay unchanged
		// until finish() drops them.
		if (quorvexEvidenceAddPair(evidence, s.prefix, s.field.c_str(), s.field.size(), value.c_str(), value.size()) == nullptr) {
			return throwError(env, "insufficient memory for the evidence");
		}
	}
	QUORVEX_EXCEPTION_CREATE;
	quorvexResultsHashFromEvidence(results, evidence, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		// The exception object is built only for its message and is not thrown; the failure
		// reaches the caller as a pending JavaScript exception and false.
		Quorvex::Common::FatalException failure(exception);
		return throwError(env, failure.what());
	}
	return true;
}

// The value of a string record; the hardware profile's snippet is wrapped in the code
// that stores the profile ids in their cookie, as the object interface gives it.
napi_value CallState::textOf(napi_env env, const ResultProperty &p, const quorvexString *record) {
	const char *t = quorvexStringText(record);
	if (p.form == TextForm::HardwareProfileSnippet) {
		// For a snippet S the result is the array declaration, S on the lines after it, and then
		// the cookie assignment that joins the ids with "|".
		scratch.assign("var profileIds = []\n").append(t).append("\ndocument.cookie = \"QVX_ProfileIds=\" + profileIds.join(\"|\")");
		return textValue(env, scratch);
	}
	return textValue(env, t, std::strlen(t));
}

napi_value CallState::valueOf(napi_env env, const ResultProperty &p, size_t index, const char **reason) {
	*reason = nullptr;
	napi_value out = nullptr;
	// index counts the detector's result properties; the core wants its own required index, which
	// mapResults stored at the same position. A negative entry means the data set does not have
	// the property.
	const int required = set->requiredIndex[index];
	if (required < 0) {
		*reason = quorvexResultsHashGetNoValueReasonMessage(NO_VALUE_REASON_INVALID_PROPERTY);
		napi_get_null(env, &out);
		return out;
	}
	QUORVEX_EXCEPTION_CREATE;
	const quorvexCollectionItem *items = quorvexResultsHashGetValues(results, required, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		Quorvex::Common::FatalException failure(exception);
		throwError(env, failure.what());
		return nullptr;
	}
	const uint32_t count = items == nullptr ? 0 : results->values.count;
	// Two cases end here: no items at all, where the core is asked why, and an empty set of items,
	// which is reported as unknown.
	if (items == nullptr || count == 0) {
		quorvexResultsNoValueReason why = items == nullptr ? quorvexResultsHashGetNoValueReason(results, required, exception)
			: NO_VALUE_REASON_UNKNOWN;
		*reason = quorvexResultsHashGetNoValueReasonMessage(why);
		napi_get_null(env, &out);
		return out;
	}
	auto record = [&](uint32_t i) { return reinterpret_cast<const quorvexString *>(items[i].data.ptr); };
	bool unknown = true;
	// The loop stops at the first known text, so the result is null only when every value is
	// unknown. A list of "Unknown" and "A" is returned with both entries.
	for (uint32_t i = 0; i < count && unknown; i++) unknown = isUnknownText(quorvexStringText(record(i)), p.acceptCH);
	if (unknown) {
		*reason = unknownValueReason;
		napi_get_null(env, &out);
		return out;
	}
	switch (p.kind) {
	case Kind::List: {
		if (napi_create_array_with_length(env, count, &out) != napi_ok) return nullptr;
		for (uint32_t i = 0; i < count; i++) {
			napi_value t = textOf(env, p, record(i));
			if (t == nullptr || napi_set_element(env, out, i, t) != napi_ok) return nullptr;
		}
		// The array is frozen so that whoever receives it cannot change its entries.
		napi_object_freeze(env, out);
		return out;
	}
	case Kind::String: {
		if (count == 1) return textOf(env, p, record(0));
		// Several values of a text property become one text: "a" and "b" give "a|b". The snippet
		// wrapping in textOf applies only to a single value or to list entries.
		scratch.clear();
		for (uint32_t i = 0; i < count; i++) {
			if (i > 0) scratch.push_back('|');
			scratch.append(quorvexStringText(record(i)));
		}
		return textValue(env, scratch);
	}
	default:
		break;
	}
	// A bool, int or double can stand for one value only, so more than one gives null and a reason
	// instead of a silent pick of the first.
	if (count > 1) {
		*reason = "Type conversation only available for properties with a single value";
		napi_get_null(env, &out);
		return out;
	}
	const char *t = quorvexStringText(record(0));
	// Only the exact text "True" is true; every other known text gives false.
	if (p.kind == Kind::Bool) napi_get_boolean(env, std::strcmp(t, "True") == 0, &out);
	else if (p.kind == Kind::Int) napi_create_int32(env, Quorvex::Common::integerFromText(t), &out);
	else napi_create_double(env, std::strtod(t, nullptr), &out);
	return out;
}

void CallState::finish() {
	for (int slot : texts.filledList) {
		std::string &value = texts.values[(size_t)slot];
		// Swapping with an empty temporary gives the storage back, which clear() would not do. A
		// buffer of exactly 65536 bytes is still kept. This walks filledList, so it comes before
		// texts.clear().
		if (value.capacity() > keepBufferBytes) std::string().swap(value);
	}
	if (scratch.capacity() > keepBufferBytes) std::string().swap(scratch);
	// The results keep pointers into the evidence texts; clear them with the texts.
	if (evidence != nullptr) evidence->count = 0;
	texts.clear();
}

int CallState::componentOf(napi_env env, size_t index) {
	const int required = set->requiredIndex[index];
	// A property the data set lacks is an ordinary answer, -1, with no exception pending, unlike
	// the -2 below.
	if (required < 0) return -1;
	const quorvexDataSetHash *dataSet = results->dataSet;
	if (dataSet->b.available == nullptr || (uint32_t)required >= dataSet->b.available->count) return -1;
	QUORVEX_EXCEPTION_CREATE;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	const quorvexProperty *property = quorvexPropertyGet(dataSet->properties,
		dataSet->b.available->items[required].propertyIndex, &item, exception);
	if (property == nullptr || QUORVEX_EXCEPTION_FAILED(exception)) {
		quorvexCollectionRelease(&item);
		throwError(env, "the data set's property could not be read");
		return -2;
	}
	// The index is copied out before the item is released, because the property record is reached
	// through that item.
	const int component = property->componentIndex;
	quorvexCollectionRelease(&item);
	return component;
}

bool CallState::deviceId(napi_env env, char *id) const {
	// Zeroing first gives the caller's buffer defined content even when the core fails.
	std::memset(id, 0, QUORVEX_HASH_DEVICE_ID_SIZE);
	QUORVEX_EXCEPTION_CREATE;
	quorvexHashGetDeviceIdFromResults(results, id, QUORVEX_HASH_DEVICE_ID_SIZE, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		Quorvex::Common::FatalException failure(exception);
		return throwError(env, failure.what());
	}
	return true;
}

}  // namespace qvx_direct
