/* Values, device ids, diagnostics and traces of Hash results. Values of the
 * hardware profile property are wrapped in the snippet that stores the profile ids
 * in the QVX_ProfileIds cookie. */
#include "ResultsHash.hpp"

#include <algorithm>
#include <cstring>
#include "Exceptions.hpp"
#include "stringRecord.h"

using namespace Quorvex::DeviceDetection::Hash;
using Quorvex::Common::FatalException;
using Quorvex::Common::NativeBoundary;
using Quorvex::Common::NoValuesAvailableException;

// The deleter behind CoreResults, so a record held by the constructor's parameter is freed through
// the core even when building the base class throws.
void ResultsHash::ResultsFree::operator()(quorvexResultsHash *results) const noexcept {
	quorvexResultsHashFree(results);
}

/* Made once: results are created for every request. */
static const std::string &hardwareProfileName() {
	static const std::string name("javascripthardwareprofile");
	return name;
}

// Null stands for a missing record or data set, which lets the constructor call this before
// anything has checked the pointer it was given.
static const quorvexPropertiesAvailable *availableOf(const quorvexResultsHash *results) {
	return results == nullptr || results->dataSet == nullptr
		? nullptr : results->dataSet->b.available;
}

// The base is built while coreResults still owns the record; only then is the record moved into
// results. hardwareProfileIndex comes last because findPropertyIndex belongs to the base and needs
// it complete.
ResultsHash::ResultsHash(CoreResults coreResults, std::shared_ptr<quorvexResourceManager> manager)
	: ResultsDeviceDetection(availableOf(coreResults.get()), std::move(manager)),
	  results(std::move(coreResults)),
	  hardwareProfileIndex(findPropertyIndex(hardwareProfileName())) {}

// Appends to values without clearing it. A failed read throws FatalException, while a null answer
// without a failure means there are no values and throws NoValuesAvailableException, so the
// exception record has to be tested first.
void ResultsHash::fetchValues(int requiredPropertyIndex, std::vector<std::string> &values) {
	QUORVEX_EXCEPTION_CREATE;
	const quorvexCollectionItem *items =
		quorvexResultsHashGetValues(results.get(), requiredPropertyIndex, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw FatalException(exception);
	}
	if (items == nullptr) {
		throw NoValuesAvailableException();
	}
	for (uint32_t i = 0; i < results->values.count; i++) {
		const char *text = quorvexStringText((const quorvexString *)items[i].data.ptr);
		// The value text becomes the middle of a script: it is expected to fill profileIds, and
		// the last line joins the ids with a bar. Ids 12 and 34 end up as QVX_ProfileIds=12|34.
		if (requiredPropertyIndex == hardwareProfileIndex) {
			values.push_back(std::string("var profileIds = []\n") + text +
				"\ndocument.cookie = \"QVX_ProfileIds=\" + profileIds.join(\"|\")");
		}
		else {
			values.emplace_back(text);
		}
	}
}

bool ResultsHash::hasValuesFor(int requiredPropertyIndex) {
	QUORVEX_EXCEPTION_CREATE;
	bool has = quorvexHashHasValues(results.get(), requiredPropertyIndex, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw FatalException(exception);
	}
	return has;
}

const char *ResultsHash::noValueMessageFor(int32_t reason) {
	return quorvexResultsHashGetNoValueReasonMessage((quorvexResultsNoValueReason)reason);
}

int32_t ResultsHash::noValueReasonFor(int requiredPropertyIndex) {
	QUORVEX_EXCEPTION_CREATE;
	int32_t reason = quorvexResultsHashGetNoValueReason(
		results.get(), requiredPropertyIndex, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw FatalException(exception);
	}
	return reason;
}

std::string ResultsHash::getDeviceId() {
	char buffer[QUORVEX_HASH_DEVICE_ID_SIZE] = { 0 };
	QUORVEX_EXCEPTION_CREATE;
	quorvexHashGetDeviceIdFromResults(results.get(), buffer, sizeof(buffer), exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw FatalException(exception);
	}
	return NativeBoundary([&] { return std::string(buffer, strnlen(buffer, sizeof(buffer))); });
}

