/* explain(): the values of a detection with the reasons for missing values and how
 * the data matched, in the one shape both detection paths give (docs/api.md):
 *
 *   { values, deviceId, noValueReasons, method, difference, drift, iterations,
 *     matchedNodes, components: [{ index, name, profileId }],
 *     matches: [{ deviceId, method, difference, drift, matchedUserAgent }], evidence }
 *
 * `method` is the largest of the matches' methods and the four figures are the sums
 * over the matches; `components` are the data's components in order with the profile
 * id of each in `deviceId`; `matches` are the core's results, one per evidence header
 * whose graphs were walked; `evidence` the texts the engine was given, by key. */
#ifndef QVX_DIRECT_EXPLAIN_HPP
#define QVX_DIRECT_EXPLAIN_HPP

#include <vector>

#include <node_api.h>

#include "call_state.hpp"

namespace qvx_direct {

// The explanation of the detection the state has just run; null with an exception
// pending on failure.
napi_value explainDetection(napi_env env, CallState &state, const std::vector<ResultProperty> &properties);

// Defines an own enumerable data property whatever the name (a name from the data,
// "__proto__" too). False with an exception pending.
bool defineValue(napi_env env, napi_value object, napi_value name, napi_value value);

}  // namespace qvx_direct

#endif
