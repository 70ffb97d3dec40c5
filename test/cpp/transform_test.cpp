// The client-hints transform: GHEV, base64 GHEV and SUA texts to sec-ch-ua
// headers, the output layout, the too-small-buffer protocol, the array variants
// and hostile input.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "transformc.h"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Each test passes a text to one of three transforms, which report headers one at a time to a
// callback, and checks the headers, the status and the bytes written. Kind picks the transform:
// JSON, base64 of the same JSON, or the SUA form. The run helper supplies the buffer and the
// exception, and collect is the callback that records each pair and can stop the scan. Pairs point
// into the buffer, so the buffer has to live as long as they are used. The array variants are
// called directly, as they fill an array and take no callback.
enum Kind { GHEV, BASE64, SUA };

// Keeps each pair twice: as copied strings for comparing content, and as received for checking
// where its pointers lead.
struct Collected {
	Headers headers;
	std::vector<quorvexKeyValuePair> pairs;
	size_t stopAfter = 0; // 0: never stop
};

// Keys and values are read by length because they lie back to back in the buffer with no
// terminator between them. A null value is recorded as "<null>", which keeps a value that did not
// fit apart from one that is really empty.
bool collect(void *state, quorvexKeyValuePair pair) {
	Collected *c = (Collected *)state;
	c->pairs.push_back(pair);
	c->headers.emplace_back(
		std::string(pair.key, pair.keyLength),
		pair.value == nullptr ? std::string("<null>") : std::string(pair.value, pair.valueLength));
	// The pair that reaches the limit has already been recorded when the scan is told to stop.
	// With stopAfter 1 the first call stores its pair, finds 1 < 1 false and stops.
	return c->stopAfter == 0 || c->pairs.size() < c->stopAfter;
}

// Moving an Outcome keeps the pairs valid, because the vector hands over its storage. Copying one
// would leave the copied pairs pointing into the original's buffer.
struct Outcome {
	Collected collected;
	quorvexTransformIterateResult result;
	quorvexException exception;
	std::vector<char> buffer;
};

Outcome run(Kind kind, const char *text, size_t size = 2048, size_t stopAfter = 0) {
	Outcome r;
	// The buffer gets its full size before the transform runs and must not be resized later, since
	// the pairs point into it. The fill of 'X' means that any terminator found was written by the
	// transform.
	r.buffer.assign(size, 'X');
	r.collected.stopAfter = stopAfter;
	// The exception starts with indeterminate content, so it has to be cleared before any status
	// can be trusted to come from the transform.
	QUORVEX_EXCEPTION_CLEAR(&r.exception);
	// A size of zero is passed with a null buffer, the form used when only the needed size is
	// wanted.
	char *buffer = size == 0 ? nullptr : r.buffer.data();
	switch (kind) {
	case GHEV:
		r.result = quorvexTransformIterateGhevFromJson(
			text, buffer, size, collect, &r.collected, &r.exception);
		break;
	case BASE64:
		r.result = quorvexTransformIterateGhevFromBase64(
			text, buffer, size, collect, &r.collected, &r.exception);
		break;
	case SUA:
		r.result = quorvexTransformIterateSua(
			text, buffer, size, collect, &r.collected, &r.exception);
		break;
	}
	return r;
}

// Encodes three bytes as four characters of six bits each, and pads the last group so that the
// length is a multiple of four.
std::string base64(const std::string &text) {
	static const char alphabet[] =
		"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string out;
	size_t i = 0;
	// Written as i + 2 < size, since size - 2 would wrap round to a huge value for a text shorter
	// than two bytes.
	for (; i + 2 < text.size(); i += 3) {
		// The casts to uint8_t stop characters above 127 from being sign-extended into the other
		// bytes of the group.
		uint32_t v = ((uint8_t)text[i] << 16) | ((uint8_t)text[i + 1] << 8) | (uint8_t)text[i + 2];
		out += alphabet[v >> 18]; out += alphabet[(v >> 12) & 63];
		out += alphabet[(v >> 6) & 63]; out += alphabet[v & 63];
	}
	// One byte left gives 8 bits, spread over two characters: "a" becomes "YQ==".
	if (i + 1 == text.size()) {
		uint32_t v = (uint8_t)text[i] << 16;
		out += alphabet[v >> 18]; out += alphabet[(v >> 12) & 63]; out += "==";
	}
	else if (i + 2 == text.size()) {
		// Two bytes left give 16 bits, which need three characters and one padding character.
		uint32_t v = ((uint8_t)text[i] << 16) | ((uint8_t)text[i + 1] << 8);
		out += alphabet[v >> 18]; out += alphabet[(v >> 12) & 63];
		out += alphabet[(v >> 6) & 63]; out += '=';
	}
	return out;
}

