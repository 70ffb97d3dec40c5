/* The message table of the status codes and the text functions over it. */
#include "status.h"
#include "exceptions.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// One row of the table that quorvexStatusGetMessage searches. The text is a literal that callers
// never receive directly; they get an allocated copy which they can free.
struct StatusMessage {
	// The search key. Rows are matched by this value and not by their position, so the table needs
	// no particular order and may leave codes out.
	quorvexStatusCode status;
	// May hold one "%s", which stands for the file name. Only the first one found is replaced, so
	// a second would reach the caller as it stands.
	const char *message;
};

// STATUS_NOT_SET has no row, so asking for its text yields the fallback sentence with the number
// 7. The STATUS_POOL_EXHAUSTED row is joined to QUORVEX_CONCURRENCY_DOCS_URL at compile time, so
// an override of that macro must be a string literal.
const StatusMessage messages[] = {
	{ STATUS_SUCCESS, "The operation was successful." },
	{ STATUS_INSUFFICIENT_MEMORY, "Insufficient memory allocated for the operation." },
	{ STATUS_BAD_DATA_FORMAT, "The data was not in the correct format. Check the data file '%s' is uncompressed." },
	{ STATUS_UNSUPPORTED_DATA_VERSION, "The data (file: '%s') is an unsupported version. Check you have the latest data and API." },
	{ STATUS_FILE_NOT_FOUND, "The data file '%s' could not be found. Check the file path and that the program has sufficient read permissions." },
	{ STATUS_FILE_BUSY, "The data file '%s' was busy." },
	{ STATUS_FILE_ACCESS_FAILED, "An unknown error occurred accessing the file '%s'. Check the file path and that the program has sufficient read permissions." },
	{ STATUS_MEMORY_TOO_SMALL, "Allocated continuous memory containing Quorvex data file appears to be smaller than expected. Most likely because the data file was not fully loaded into the allocated memory." },
	{ STATUS_NULL_POINTER, "Null pointer to the existing dataset or memory location." },
	{ STATUS_TOO_MANY_FILE_HANDLES, "Too many file handles have been created during initialisation. Original data file path: '%s'." },
	{ STATUS_REQUIRED_PROPERTIES_NOT_FOUND, "None of the properties requested could be found in the data file ('%s'), so no properties can be initialised. To initialise all available properties, set the field to null." },
	{ STATUS_EMPTY_PROFILE, "The profile id related to an empty profile. As this just represents an empty profile, there is no profile which can be returned." },
	{ STATUS_COLLECTION_ITEM_FAILED, "There was an error getting an item from a collection within the data set (file: '%s'). This is likely to be caused by too many concurrent operations. Increase the concurrency option in the collection configuration to allow more threads to access the collection simultaneously." },
	{ STATUS_FILE_COPY_FAILED, "There was an error copying the source file ('%s') to the destination. Verify sufficient space is available at the destination." },
	{ STATUS_FILE_ALREADY_EXISTS, "The file or directory already exists so could not be created." },
	{ STATUS_FILE_WRITE_FAILED, "Could not create some file with write permissions. Original data file path: '%s'." },
	{ STATUS_FILE_READ_FAILED, "Could not read the file." },
	{ STATUS_FILE_PERMISSION_DENIED, "Permission denied when opening some file. Original data file path: '%s'." },
	{ STATUS_FILE_PATH_TOO_LONG, "The file path to the data file '%s' is longer than the memory available to store it. Use a shorter data file path." },
	{ STATUS_YAML_DOCUMENT_END, "End of a Yaml document read." },
	{ STATUS_YAML_DOCUMENTS_END, "End of Yaml documents read." },
	{ STATUS_END_OF_FILE, "End of file." },
	{ STATUS_ENCODING_FAILED, "There was an error encoding characters of the string. Ensure all characters are valid. File: '%s'." },
	{ STATUS_INVALID_COLLECTION_CONFIG, "The configuration provided could not be used to create a valid collection. If a cached collection is included in the configuration this maybe caused by insufficient capacity for the concurrency." },
	{ STATUS_INVALID_CONFIG, "The configuration provided was not valid, and has caused a failure while building the resource it configures." },
	{ STATUS_POOL_EXHAUSTED, "Insufficient handles available in the pool. Verify the pool has sufficient handles to support the maximum number of concurrent threads. This can be set when creating the resource containg the pool. Another way to avoid this is by using an in-memory configuration, which avoids using file handles completely, and removes any limit on concurrency. For info see " QUORVEX_CONCURRENCY_DOCS_URL },
	{ STATUS_COLLECTION_INDEX_OUT_OF_RANGE, "Index used to retrieve an item from a collection was out of range." },
	{ STATUS_COLLECTION_OFFSET_OUT_OF_RANGE, "Offset used to retrieve an item from a collection was out of range." },
	{ STATUS_FILE_SEEK_FAILED, "A seek operation on a file ('%s') failed." },
	{ STATUS_FILE_READ_OPERATION_FAILED, "A read operation on a file ('%s') failed." },
	{ STATUS_BAD_IP_ADDRESS_FORMAT, "The input IP address format is incorrect. Verify the input IP address string has correct format. If passing a byte array, verify the associated input data is also consistent." },
	{ STATUS_TEMP_FILE_FAILED, "Error occurs during the creation of a temporary file." },
	{ STATUS_INSUFFICIENT_CAPACITY, "Insufficient capacity of the array to hold all the items." },
	{ STATUS_INVALID_INPUT, "The input value is invalid: misformatted or semantically inconsistent." },
	{ STATUS_UNSUPPORTED_STORED_VALUE_TYPE, "Property's StoredValueType is not supported at this version." },
	{ STATUS_FILE_TOO_LARGE, "File size exceeds malloc capabilities." },
	{ STATUS_UNKNOWN_GEOMETRY_TYPE, "Unsupported geometry type found in WKB." },
	{ STATUS_RESERVED_GEOMETRY_TYPE, "Geometry type found in WKB is abstract or reserved." },
	{ STATUS_NOT_IMPLEMENTED, "The method is not implemented. This is usually because a compile flag has been set which removes the functionality." },
};

