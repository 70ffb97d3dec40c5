// Texts and statuses of the exceptions of the object-oriented layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Exceptions.hpp"

using namespace Quorvex::Common;

namespace {

// Checks the text and status that each exception carries and how NativeBoundary converts standard
// exceptions. Expected status texts are fetched from the core through statusText, so a reworded
// core message does not break these tests. The fixed default texts of the runtime errors are
// spelled out instead.
std::string statusText(quorvexStatusCode status, const char *file) {
	char *text = quorvexStatusGetMessage(status, file);
	std::string result(text);
	// The message is heap memory that the caller has to free, so it is copied into a string first.
	free(text);
	return result;
}

TEST(OoExceptions, StatusCodeExceptionSubstitutesTheFileName) {
	StatusCodeException withFile(STATUS_FILE_NOT_FOUND, "a.dat");
	EXPECT_EQ(withFile.getCode(), STATUS_FILE_NOT_FOUND);
	EXPECT_STREQ(withFile.what(), statusText(STATUS_FILE_NOT_FOUND, "a.dat").c_str());
	EXPECT_NE(std::string(withFile.what()).find("'a.dat'"), std::string::npos);

	StatusCodeException withoutFile(STATUS_FILE_NOT_FOUND);
	// Without a file name the placeholder is still filled, with the word null.
	EXPECT_NE(std::string(withoutFile.what()).find("'null'"), std::string::npos);
}

TEST(OoExceptions, FatalExceptionHoldsTheStatusTextThenTheRecordText) {
	quorvexException record = { "collection", "getMemoryFixed", 221,
		STATUS_COLLECTION_INDEX_OUT_OF_RANGE };
	FatalException fatal(&record);
	const std::string status = statusText(STATUS_COLLECTION_INDEX_OUT_OF_RANGE, nullptr);
	EXPECT_EQ(fatal.getCode(), STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
	// The status text appears twice: once as the opening from the status code and once in the
	// Message line of the formatted record.
	EXPECT_EQ(std::string(fatal.what()),
		status + "Message:  " + status + "\r\nSource:   collection\r\n"
		"Function: getMemoryFixed\r\nLine:     221\r\n");

	// A fatal exception is caught as a status code exception.
	try {
		throw FatalException(&record);
	}
	catch (const StatusCodeException &e) {
		EXPECT_EQ(e.getCode(), STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
	}
}

TEST(OoExceptions, RuntimeErrorsUseTheirDefaultTexts) {
	static const char given[] = "given text";
	// A null text selects the default, while a given one replaces it.
	EXPECT_STREQ(NoValuesAvailableException(nullptr).what(),
		"No values are available for the property requested");
	EXPECT_STREQ(NoValuesAvailableException(given).what(), given);
	EXPECT_STREQ(InvalidPropertyException().what(), "Requested property is not available");
	EXPECT_STREQ(InvalidPropertyException(given).what(), given);
	// This exception ignores the text it is given and keeps its fixed one.
	EXPECT_STREQ(TooManyValuesException(given).what(),
		"Type conversation only available for properties with a single value");
	EXPECT_STREQ(EvidenceException("bad evidence").what(), "bad evidence");
	EXPECT_STREQ(NotImplementedException("later").what(), "later");
}

TEST(OoExceptions, NativeBoundaryTranslatesStandardFailures) {
	EXPECT_EQ(NativeBoundary([] { return 3; }), 3);
	try {
		NativeBoundary([]() -> int { throw std::bad_alloc(); });
		FAIL();
	}
	catch (const StatusCodeException &e) {
		EXPECT_EQ(e.getCode(), STATUS_INSUFFICIENT_MEMORY);
	}
	try {
		// at(1) on an empty string throws std::out_of_range, which becomes the invalid input
		// status.
		NativeBoundary([] { std::string().at(1); });
		FAIL();
	}
	catch (const StatusCodeException &e) {
		EXPECT_EQ(e.getCode(), STATUS_INVALID_INPUT);
	}
	// std::invalid_argument shares the base std::logic_error with std::out_of_range, yet it passes
	// through unchanged, so a conversion must not catch that common base.
	EXPECT_THROW(NativeBoundary([] { throw std::invalid_argument("x"); }), std::invalid_argument);
	EXPECT_THROW(NativeBoundary([] { throw std::runtime_error("x"); }), std::runtime_error);
}

}