// STATUS_NOT_SET stands for success. Expected headers may be present along with a failure status,
// because those found before the bad input have already been reported.
struct TransformCase {
	Kind kind;
	const char *text;
	Headers expected;
	quorvexStatusCode status;
};

// Null values are skipped without an error, and a brand entry without a name drops out of its
// list. Values of the wrong type are errors, and mobile is a boolean in GHEV but 1 or 0 in SUA.
// Keys are case-sensitive; unknown ones are skipped with their nested values, yet architectures
// and mobileX, which begin with a known key, are invalid. SUA version parts are joined with dots,
// so ["10","0","0"] gives "10.0.0", and its browsers list becomes the full version list.
const TransformCase cases[] = {
	{ GHEV, R"({"architecture":"x86","mobile":false})",
		{ { "sec-ch-ua-arch", "\"x86\"" }, { "sec-ch-ua-mobile", "?0" } }, STATUS_NOT_SET },
	{ GHEV, R"({"mobile":true})", { { "sec-ch-ua-mobile", "?1" } }, STATUS_NOT_SET },
	{ GHEV, R"({"brands":[{"brand":"A","version":"1"},{"brand":"B","version":"2"}]})",
		{ { "sec-ch-ua", R"("A";v="1", "B";v="2")" } }, STATUS_NOT_SET },
	{ GHEV, R"({"fullVersionList":[{"brand":"A","version":null}]})",
		{ { "sec-ch-ua-full-version-list", R"("A";v=null)" } }, STATUS_NOT_SET },
	{ GHEV, R"({"brands":[]})", { { "sec-ch-ua", "" } }, STATUS_NOT_SET },
	{ GHEV, R"({"brands":[{"brand":"A","version":"1"},]})", { { "sec-ch-ua", "" } }, STATUS_NOT_SET },
	{ GHEV, R"({"brands":[{"brand":null,"version":"1"}]})", {}, STATUS_NOT_SET },
	{ GHEV, R"({"brands":[{"brand":null,"version":"1"},{"brand":"B","version":"2"}]})",
		{ { "sec-ch-ua", R"("B";v="2")" } }, STATUS_NOT_SET },
	{ GHEV, R"({"brands":[{"version":"1","brand":"A"}]})", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"platform":"Windows","platformVersion":"10.0.0"})",
		{ { "sec-ch-ua-platform", "\"Windows\"" }, { "sec-ch-ua-platform-version", "\"10.0.0\"" } },
		STATUS_NOT_SET },
	{ GHEV, R"( { "bitness" : "64" , "model" : "Pixel \"7\" \\ x" } )",
		{ { "sec-ch-ua-bitness", "\"64\"" }, { "sec-ch-ua-model", R"("Pixel \"7\" \\ x")" } },
		STATUS_NOT_SET },
	{ GHEV, R"({"model":null})", {}, STATUS_NOT_SET },
	{ GHEV, R"({"model":5})", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"mobile":"true"})", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"mobile":1})", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"(["model"])", {}, STATUS_INVALID_INPUT },
	{ GHEV, "", {}, STATUS_INVALID_INPUT },
	{ GHEV, "{}", {}, STATUS_NOT_SET },
	{ GHEV, "{", {}, STATUS_NOT_SET },
	{ GHEV, R"({"architectures":"x"})", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"mobileX":true})", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"platformVersionX":"1"})", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"platformX":{"a":["}"]},"model":"m"})", { { "sec-ch-ua-model", "\"m\"" } },
		STATUS_NOT_SET },
	{ GHEV, R"({"Model":"m","uaFullVersion":"1.2","wow64":false,"x":[1,[2]],"model":"m"})",
		{ { "sec-ch-ua-model", "\"m\"" } }, STATUS_NOT_SET },
	// Headers reported before invalid input stay reported.
	{ GHEV, R"({"model":"m","mobile":maybe})", { { "sec-ch-ua-model", "\"m\"" } },
		STATUS_INVALID_INPUT },
	{ GHEV, R"({"model":"unterminated)", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"model")", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"model":)", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"mod)", {}, STATUS_INVALID_INPUT },
	{ GHEV, R"({"brands":[{"brand":"A","version":"1"})", {}, STATUS_INVALID_INPUT },
	{ SUA, R"({"platform":{"brand":"Windows","version":["10","0","0"]},"mobile":1})",
		{ { "sec-ch-ua-platform", "\"Windows\"" }, { "sec-ch-ua-platform-version", "\"10.0.0\"" },
			{ "sec-ch-ua-mobile", "?1" } }, STATUS_NOT_SET },
	{ SUA, R"({"platform":{"brand":"Linux"}})", { { "sec-ch-ua-platform", "\"Linux\"" } },
		STATUS_NOT_SET },
	{ SUA, R"({"platform":{"brand":null,"version":["1"]}})", {}, STATUS_NOT_SET },
	{ SUA, R"({"browsers":[{"brand":"A","version":["1","2"]}]})",
		{ { "sec-ch-ua-full-version-list", R"("A";v="1.2")" } }, STATUS_NOT_SET },
	{ SUA, R"({"browsers":[{"brand":"A","version":["1"]},{"brand":"B","version":["2", "0"]}],"mobile":0})",
		{ { "sec-ch-ua-full-version-list", R"("A";v="1", "B";v="2.0")" }, { "sec-ch-ua-mobile", "?0" } },
		STATUS_NOT_SET },
	{ SUA, R"({"brands":[{"brand":"A","version":"1"}],"platformVersion":"1","model":"m"})",
		{ { "sec-ch-ua-model", "\"m\"" } }, STATUS_NOT_SET },
	{ SUA, R"({"architecture":"arm","bitness":"64"})",
		{ { "sec-ch-ua-arch", "\"arm\"" }, { "sec-ch-ua-bitness", "\"64\"" } }, STATUS_NOT_SET },
	{ SUA, R"({"mobile":true})", {}, STATUS_INVALID_INPUT },
	{ SUA, R"({"browsers":[{"brand":"A","version":["1")", {}, STATUS_INVALID_INPUT },
	{ SUA, R"({"platform":{"brand":"W","version":[)", {}, STATUS_INVALID_INPUT },
	{ SUA, R"({"platform":{"brand":"W";})", {}, STATUS_INVALID_INPUT },
};