// The fixed part of the fallback sentence takes 44 characters and the NUL one more, which leaves
// seven for the number. With a longer number snprintf cuts the end of the sentence and does not
// write past the buffer.
const size_t fallbackSize = 52;

// Serves both a status without a row and a failed allocation of the full text. Its small request
// may still succeed when a longer one did not. Returns null when it fails too.
char *fallbackMessage(quorvexStatusCode status) {
	char *text = (char *)malloc(fallbackSize);
	if (text != NULL) {
		snprintf(text, fallbackSize, "Status code %i does not have any message text.", (int)status);
	}
	return text;
}

} // namespace

// Scans the table for the status and splices the file name in by copying, not by using the row as
// a format string, so percent signs in a file name come through unchanged.
char *quorvexStatusGetMessage(quorvexStatusCode status, const char *fileName) {
	const char *substitute = fileName != NULL ? fileName : "null";
	for (const StatusMessage &row : messages) {
		if (row.status != status) {
			continue;
		}
		// Null for a row without a placeholder; such a row is copied whole further down and the
		// file name is ignored.
		const char *placeholder = strstr(row.message, "%s");
		size_t length = strlen(row.message);
		if (placeholder != NULL) {
			// The two placeholder characters go, the name and a NUL come in. For "The data file
			// '%s' was busy." (28 characters) and the name "a.dat" this is 28 - 2 + 5 + 1 = 32
			// bytes.
			size_t size = length - 2 + strlen(substitute) + 1;
			char *text = (char *)malloc(size);
			// Leaving the loop, rather than returning null, gives the fallback text a chance.
			if (text == NULL) break;
			// Characters ahead of the placeholder, 15 in the example above.
			size_t before = (size_t)(placeholder - row.message);
			memcpy(text, row.message, before);
			strcpy(text + before, substitute);
			// Continues after the two placeholder characters; this copy also brings the
			// terminating NUL.
			strcpy(text + before + strlen(substitute), placeholder + 2);
			return text;
		}
		char *text = (char *)malloc(length + 1);
		if (text == NULL) break;
		// The extra byte copies the NUL of the literal.
		memcpy(text, row.message, length + 1);
		return text;
	}
	return fallbackMessage(status);
}

// Builds a four-line report from the exception record. The result is separately allocated and the
// caller frees it; null comes back for a null exception or when either allocation fails.
char *quorvexExceptionGetMessage(const quorvexException *exception) {
	static const char layout[] =
		"Message:  %s\r\nSource:   %s\r\nFunction: %s\r\nLine:     %d\r\n";
	if (exception == NULL) {
		return NULL;
	}
	// No data file name is available here, so a message with a placeholder shows "null" in its
	// place. The text is owned by this function until it is freed below.
	char *statusText = quorvexStatusGetMessage(exception->status, NULL);
	if (statusText == NULL) {
		return NULL;
	}
	// Passing a null pointer for "%s" is undefined, so a missing file or function is shown as
	// empty.
	const char *file = exception->file != NULL ? exception->file : "";
	const char *function = exception->function != NULL ? exception->function : "";
	// The layout's length still includes its four two-character specifiers. Those 8 bytes and the
	// 10 added leave 18 for the line number and the NUL, while a 32-bit int needs at most 11
	// characters.
	size_t size = strlen(layout) + strlen(statusText) + strlen(file) + strlen(function) + 10;
	char *text = (char *)malloc(size);
	if (text != NULL) {
		snprintf(text, size, layout, statusText, file, function, (int)exception->line);
	}
	// Must follow the formatting, which reads this text, and runs whether or not the second
	// allocation succeeded.
	free(statusText);
	return text;
}