// Reads every component from this one result, whereas the overload without an index picks a result
// for each component. With two results, index 2 already gives the empty string.
std::string ResultsHash::getDeviceId(uint32_t resultIndex) {
	if (resultIndex >= results->count) {
		return std::string();
	}
	char buffer[QUORVEX_HASH_DEVICE_ID_SIZE] = { 0 };
	QUORVEX_EXCEPTION_CREATE;
	quorvexHashGetDeviceIdFromResult(results->dataSet, &results->items[resultIndex],
		buffer, sizeof(buffer), exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw FatalException(exception);
	}
	return NativeBoundary([&] { return std::string(buffer, strnlen(buffer, sizeof(buffer))); });
}

int ResultsHash::getUserAgents() {
	return static_cast<int>(results->count);
}

std::string ResultsHash::getUserAgent(int index) {
	if (index < 0 || static_cast<uint32_t>(index) >= results->count) {
		return std::string();
	}
	const quorvexResultHash &result = results->items[index];
	if (result.matchedUserAgent == nullptr) {
		return std::string();
	}
	// The text ends at its first terminator or at matchedUserAgentLength, whichever comes first,
	// so it may lack a terminator.
	return NativeBoundary([&] {
		return std::string(result.matchedUserAgent,
			strnlen(result.matchedUserAgent, result.matchedUserAgentLength));
	});
}

/* Sum of one diagnostic over the results in use. */
template <typename Field>
static int sum(const quorvexResultsHash *results, Field field) {
	// The total is kept in 64 bits and limited at the end, so large values cannot wrap: two
	// results of 2000000000 each give 2147483647.
	int64_t total = 0;
	for (uint32_t i = 0; i < results->count; i++) {
		total += field(results->items[i]);
	}
	return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int ResultsHash::getDifference() {
	return sum(results.get(), [](const quorvexResultHash &r) { return r.difference; });
}

int ResultsHash::getDrift() {
	return sum(results.get(), [](const quorvexResultHash &r) { return r.drift; });
}

int ResultsHash::getIterations() {
	return sum(results.get(), [](const quorvexResultHash &r) { return r.iterations; });
}

int ResultsHash::getMatchedNodes() {
	return sum(results.get(), [](const quorvexResultHash &r) { return r.matchedNodes; });
}

int ResultsHash::getDifference(uint32_t resultIndex) {
	return resultIndex < results->count ? results->items[resultIndex].difference : 0;
}

int ResultsHash::getDrift(uint32_t resultIndex) {
	return resultIndex < results->count ? results->items[resultIndex].drift : 0;
}

int ResultsHash::getMethod() {
	// Starts at 0, which is also the answer without results. Methods 1 and 3 give 3.
	int method = 0;
	for (uint32_t i = 0; i < results->count; i++) {
		method = std::max(method, static_cast<int>(results->items[i].method));
	}
	return method;
}

int ResultsHash::getMethod(uint32_t resultIndex) {
	return resultIndex < results->count ? static_cast<int>(results->items[resultIndex].method) : 0;
}

std::string ResultsHash::getTrace() {
	return NativeBoundary([this] {
		std::string trace;
		for (uint32_t i = 0; i < results->count; i++) {
			// Restarts for each result and counts labelled entries too. A label A, an unlabelled
			// entry and a label B give a start line for A, then (1), then a start line for B.
			int position = 0;
			for (const quorvexHashTrace *entry = results->items[i].trace;
				entry != nullptr;
				entry = entry->next, position++) {
				// Bounded by the array size because a label that fills the whole array has no
				// terminator.
				size_t length = strnlen(entry->label, sizeof(entry->label));
				if (length > 0) {
					trace.append("--- Start of '").append(entry->label, length).append("'---\n");
				}
				else {
					// Entries without a label are only marked by their position.
					trace.append("(").append(std::to_string(position)).append(")\n");
				}
			}
		}
		return trace;
	});
}