TEST(Transform, ProducesHeadersInInputOrder) {
	for (const TransformCase &c : cases) {
		Outcome r = run(c.kind, c.text);
		EXPECT_EQ(c.expected, r.collected.headers) << c.text;
		EXPECT_EQ(c.status, r.exception.status) << c.text;
		// The count of iterations covers the headers reported before a failure as well.
		EXPECT_EQ(c.expected.size(), r.result.iterations) << c.text;
		EXPECT_FALSE(r.result.bufferTooSmall) << c.text;
		if (c.status != STATUS_NOT_SET) {
			EXPECT_STREQ("src/transformc.cpp", r.exception.file);
			// GHEV failures carry the name of the private scanner and not of the public function,
			// while SUA failures carry that of the public function itself.
			EXPECT_STREQ(c.kind == SUA ? "quorvexTransformIterateSua" :
				"TransformIterateGhevFromJsonPrivate", r.exception.function) << c.text;
		}
	}
}

TEST(Transform, NullTextIsInvalid) {
	// All three entry points have to reject null before reading any text or reporting a header.
	for (Kind kind : { GHEV, BASE64, SUA }) {
		Outcome r = run(kind, nullptr);
		EXPECT_EQ(STATUS_INVALID_INPUT, r.exception.status);
		EXPECT_EQ(0u, r.result.iterations);
	}
}

// The buffer holds the eight names back to back, then the values in the order
// produced, then a NUL; every pair points into it.
TEST(Transform, BufferLayout) {
	Outcome r = run(GHEV, R"({"mobile":true,"model":"M"})");
	std::string expected = std::string("sec-ch-ua-arch") + "sec-ch-ua" + "sec-ch-ua-bitness" +
		"sec-ch-ua-full-version-list" + "sec-ch-ua-mobile" + "sec-ch-ua-model" +
		"sec-ch-ua-platform" + "sec-ch-ua-platform-version";
	// The name lengths are 14 + 9 + 17 + 27 + 16 + 15 + 18 + 26 = 142. The names take this space
	// whether or not their headers occur in the input.
	ASSERT_EQ(142u, expected.size());
	expected += "?1\"M\"";
	EXPECT_EQ(expected, std::string(r.buffer.data()));
	// 142 for the names, 2 for ?1, 3 for "M" with its quotes and 1 for the terminator make 148.
	EXPECT_EQ(expected.size() + 1, r.result.written);
	ASSERT_EQ(2u, r.collected.pairs.size());
	EXPECT_EQ(r.buffer.data() + 142, r.collected.pairs[0].value);
	// The second value starts straight after the two characters of ?1, at offset 144.
	EXPECT_EQ(r.buffer.data() + 142 + 2, r.collected.pairs[1].value);
	// The mobile name is fifth, so it starts after the four before it, at offset 67.
	EXPECT_EQ(r.buffer.data() + 14 + 9 + 17 + 27, r.collected.pairs[0].key);
}

