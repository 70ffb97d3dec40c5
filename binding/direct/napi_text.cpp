/* Node-API helpers of the direct addon; see napi_text.hpp. */
#include "napi_text.hpp"

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Appends UTF-16 as UTF-8, an unpaired surrogate as U+FFFD (as V8 encodes it).
void appendUtf8(const char16_t *units, size_t n, std::string &out) {
	size_t i = 0;
	// Texts are nearly always ASCII: that run is narrowed sixteen units at a time.
	const size_t at = out.size();
	out.resize(at + n);
	char *to = &out[at];
#if defined(__SSE2__)
	const __m128i high = _mm_set1_epi16((short)0xFF80);
	while (i + 16 <= n) {
		const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
		const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i + 8));
		if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128())) != 0xFFFF) break;
		_mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packus_epi16(a, b));
		i += 16;
	}
#endif
	while (i < n && units[i] < 0x80) {
		to[i] = (char)units[i];
		i++;
	}
	out.resize(at + i);
	for (; i < n; i++) {
		uint32_t c = units[i];
		if (c < 0x80) {
			out.push_back((char)c);
			continue;
		}
		if (c < 0x800) {
			out.push_back((char)(0xC0 | (c >> 6)));
			out.push_back((char)(0x80 | (c & 0x3F)));
			continue;
		}
		if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
			c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
			i++;
			out.push_back((char)(0xF0 | (c >> 18)));
			out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
			out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
			out.push_back((char)(0x80 | (c & 0x3F)));
			continue;
		}
		if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
		out.push_back((char)(0xE0 | (c >> 12)));
		out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
		out.push_back((char)(0x80 | (c & 0x3F)));
	}
}

}  // namespace

bool readText(napi_env env, napi_value value, std::string &out, size_t at) {
	// The UTF-16 copy is a plain widening of V8's one-byte strings, much quicker than
	// its UTF-8 writer; the narrowing here then takes the ASCII run in one loop.
	out.resize(at);
	// Request texts are short: most are copied once, into a buffer on the stack; a
	// text that fills it is copied again whole.
	char16_t small[1024];
	std::u16string large;
	char16_t *units = small;
	size_t copied = 0;
	if (napi_get_value_string_utf16(env, value, small, sizeof(small) / sizeof(small[0]), &copied) != napi_ok) {
		return throwType(env, "not a string");
	}
	if (copied + 1 >= sizeof(small) / sizeof(small[0])) {
		size_t length = 0;
		napi_get_value_string_utf16(env, value, nullptr, 0, &length);
		large.resize(length);
		units = large.data();
		napi_get_value_string_utf16(env, value, units, length + 1, &copied);
	}
	appendUtf8(units, copied, out);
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
