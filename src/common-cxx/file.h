/* Files: opening with platform errors mapped to statuses, copying, comparing, the
 * temporary copies of a data file and the pool of read handles on one file.
 *
 * A data set may work from a temporary copy of its data file so that the master can
 * be replaced on disk while the engine runs. Copies are named "%s-%lld-%s" (the
 * master's stem, the process id, 20 random letters) in the configured directories;
 * engines find an identical copy to reuse by comparing the first bytes, and delete
 * copies nobody uses. On this platform deleting an open file succeeds, so use is
 * shown by an advisory lock: every handle of a file pool holds a shared flock on its
 * file for as long as it is open, and a copy is deleted only when an exclusive lock
 * on it can be taken without waiting.
 *
 * The file pool (`quorvexFilePool`) is a quorvexPool whose resources are FILE
 * handles opened for binary reading; each reader takes a handle, seeks, reads and
 * gives it back, so readers never share a file position. */
#ifndef QUORVEX_FILE_H
#define QUORVEX_FILE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include "exceptions.h"
#include "pool.h"

/* Size of every path buffer: 259 characters and the terminating zero. */
#define QUORVEX_FILE_MAX_PATH 260

typedef struct quorvex_file_pool_t {
	quorvexPool pool;
	int64_t length; /* file length in bytes when the pool was created */
} quorvexFilePool;

/* Opens the file with the fopen mode, mapping the platform error: EACCES/EROFS to
 * STATUS_FILE_PERMISSION_DENIED, EEXIST to STATUS_FILE_ALREADY_EXISTS, ENFILE/EMFILE
 * to STATUS_TOO_MANY_FILE_HANDLES, anything else to STATUS_FILE_NOT_FOUND. */
quorvexStatusCode quorvexFileOpen(const char *fileName, FILE **handle, const char *mode);

/* Copies source to destination in 64 KiB blocks. On a failed write the partial
 * destination is deleted and STATUS_FILE_COPY_FAILED returned. */
quorvexStatusCode quorvexFileCopy(const char *source, const char *destination);

/* Deletes the file: STATUS_SUCCESS, or STATUS_FILE_NOT_FOUND / _PERMISSION_DENIED. */
quorvexStatusCode quorvexFileDelete(const char *fileName);

/* True when the two files are alike: the same size and the same first `bytesToCompare`
 * bytes (rounded up to a whole 1024-byte block above 1024), or all bytes when
 * `bytesToCompare` is negative. */
bool quorvexFileCompare(const char *fileNameA, const char *fileNameB, int64_t bytesToCompare);

/* The part of the path after its last '/' or '\\' (the whole path when none). */
const char *quorvexFileGetFileName(const char *path);

/* Copies the master file to a new uniquely named file in the first of the directories
 * where that succeeds (the current directory when there are none). `destination` has
 * QUORVEX_FILE_MAX_PATH bytes; it is empty after a failure. */
quorvexStatusCode quorvexFileCreateTempFile(const char *masterFileName, const char **paths,
	int count, char *destination);

/* Looks through the directories (the current one when there are none) for a copy of
 * the master whose first `bytesToCompare` bytes match; writes the first found into
 * `destination` (QUORVEX_FILE_MAX_PATH bytes) and returns true. */
bool quorvexFileGetExistingTempFile(const char *masterFileName, const char **paths, int count,
	int64_t bytesToCompare, char *destination);

/* Deletes every copy of the master in the directories that no process holds open
 * through a file pool. Returns the number of copies deleted. */
uint32_t quorvexFileDeleteUnusedTempFiles(const char *masterFileName, const char **paths,
	int count, int64_t bytesToCompare);

/* Deletes the file unless a file pool somewhere holds it open; true when deleted. */
bool quorvexFileDeleteIfUnused(const char *fileName);

/* Leaves the file pool empty (no handles, length 0). */
void quorvexFilePoolReset(quorvexFilePool *filePool);

/* Opens `concurrency` read handles on the file, each holding a shared lock on it, and
 * measures its length. STATUS_FILE_ACCESS_FAILED for an empty file. On failure the
 * handles already opened stay in the pool; quorvexFilePoolRelease closes them. */
quorvexStatusCode quorvexFilePoolInit(quorvexFilePool *filePool, const char *fileName,
	uint16_t concurrency, quorvexException *exception);

/* A pooled handle: `resource` is the FILE *, positioned wherever its last user left it. */
quorvexPoolItem *quorvexFileHandleGet(quorvexFilePool *filePool, quorvexException *exception);
void quorvexFileHandleRelease(quorvexPoolItem *handle);

/* Closes every handle (releasing their locks) and leaves the pool empty. */
void quorvexFilePoolRelease(quorvexFilePool *filePool);

#endif