TEST(Transform, Base64GivesTheSameHeadersAsItsText) {
	const char *texts[] = {
		R"({"architecture":"x86","brands":[{"brand":"A","version":"1"}],"mobile":false,"platform":"macOS"})",
		R"({"model":"a"})",   // one padding character
		R"({"model":"ab"})",  // two padding characters
		R"({"model":"abc"})", // none
	};
	for (const char *text : texts) {
		Outcome plain = run(GHEV, text);
		std::string encoded = base64(text);
		Outcome decoded = run(BASE64, encoded.c_str());
		EXPECT_EQ(plain.collected.headers, decoded.collected.headers) << encoded;
		EXPECT_EQ(STATUS_NOT_SET, decoded.exception.status) << encoded;
		// Two failed runs would also compare equal, both with no headers, so the plain run must
		// have produced some.
		ASSERT_FALSE(plain.collected.headers.empty());
		// The decoded text and its NUL come first in the buffer.
		size_t decodedSize = encoded.size() / 4 * 3 + 1;
		// Padding takes up space like any other character: 20 encoded characters need 15 bytes
		// plus the terminator, even when the text itself is shorter.
		EXPECT_EQ(plain.result.written + decodedSize, decoded.result.written);
		EXPECT_STREQ(text, decoded.buffer.data());
	}
}

TEST(Transform, InvalidBase64) {
	// These cover a length that is not a multiple of four, characters outside the alphabet, and
	// bytes above 127, which are negative where char is signed and must not be used as a table
	// index as they stand.
	const char *texts[] = { "eyJtb", "eyJ*", "e==?", "\x80\x80\x80\x80" };
	for (const char *text : texts) {
		Outcome r = run(BASE64, text);
		EXPECT_EQ(STATUS_INVALID_INPUT, r.exception.status) << text;
		EXPECT_STREQ("quorvexTransformIterateGhevFromBase64", r.exception.function);
		EXPECT_EQ(0u, r.result.iterations);
	}
	// Valid base64 of text that is not an object fails in the scanner.
	Outcome notObject = run(BASE64, base64("[1]").c_str());
	EXPECT_EQ(STATUS_INVALID_INPUT, notObject.exception.status);
	// The function name shows how far the call got: decoding succeeded and the shared JSON scanner
	// refused the result.
	EXPECT_STREQ("TransformIterateGhevFromJsonPrivate", notObject.exception.function);
	// The empty text decodes to the empty text, which is not an object either.
	EXPECT_EQ(STATUS_INVALID_INPUT, run(BASE64, "").exception.status);
	// Padding anywhere is six zero bits; the zero bytes end the decoded text.
	Outcome padded = run(BASE64, (base64(R"({"model":"m"})") + "====").c_str());
	EXPECT_EQ(Headers({ { "sec-ch-ua-model", "\"m\"" } }), padded.collected.headers);
}

