/* Small Node-API helpers of the direct addon: texts in and out, errors, type names.
 * Every helper that can fail returns false (or null) with a JavaScript exception
 * pending, so a caller returns at once. No helper calls back into JavaScript except
 * through the conversions Node-API itself makes (none of them runs user code for a
 * string value). */
#ifndef QVX_DIRECT_NAPI_TEXT_HPP
#define QVX_DIRECT_NAPI_TEXT_HPP

#include <cstddef>
#include <string>

#include <node_api.h>

namespace qvx_direct {

// Throws a TypeError or an Error with the text; returns false for `return fail(...)`.
bool throwType(napi_env env, const std::string &text);
bool throwError(napi_env env, const std::string &text);

// A new string of the UTF-8 bytes; null with an exception pending on failure.
napi_value textValue(napi_env env, const char *text, size_t length);
inline napi_value textValue(napi_env env, const std::string &text) { return textValue(env, text.data(), text.size()); }

// The UTF-8 of a string value (unpaired surrogates as U+FFFD) written into `out` at
// `at` (the end of what is kept): `out` ends up exactly `at` + the text's length.
// False with an exception pending when the value is not a string.
bool readText(napi_env env, napi_value value, std::string &out, size_t at = 0);

// "a number", "an array", "null"...: the kind of a value for error texts.
const char *typeName(napi_env env, napi_value value);

// The value's own property, or null with an exception pending (a getter threw).
napi_value property(napi_env env, napi_value object, const char *name);

}  // namespace qvx_direct

#endif
