// Transform: maps of produced headers, buffer growth and the errors it throws.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Exceptions.hpp"
#include "Transform.hpp"

using namespace Quorvex::DeviceDetection;
using Quorvex::Common::FatalException;

namespace {

using Headers = std::map<std::string, std::string>;

const char ghev[] =
	R"({"mobile":true,"brands":[{"brand":"A","version":"1"},{"brand":"B","version":"2"}]})";

TEST(OoTransform, GhevGivesOneEntryPerHeaderOrderedByName) {
	Transform transform;
	Headers headers = transform.fromJsonGHEV(ghev);
	ASSERT_EQ(headers.size(), 2u);
	// The map sorts by name, and "sec-ch-ua" comes first because it is a prefix of the other name.
	EXPECT_EQ(headers.begin()->first, "sec-ch-ua");
	// Each brand is written as a quoted name with its version, joined by a comma and a space in
	// input order.
	EXPECT_EQ(headers.begin()->second, R"("A";v="1", "B";v="2")");
	EXPECT_EQ(headers["sec-ch-ua-mobile"], "?1");
}

TEST(OoTransform, SmallBuffersGrowToTheSameResult) {
	Transform reference;
	const Headers expected = reference.fromJsonGHEV(ghev);
	// Each capacity is too small for the result: the brands text alone has 20 characters.
	for (size_t capacity : { 0, 1, 16 }) {
		SCOPED_TRACE(capacity);
		Transform transform(capacity);
		EXPECT_EQ(transform.fromJsonGHEV(ghev), expected);
		const size_t grown = transform.getBufferSize();
		EXPECT_GT(grown, capacity);
		// The grown buffer is kept: a second call needs no growth.
		EXPECT_EQ(transform.fromJsonGHEV(ghev), expected);
		EXPECT_EQ(transform.getBufferSize(), grown);
	}
}

TEST(OoTransform, Base64AndSua) {
	// Starts without any buffer, so growth is also exercised on this path; the same object then
	// serves the second call.
	Transform transform(0);
	// {"mobile":false} in base64.
	EXPECT_EQ(transform.fromBase64GHEV("eyJtb2JpbGUiOmZhbHNlfQ=="),
		(Headers{ { "sec-ch-ua-mobile", "?0" } }));
	Headers sua = transform.fromSUA(R"({"platform":{"brand":"Windows","version":["10","0"]}})");
	// Counted before any use of operator[], which would insert a missing name and hide its
	// absence.
	EXPECT_EQ(sua.count("sec-ch-ua-platform"), 1u);
	EXPECT_EQ(sua.count("sec-ch-ua-platform-version"), 1u);
	EXPECT_EQ(sua["sec-ch-ua-platform"], "\"Windows\"");
}

TEST(OoTransform, InvalidInputThrowsFatalExceptionWithStatus34) {
	Transform transform;
	// Covers empty text, valid JSON that is an array instead of an object, and text that is no
	// JSON.
	for (const char *text : { "", "[1,2]", "not json" }) {
		SCOPED_TRACE(text);
		try {
			transform.fromJsonGHEV(text);
			FAIL() << "no exception";
		}
		catch (const FatalException &e) {
			EXPECT_EQ(e.getCode(), STATUS_INVALID_INPUT);
			// Matches at position 0 only, so the message may go on after this sentence.
			EXPECT_EQ(std::string(e.what()).rfind(
				"The input value is invalid: misformatted or semantically inconsistent.", 0), 0u);
		}
	}
	EXPECT_THROW(transform.fromBase64GHEV("%%%"), FatalException);
}

TEST(OoTransform, RepeatedKeysKeepTheFirstEightHeaders) {
	// Builds ten "mobile" members, false at even positions and true at odd ones.
	std::string json = "{";
	for (int i = 0; i < 10; i++) {
		json += std::string(i ? "," : "") + "\"mobile\":" + (i % 2 ? "true" : "false");
	}
	json += "}";
	Transform transform;
	Headers headers = transform.fromJsonGHEV(json);
	ASSERT_EQ(headers.size(), 1u);
	// The first member is false and both the eighth and the tenth are true, so "?0" shows that the
	// first one wins and later ones do not overwrite it.
	EXPECT_EQ(headers["sec-ch-ua-mobile"], "?0");
}

}
