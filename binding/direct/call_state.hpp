/* The working state of one detect or explain call: the request's texts, the evidence
 * array handed to the core, and a results record of the data set the call runs on.
 *
 * A detector keeps a few idle states and gives each call one of its own (a new one
 * when all are taken, as they are inside a nested call), so nothing a call writes is
 * shared with another call. A state is bound to one data set; a call on another
 * data set rebinds it (the results record goes, the texts are sized anew). */
#ifndef QVX_DIRECT_CALL_STATE_HPP
#define QVX_DIRECT_CALL_STATE_HPP

#include <memory>
#include <string>

#include <node_api.h>

#include "data_set.hpp"
#include "evidence_reader.hpp"
#include "resultsHash.h"

namespace qvx_direct {

// The reason given for a value the data marks as unknown.
extern const char *const unknownValueReason;

class CallState {
public:
	CallState() = default;
	CallState(const CallState &) = delete;
	CallState &operator=(const CallState &) = delete;
	~CallState() { unbind(); }

	// Makes the state serve the data set. False (nothing else changed) when memory is short.
	bool bind(const std::shared_ptr<DataSet> &set);
	// Gives back the results record and the data set.
	void unbind();
	const std::shared_ptr<DataSet> &dataSet() const { return set; }

	// Detects from the texts into the results. False with an exception pending.
	bool run(napi_env env);

	// The value of the result property (its index among the detector's result
	// properties): typed by its kind, null where there is none or the data's value
	// means unknown, with *reason the text why. Empty (nullptr) with an exception pending.
	napi_value valueOf(napi_env env, const ResultProperty &p, size_t index, const char **reason);

	// The component of the result property (its index among the detector's result
	// properties), -1 when the data lacks it; -2 with an exception pending.
	int componentOf(napi_env env, size_t index);

	// Writes the device id of the results into id (QUORVEX_HASH_DEVICE_ID_SIZE bytes).
	// False with an exception pending when the core cannot give it.
	bool deviceId(napi_env env, char *id) const;

	// Releases buffers grown past their usual size and the evidence's pointers into
	// the texts; called at the end of every call.
	void finish();

	RequestTexts texts;
	quorvexResultsHash *results = nullptr;

private:
	napi_value textOf(napi_env env, const ResultProperty &p, const quorvexString *record);

	std::shared_ptr<DataSet> set;
	quorvexEvidenceKeyValuePairArray *evidence = nullptr;
	std::string scratch;
};

}  // namespace qvx_direct

#endif
