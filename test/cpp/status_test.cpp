// Message texts of the status codes and the four-line exception text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "exceptions.h"

namespace {

// Checks the texts of status codes and the formatting of exception records against literal
// strings. The message functions return C strings that the caller must free, so the tests pass
// them through take, which copies the text and frees the original; null becomes "<null>", which
// differs from an empty message. A table drives the status texts, and the remaining tests build
// exception records by hand or with the macros and check fields or formatted text.
std::string take(char *text) {
	// Owned from the start, so the memory is freed after the returned copy is made, even if making
	// it throws.
	std::unique_ptr<char, decltype(&free)> owned(text, &free);
	return text == nullptr ? std::string("<null>") : std::string(text);
}

std::string statusText(int status, const char *file) {
	// The cast lets plain numbers through, including 40 and -1, which the table expects to have no
	// text.
	return take(quorvexStatusGetMessage((quorvexStatusCode)status, file));
}

struct MessageCase {
	int status;
	// May be null; a message that names the file then shows 'null', as in the second row for
	// status 4.
	const char *file;
	const char *expected;
};

// Covers 0 to 40 and -1. Codes 7, 40 and -1 get the fallback text with their number in it. A file
// name is passed for some codes whose text does not use it, such as 0, and must leave no trace
// there. The texts are compared in full, so a change of wording must be made here too.
const MessageCase messageCases[] = {
	{ 0, "a.dat", "The operation was successful." },
	{ 1, nullptr, "Insufficient memory allocated for the operation." },
	{ 2, "a.dat", "The data was not in the correct format. Check the data file 'a.dat' is uncompressed." },
	{ 3, "a.dat", "The data (file: 'a.dat') is an unsupported version. Check you have the latest data and API." },
	{ 4, "a.dat", "The data file 'a.dat' could not be found. Check the file path and that the program has sufficient read permissions." },
	{ 4, nullptr, "The data file 'null' could not be found. Check the file path and that the program has sufficient read permissions." },
	{ 5, "a.dat", "The data file 'a.dat' was busy." },
	{ 6, "a.dat", "An unknown error occurred accessing the file 'a.dat'. Check the file path and that the program has sufficient read permissions." },
	{ 7, "a.dat", "Status code 7 does not have any message text." },
	{ 8, nullptr, "Allocated continuous memory containing Quorvex data file appears to be smaller than expected. Most likely because the data file was not fully loaded into the allocated memory." },
	{ 9, nullptr, "Null pointer to the existing dataset or memory location." },
	{ 10, "a.dat", "Too many file handles have been created during initialisation. Original data file path: 'a.dat'." },
	{ 11, "a.dat", "None of the properties requested could be found in the data file ('a.dat'), so no properties can be initialised. To initialise all available properties, set the field to null." },
	{ 12, nullptr, "The profile id related to an empty profile. As this just represents an empty profile, there is no profile which can be returned." },
	{ 13, "a.dat", "There was an error getting an item from a collection within the data set (file: 'a.dat'). This is likely to be caused by too many concurrent operations. Increase the concurrency option in the collection configuration to allow more threads to access the collection simultaneously." },
	{ 14, "a.dat", "There was an error copying the source file ('a.dat') to the destination. Verify sufficient space is available at the destination." },
	{ 15, nullptr, "The file or directory already exists so could not be created." },
	{ 16, "a.dat", "Could not create some file with write permissions. Original data file path: 'a.dat'." },
	{ 17, nullptr, "Could not read the file." },
	{ 18, "a.dat", "Permission denied when opening some file. Original data file path: 'a.dat'." },
	{ 19, "a.dat", "The file path to the data file 'a.dat' is longer than the memory available to store it. Use a shorter data file path." },
	{ 20, nullptr, "End of a Yaml document read." },
	{ 21, nullptr, "End of Yaml documents read." },
	{ 22, nullptr, "End of file." },
	{ 23, "a.dat", "There was an error encoding characters of the string. Ensure all characters are valid. File: 'a.dat'." },
	{ 24, nullptr, "The configuration provided could not be used to create a valid collection. If a cached collection is included in the configuration this maybe caused by insufficient capacity for the concurrency." },
	{ 25, nullptr, "The configuration provided was not valid, and has caused a failure while building the resource it configures." },
	{ 26, nullptr, "Insufficient handles available in the pool. Verify the pool has sufficient handles to support the maximum number of concurrent threads. This can be set when creating the resource containg the pool. Another way to avoid this is by using an in-memory configuration, which avoids using file handles completely, and removes any limit on concurrency. For info see " QUORVEX_CONCURRENCY_DOCS_URL },
	{ 27, nullptr, "Index used to retrieve an item from a collection was out of range." },
	{ 28, nullptr, "Offset used to retrieve an item from a collection was out of range." },
	{ 29, "a.dat", "A seek operation on a file ('a.dat') failed." },
	{ 30, "a.dat", "A read operation on a file ('a.dat') failed." },
	{ 31, nullptr, "The input IP address format is incorrect. Verify the input IP address string has correct format. If passing a byte array, verify the associated input data is also consistent." },
	{ 32, nullptr, "Error occurs during the creation of a temporary file." },
	{ 33, nullptr, "Insufficient capacity of the array to hold all the items." },
	{ 34, nullptr, "The input value is invalid: misformatted or semantically inconsistent." },
	{ 35, nullptr, "Property's StoredValueType is not supported at this version." },
	{ 36, nullptr, "File size exceeds malloc capabilities." },
	{ 37, nullptr, "Unsupported geometry type found in WKB." },
	{ 38, nullptr, "Geometry type found in WKB is abstract or reserved." },
	{ 39, nullptr, "The method is not implemented. This is usually because a compile flag has been set which removes the functionality." },
	{ 40, "a.dat", "Status code 40 does not have any message text." },
	{ -1, nullptr, "Status code -1 does not have any message text." },
};

TEST(Status, EveryMessageText) {
	for (const MessageCase &c : messageCases) {
		// EXPECT lets the loop go on after a mismatch, so one run reports all wrong rows, each
		// with its status number.
		EXPECT_EQ(statusText(c.status, c.file), c.expected) << "status " << c.status;
	}
}

TEST(Status, ConcurrencyAddressPointsAtProjectDocs) {
	// The row for status 26 is built from the same macro and would match whatever address it held,
	// so the address is checked here.
	EXPECT_NE(std::string(QUORVEX_CONCURRENCY_DOCS_URL).find("docs/concurrency.md"), std::string::npos);
}

TEST(Exception, FreshRecordIsOkay) {
	QUORVEX_EXCEPTION_CREATE;
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY(exception));
	EXPECT_EQ(exception->line, -1);
	EXPECT_EQ(exception->file, nullptr);
	// A null record counts as okay, so code called without a record can use the same test. The
	// cast gives the macro a typed pointer.
	EXPECT_TRUE(QUORVEX_EXCEPTION_OKAY((quorvexException *)nullptr));
}