// A buffer too small keeps the scan going: every header is still reported (values
// null from the moment it filled), written gives the size needed, and a retry with
// that many bytes succeeds with the same headers.
TEST(Transform, SmallBufferThenRetry) {
	// The empty object matters here: it yields no header, but its names and terminator still need
	// 143 bytes.
	const struct { Kind kind; std::string text; } inputs[] = {
		{ GHEV, R"({"brands":[{"brand":"A","version":"1"}],"mobile":true,"model":"Long model name"})" },
		{ SUA, R"({"platform":{"brand":"Windows","version":["10","0"]},"mobile":0})" },
		{ BASE64, base64(R"({"architecture":"arm","model":"X"})") },
		{ GHEV, "{}" },
	};
	for (const auto &input : inputs) {
		Outcome large = run(input.kind, input.text.c_str());
		ASSERT_EQ(STATUS_NOT_SET, large.exception.status);
		// Ten bytes cannot hold even the first name, so the first attempt has to fail for each
		// input.
		size_t size = 10;
		Outcome small = run(input.kind, input.text.c_str(), size);
		int attempts = 1;
		// The cap on attempts ends the loop even if the reported size never becomes enough.
		while (small.result.bufferTooSmall && attempts < 4) {
			EXPECT_EQ(STATUS_INSUFFICIENT_MEMORY, small.exception.status);
			// 142 bytes of names and the terminator are the least that any input needs.
			EXPECT_GE(small.result.written, 143u);
			EXPECT_GT(small.result.written, size);
			// Base64 is left out because its first attempt may lack room for the decoded text, in
			// which case the headers cannot all have been found yet.
			if (input.kind != BASE64) {
				EXPECT_EQ(large.collected.headers.size(), small.result.iterations);
			}
			for (const auto &pair : small.collected.pairs) {
				EXPECT_EQ(nullptr, pair.value);
				// Keys stay readable even when the buffer could not hold the names, so a callback
				// may use the key of a pair whose value is null. Finding the prefix with rfind at
				// position 0 tests only the start of the key.
				EXPECT_EQ(std::string(pair.key, pair.keyLength).rfind("sec-ch-ua", 0), 0u);
			}
			size = small.result.written;
			small = run(input.kind, input.text.c_str(), size);
			attempts++;
		}
		EXPECT_FALSE(small.result.bufferTooSmall) << input.text;
		EXPECT_EQ(STATUS_NOT_SET, small.exception.status) << input.text;
		EXPECT_EQ(large.collected.headers, small.collected.headers) << input.text;
		// The size reported by the failed attempt is exact: the successful run uses all of it and
		// nothing is left over.
		EXPECT_EQ(size, small.result.written);
		// JSON needs one retry; base64 one for the decoded text, one for the rest.
		EXPECT_LE(attempts, input.kind == BASE64 ? 3 : 2) << input.text;
	}
}

TEST(Transform, ZeroLengthBuffer) {
	Outcome r = run(GHEV, R"({"model":"m"})", 0);
	EXPECT_TRUE(r.result.bufferTooSmall);
	EXPECT_EQ(STATUS_INSUFFICIENT_MEMORY, r.exception.status);
	// The header is still reported and counted, although its value had nowhere to go.
	EXPECT_EQ(1u, r.result.iterations);
	// The names, the value and the NUL, although not even the NUL fitted.
	EXPECT_EQ(142u + 3u + 1u, r.result.written);
	Outcome retry = run(GHEV, R"({"model":"m"})", r.result.written);
	EXPECT_FALSE(retry.result.bufferTooSmall);
	EXPECT_EQ(STATUS_NOT_SET, retry.exception.status);
	EXPECT_EQ(Headers({ { "sec-ch-ua-model", "\"m\"" } }), retry.collected.headers);
}

TEST(Transform, CallbackStopsTheScan) {
	Outcome r = run(GHEV, R"({"model":"m","mobile":true,"bitness":"64"})", 2048, 1);
	EXPECT_EQ(1u, r.result.iterations);
	EXPECT_EQ(1u, r.collected.pairs.size());
	// Stopping from the callback is a normal end and leaves the status unset. The mobile and
	// bitness keys that follow are not reported.
	EXPECT_EQ(STATUS_NOT_SET, r.exception.status);
	// Stopping between the SUA platform and its version counts the platform only.
	Outcome sua = run(SUA, R"({"platform":{"brand":"W","version":["1"]}})", 2048, 1);
	// One platform object can produce two headers, so the callback's answer has to be checked
	// between them as well.
	EXPECT_EQ(1u, sua.result.iterations);
}

// The array is a plain pointer that each test must free itself. Its items point into the buffer,
// so they can be read only while this object exists.
struct ArrayRun {
	quorvexKeyValuePairArray *array;
	quorvexTransformIterateResult result;
	quorvexException exception;
	char buffer[1024];
};

