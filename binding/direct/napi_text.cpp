/* Node-API helpers of the direct addon; see napi_text.hpp. */
#include "napi_text.hpp"

namespace qvx_direct {

bool throwType(napi_env env, const std::string &text) {
	napi_throw_type_error(env, nullptr, text.c_str());
	return false;
}

bool throwError(napi_env env, const std::string &text) {
	napi_throw_error(env, nullptr, text.c_str());
	return false;
}

napi_value textValue(napi_env env, const char *text, size_t length) {
	napi_value out = nullptr;
	if (napi_create_string_utf8(env, text, length, &out) != napi_ok) return nullptr;
	return out;
}

bool readText(napi_env env, napi_value value, std::string &out, size_t at) {
	// Most texts fit the room the buffer already has; only a longer one costs a
	// second pass for its length. Node-API writes whole characters only, so a copy
	// that ends within three bytes of the room may have been cut short.
	size_t room = out.capacity() > at + 64 ? out.capacity() - at : 512;
	out.resize(at + room);
	size_t copied = 0;
	if (napi_get_value_string_utf8(env, value, &out[at], room + 1, &copied) != napi_ok) {
		out.resize(at);
		return throwType(env, "not a string");
	}
	if (copied + 3 >= room) {
		size_t length = 0;
		napi_get_value_string_utf8(env, value, nullptr, 0, &length);
		out.resize(at + length);
		napi_get_value_string_utf8(env, value, &out[at], length + 1, &copied);
	}
	out.resize(at + copied);
	return true;
}

const char *typeName(napi_env env, napi_value value) {
	napi_valuetype type = napi_undefined;
	napi_typeof(env, value, &type);
	bool array = false;
	switch (type) {
	case napi_undefined: return "undefined";
	case napi_null: return "null";
	case napi_boolean: return "a boolean";
	case napi_number: return "a number";
	case napi_string: return "a string";
	case napi_symbol: return "a symbol";
	case napi_bigint: return "a bigint";
	case napi_function: return "a function";
	default:
		napi_is_array(env, value, &array);
		return array ? "an array" : "an object";
	}
}

napi_value property(napi_env env, napi_value object, const char *name) {
	napi_value out = nullptr;
	if (napi_get_named_property(env, object, name, &out) != napi_ok) return nullptr;
	return out;
}

}  // namespace qvx_direct
