/* Status codes of the core. Every fallible operation reports one of these through
 * its return value and, where the caller passed one, through a quorvexException.
 * The numbers are part of the interface: the object-oriented layer keeps them in
 * the exceptions it throws. STATUS_NOT_SET is the okay state of an exception
 * record, not an error. */
#ifndef QUORVEX_STATUS_H
#define QUORVEX_STATUS_H

#include <stdint.h>

typedef enum quorvex_status_code_e {
	STATUS_SUCCESS = 0,
	STATUS_INSUFFICIENT_MEMORY = 1,
	STATUS_BAD_DATA_FORMAT = 2,
	STATUS_UNSUPPORTED_DATA_VERSION = 3,
	STATUS_FILE_NOT_FOUND = 4,
	STATUS_FILE_BUSY = 5,
	STATUS_FILE_ACCESS_FAILED = 6,
	STATUS_NOT_SET = 7,
	STATUS_MEMORY_TOO_SMALL = 8,
	STATUS_NULL_POINTER = 9,
	STATUS_TOO_MANY_FILE_HANDLES = 10,
	STATUS_REQUIRED_PROPERTIES_NOT_FOUND = 11,
	STATUS_EMPTY_PROFILE = 12,
	STATUS_COLLECTION_ITEM_FAILED = 13,
	STATUS_FILE_COPY_FAILED = 14,
	STATUS_FILE_ALREADY_EXISTS = 15,
	STATUS_FILE_WRITE_FAILED = 16,
	STATUS_FILE_READ_FAILED = 17,
	STATUS_FILE_PERMISSION_DENIED = 18,
	STATUS_FILE_PATH_TOO_LONG = 19,
	STATUS_YAML_DOCUMENT_END = 20,
	STATUS_YAML_DOCUMENTS_END = 21,
	STATUS_END_OF_FILE = 22,
	STATUS_ENCODING_FAILED = 23,
	STATUS_INVALID_COLLECTION_CONFIG = 24,
	STATUS_INVALID_CONFIG = 25,
	STATUS_POOL_EXHAUSTED = 26,
	STATUS_COLLECTION_INDEX_OUT_OF_RANGE = 27,
	STATUS_COLLECTION_OFFSET_OUT_OF_RANGE = 28,
	STATUS_FILE_SEEK_FAILED = 29,
	STATUS_FILE_READ_OPERATION_FAILED = 30,
	STATUS_BAD_IP_ADDRESS_FORMAT = 31,
	STATUS_TEMP_FILE_FAILED = 32,
	STATUS_INSUFFICIENT_CAPACITY = 33,
	STATUS_INVALID_INPUT = 34,
	STATUS_UNSUPPORTED_STORED_VALUE_TYPE = 35,
	STATUS_FILE_TOO_LARGE = 36,
	STATUS_UNKNOWN_GEOMETRY_TYPE = 37,
	STATUS_RESERVED_GEOMETRY_TYPE = 38,
	STATUS_NOT_IMPLEMENTED = 39
} quorvexStatusCode;

/* Address of the page on concurrent use that ends the text of STATUS_POOL_EXHAUSTED. */
#ifndef QUORVEX_CONCURRENCY_DOCS_URL
#define QUORVEX_CONCURRENCY_DOCS_URL "docs/concurrency.md"
#endif

/* Returns a newly allocated, NUL-terminated text describing the status, with the
 * file name (or "null") in place of any "%s". The caller frees it. Returns null only
 * when even the fallback text cannot be allocated. */
char *quorvexStatusGetMessage(quorvexStatusCode status, const char *fileName);

#endif