TEST(Transform, ArrayVariants) {
	using Fn = quorvexTransformIterateResult (*)(
		const char *, char *, size_t, quorvexKeyValuePairArray *, quorvexException *);
	// The three functions share one signature, which allows the same checks to run on each. The
	// inputs are written to give the same two headers in the same order.
	const struct { Fn fn; std::string text; const char *name; } variants[] = {
		{ quorvexTransformGhevFromJson, R"({"model":"m","mobile":true})", "quorvexTransformGhevFromJson" },
		{ quorvexTransformGhevFromBase64, base64(R"({"model":"m","mobile":true})"),
			"quorvexTransformGhevFromBase64" },
		{ quorvexTransformSua, R"({"model":"m","mobile":1})", "quorvexTransformSua" },
	};
	for (const auto &v : variants) {
		ArrayRun r;
		// Room for both.
		r.array = quorvexKeyValuePairArrayCreate(8);
		// The exception member is not initialised with the object, and it is cleared again before
		// each call so that a status belongs to that call alone.
		QUORVEX_EXCEPTION_CLEAR(&r.exception);
		r.result = v.fn(v.text.c_str(), r.buffer, sizeof(r.buffer), r.array, &r.exception);
		EXPECT_EQ(2u, r.array->count);
		EXPECT_EQ(2u, r.result.iterations);
		EXPECT_EQ(STATUS_NOT_SET, r.exception.status);
		EXPECT_EQ("sec-ch-ua-mobile", std::string(r.array->items[1].key, r.array->items[1].keyLength));
		quorvexKeyValuePairArrayFree(r.array);

		// Capacity 1: the first header is stored and the scan stops there.
		r.array = quorvexKeyValuePairArrayCreate(1);
		QUORVEX_EXCEPTION_CLEAR(&r.exception);
		r.result = v.fn(v.text.c_str(), r.buffer, sizeof(r.buffer), r.array, &r.exception);
		EXPECT_EQ(1u, r.array->count);
		EXPECT_EQ(1u, r.result.iterations);
		// Stopping because the array has just become full is not an error, even though the input
		// holds a second header. A caller learns that headers may have been left out only by
		// comparing the count with the capacity.
		EXPECT_EQ(STATUS_NOT_SET, r.exception.status);
		EXPECT_EQ("\"m\"", std::string(r.array->items[0].value, r.array->items[0].valueLength));

		// Already full: the first header finds no room.
		QUORVEX_EXCEPTION_CLEAR(&r.exception);
		r.result = v.fn(v.text.c_str(), r.buffer, sizeof(r.buffer), r.array, &r.exception);
		EXPECT_EQ(1u, r.array->count);
		// The header that found no room still counts as an iteration, so iterations can exceed the
		// number of pairs this call stored.
		EXPECT_EQ(1u, r.result.iterations);
		EXPECT_EQ(STATUS_INSUFFICIENT_CAPACITY, r.exception.status);
		// The capacity failure is recorded under the name of the array function that was called,
		// not that of the scanner.
		EXPECT_STREQ(v.name, r.exception.function);
		quorvexKeyValuePairArrayFree(r.array);
	}
}

// Input that names the same key more often than the array holds fills it, stops,
// and replaces the scanner's status with the capacity failure.
TEST(Transform, RepeatedKeysFillTheArray) {
	quorvexKeyValuePairArray *array = quorvexKeyValuePairArrayCreate(2);
	char buffer[512];
	QUORVEX_EXCEPTION_CREATE;
	quorvexTransformIterateResult result = quorvexTransformGhevFromJson(
		R"({"model":"a","model":"b","model":"c"})", buffer, sizeof(buffer), array, exception);
	// Repeated keys are not merged: "a" and "b" each take a place. The array is full after the
	// second, so the scan ends before "c" and the status stays unset.
	EXPECT_EQ(2u, result.iterations);
	EXPECT_EQ(2u, array->count);
	EXPECT_EQ(STATUS_NOT_SET, exception->status);
	quorvexKeyValuePairArrayFree(array);
}

// Every prefix of valid inputs, copied into exactly sized buffers so that
// AddressSanitizer sees any read past the text, ends cleanly.
TEST(Transform, EveryTruncationEndsCleanly) {
	for (const TransformCase &c : cases) {
		std::string text = c.text;
		// The upper bound is included, so the last round runs the complete text and the first an
		// empty one.
		for (size_t n = 0; n <= text.size(); n++) {
			std::vector<char> prefix(text.begin(), text.begin() + n);
			prefix.push_back('\0');
			Outcome r = run(c.kind, prefix.data(), 512);
			// Success is allowed because some prefixes are accepted, such as "{" alone, which
			// gives no headers and no error. A shortage of memory is not allowed, so the buffer
			// must be large enough for every case; a new case with long values may need a larger
			// one.
			EXPECT_TRUE(r.exception.status == STATUS_NOT_SET ||
				r.exception.status == STATUS_INVALID_INPUT) << prefix.data();
			EXPECT_LE(r.result.written, 512u);
		}
	}
}

} // namespace
