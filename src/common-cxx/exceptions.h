/* The exception record: a caller-owned description of the first failure on a call
 * path. Every fallible core operation takes its address last; a null address is
 * allowed everywhere and records nothing. A record is okay while it is absent or its
 * status is STATUS_NOT_SET. */
#ifndef QUORVEX_EXCEPTIONS_H
#define QUORVEX_EXCEPTIONS_H

#include <stddef.h>
#include "status.h"

typedef struct quorvex_exception_t {
	const char *file;     /* source file that detected the failure, relative to the project */
	const char *function; /* name of the function that detected it */
	int32_t line;         /* source line of the raising statement */
	quorvexStatusCode status;
} quorvexException;

/* Sets a record to the fresh state: no file, no function, line -1, STATUS_NOT_SET. */
#define QUORVEX_EXCEPTION_CLEAR(e) \
	do { if ((e) != NULL) { (e)->file = NULL; (e)->function = NULL; \
		(e)->line = -1; (e)->status = STATUS_NOT_SET; } } while (0)

/* Declares a fresh record named `exception` on the stack. */
#define QUORVEX_EXCEPTION_CREATE \
	quorvexException exceptionValue = { NULL, NULL, -1, STATUS_NOT_SET }; \
	quorvexException *exception = &exceptionValue

#define QUORVEX_EXCEPTION_OKAY(e) ((e) == NULL || (e)->status == STATUS_NOT_SET)
#define QUORVEX_EXCEPTION_FAILED(e) (!QUORVEX_EXCEPTION_OKAY(e))

/* Records a failure with the current file, the given function name and line. */
#define QUORVEX_EXCEPTION_SET_FN(e, s, fn) \
	do { if ((e) != NULL) { (e)->status = (s); (e)->file = __FILE__; \
		(e)->function = (fn); (e)->line = __LINE__; } } while (0)

/* Records a failure naming the enclosing function. */
#define QUORVEX_EXCEPTION_SET(e, s) QUORVEX_EXCEPTION_SET_FN(e, s, __func__)

/* Returns a newly allocated text of four lines (message, source, function, line),
 * each ended by CR LF, or null when no status text could be produced. */
char *quorvexExceptionGetMessage(const quorvexException *exception);

#endif