TEST(Exception, FourLineMessage) {
	// The fields are file, function, line and status, in that order. In the text the status
	// message comes first, the labels are padded to ten characters and each line ends in a
	// carriage return and line feed.
	quorvexException e = { "collection", "getMemoryFixed", 221, STATUS_COLLECTION_INDEX_OUT_OF_RANGE };
	EXPECT_EQ(take(quorvexExceptionGetMessage(&e)),
		"Message:  Index used to retrieve an item from a collection was out of range.\r\n"
		"Source:   collection\r\n"
		"Function: getMemoryFixed\r\n"
		"Line:     221\r\n");
}

TEST(Exception, NullFileAndFunctionStillFormatted) {
	quorvexException e = { nullptr, nullptr, 5, STATUS_FILE_NOT_FOUND };
	std::string text = take(quorvexExceptionGetMessage(&e));
	// A missing file is shown in two ways: as 'null' inside the message, but as nothing after the
	// Source label.
	EXPECT_NE(text.find("'null' could not be found"), std::string::npos);
	EXPECT_NE(text.find("Source:   \r\nFunction: \r\nLine:     5\r\n"), std::string::npos);
}

TEST(Exception, RaisedRecordNamesRelativeSourceFile) {
	QUORVEX_EXCEPTION_CREATE;
	QUORVEX_EXCEPTION_SET(exception, STATUS_INVALID_INPUT);
	EXPECT_TRUE(QUORVEX_EXCEPTION_FAILED(exception));
	// The macro records where it is expanded. The path is relative to the source root, so moving
	// or renaming this file changes the expected value.
	EXPECT_STREQ(exception->file, "test/cpp/status_test.cpp");
	// gtest places a test's code in a method named TestBody, so that is the function recorded.
	EXPECT_STREQ(exception->function, "TestBody");
}

} // namespace
