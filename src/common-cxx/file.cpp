/* Files, temporary copies and the file-handle pool. See file.h for the policy on
 * temporary copies and the advisory locks that mark a copy in use. */
#include "file.h"

#include <atomic>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#define COPY_BLOCK_SIZE 65536
#define COMPARE_BLOCK_SIZE 1024
#define TEMP_LETTERS 20
/* Room for a stem: 259 bytes including its terminating zero. */
#define STEM_SIZE (QUORVEX_FILE_MAX_PATH - 1)
/* Draws of a temporary name before giving up; each draw differs (see drawLetters),
 * so this is reached only when the directory is full of our own names. */
#define TEMP_NAME_ATTEMPTS 1024
/* Names whose exclusive creation found an existing file before giving up. */
#define TEMP_CREATE_ATTEMPTS 16
/* Tries, a millisecond apart, to take the shared lock while a deleter holds its
 * exclusive lock (which lasts only for the unlink). */
#define SHARED_LOCK_ATTEMPTS 1000

typedef bool (*tempFileAction)(const char *path, void *state);

static quorvexStatusCode mapError(int error) {
	switch (error) {
	case 0: return STATUS_SUCCESS;
	case EACCES:
	case EROFS: return STATUS_FILE_PERMISSION_DENIED;
	case EEXIST: return STATUS_FILE_ALREADY_EXISTS;
	case ENFILE:
	case EMFILE: return STATUS_TOO_MANY_FILE_HANDLES;
	default: return STATUS_FILE_NOT_FOUND;
	}
}

quorvexStatusCode quorvexFileOpen(const char *fileName, FILE **handle, const char *mode) {
	errno = 0;
	*handle = fopen(fileName, mode);
	if (*handle != NULL) {
		return STATUS_SUCCESS;
	}
	quorvexStatusCode status = mapError(errno);
	return status == STATUS_SUCCESS ? STATUS_FILE_NOT_FOUND : status;
}

quorvexStatusCode quorvexFileDelete(const char *fileName) {
	if (unlink(fileName) == 0) {
		return STATUS_SUCCESS;
	}
	quorvexStatusCode status = mapError(errno);
	return status == STATUS_SUCCESS ? STATUS_FILE_NOT_FOUND : status;
}

/* Copies in blocks; with `exclusive` the destination must not exist yet, so two
 * writers can never share a temporary name. */
static quorvexStatusCode copyFile(const char *source, const char *destination, bool exclusive) {
	FILE *in = NULL, *out = NULL;
	quorvexStatusCode status = quorvexFileOpen(source, &in, "rb");
	if (status != STATUS_SUCCESS) {
		return status;
	}
	status = quorvexFileOpen(destination, &out, exclusive ? "wbx" : "wb");
	if (status != STATUS_SUCCESS) {
		fclose(in);
		return status;
	}
	unsigned char *block = (unsigned char *)malloc(COPY_BLOCK_SIZE);
	if (block == NULL) {
		status = STATUS_INSUFFICIENT_MEMORY;
	}
	else {
		size_t read;
		while ((read = fread(block, 1, COPY_BLOCK_SIZE, in)) > 0) {
			if (fwrite(block, 1, read, out) != read) {
				status = STATUS_FILE_COPY_FAILED;
				break;
			}
		}
		if (status == STATUS_SUCCESS && ferror(in)) {
			status = STATUS_FILE_COPY_FAILED;
		}
		free(block);
	}
	fclose(in);
	/* A failed flush at close is a short write too. */
	if (fclose(out) != 0 && status == STATUS_SUCCESS) {
		status = STATUS_FILE_COPY_FAILED;
	}
	if (status != STATUS_SUCCESS) {
		unlink(destination);
	}
	return status;
}

quorvexStatusCode quorvexFileCopy(const char *source, const char *destination) {
	return copyFile(source, destination, false);
}

/* Size of the file in bytes, or -1 when it cannot be opened or measured. */
static int64_t fileSize(const char *fileName) {
	FILE *handle;
	if (quorvexFileOpen(fileName, &handle, "rb") != STATUS_SUCCESS) {
		return -1;
	}
	int64_t size = -1;
	if (fseeko(handle, 0, SEEK_END) == 0) {
		size = (int64_t)ftello(handle);
	}
	fclose(handle);
	return size;
}

bool quorvexFileCompare(const char *fileNameA, const char *fileNameB, int64_t bytesToCompare) {
	int64_t size = fileSize(fileNameA);
	if (size > 0 && fileSize(fileNameB) != size) {
		return false;
	}
	FILE *a, *b;
	if (quorvexFileOpen(fileNameA, &a, "rb") != STATUS_SUCCESS) {
		return false;
	}
	if (quorvexFileOpen(fileNameB, &b, "rb") != STATUS_SUCCESS) {
		fclose(a);
		return false;
	}
	unsigned char blockA[COMPARE_BLOCK_SIZE], blockB[COMPARE_BLOCK_SIZE];
	int64_t position = 0;
	bool alike;
	for (;;) {
		if (position >= size || (bytesToCompare >= 0 && position >= bytesToCompare)) {
			alike = true;
			break;
		}
		int64_t length = bytesToCompare >= 1 && bytesToCompare <= COMPARE_BLOCK_SIZE ?
			bytesToCompare : COMPARE_BLOCK_SIZE;
		if (length > size - position) {
			length = size - position;
		}
		if (fread(blockA, 1, (size_t)length, a) != (size_t)length ||
			fread(blockB, 1, (size_t)length, b) != (size_t)length ||
			memcmp(blockA, blockB, (size_t)length) != 0) {
			alike = false;
			break;
		}
		position += length;
	}
	fclose(a);
	fclose(b);
	return alike;
}

const char *quorvexFileGetFileName(const char *path) {
	const char *name = path;
	for (const char *c = path; *c != '\0'; c++) {
		if (*c == '/' || *c == '\\') {
			name = c + 1;
		}
	}
	return name;
}

/* Writes the stem of the file name part (up to its last '.') into `stem`; false when
 * it does not fit in STEM_SIZE bytes. */
static bool getStem(const char *fileNamePart, char *stem) {
	const char *dot = strrchr(fileNamePart, '.');
	size_t length = dot != NULL ? (size_t)(dot - fileNamePart) : strlen(fileNamePart);
	if (length >= STEM_SIZE) {
		return false;
	}
	memcpy(stem, fileNamePart, length);
	stem[length] = '\0';
	return true;
}

static uint64_t splitMix(uint64_t *state) {
	uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	return z ^ (z >> 31);
}

/* Draws the random letters from a generator seeded with the clock's nanoseconds. A
 * process-wide draw number is mixed into the seed so that two draws within the same
 * nanosecond (or under a coarse clock) still differ. */
static bool drawLetters(char *letters) {
	static std::atomic<uint64_t> draws(0);
	struct timespec now;
	if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
		return false;
	}
	uint64_t draw = draws.fetch_add(1, std::memory_order_relaxed);
	uint64_t seed = (uint64_t)now.tv_nsec ^ ((uint64_t)now.tv_sec << 30) ^
		(draw * 0xD6E8FEB86659FD93ull);
	for (int i = 0; i < TEMP_LETTERS; i++) {
		letters[i] = (char)('A' + splitMix(&seed) % 26);
	}
	letters[TEMP_LETTERS] = '\0';
	return true;
}

static bool fileExists(const char *fileName) {
	FILE *handle = fopen(fileName, "rb");
	if (handle == NULL) {
		return false;
	}
	fclose(handle);
	return true;
}

/* Writes a temporary name for the master's file name part after the `prefixLength`
 * characters already in `destination`, in at most `room` bytes. The name names no
 * existing file when this returns STATUS_SUCCESS. */
static quorvexStatusCode createTempFileName(const char *fileNamePart, char *destination,
	size_t prefixLength, int room) {
	char stem[STEM_SIZE];
	if (!getStem(fileNamePart, stem)) {
		return STATUS_INSUFFICIENT_MEMORY;
	}
	char *name = destination + prefixLength;
	for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; attempt++) {
		char letters[TEMP_LETTERS + 1];
		if (!drawLetters(letters)) {
			return STATUS_TEMP_FILE_FAILED;
		}
		int written = snprintf(name, (size_t)room, "%s-%lld-%s", stem,
			(long long)getpid(), letters);
		if (written < 0) {
			memset(name, 0, (size_t)room);
			return STATUS_ENCODING_FAILED;
		}
		if (written >= room) {
			memset(name, 0, (size_t)room);
			return STATUS_INSUFFICIENT_MEMORY;
		}
		if (!fileExists(destination)) {
			return STATUS_SUCCESS;
		}
	}
	memset(name, 0, (size_t)room);
	return STATUS_TEMP_FILE_FAILED;
}

/* Names and creates one copy after the prefix in `destination`. The copy is created
 * exclusively; a name taken meanwhile by another process is drawn again. */
static quorvexStatusCode createTempCopy(const char *masterFileName, char *destination,
	size_t prefixLength, int room) {
	quorvexStatusCode status = STATUS_TEMP_FILE_FAILED;
	for (int attempt = 0; attempt < TEMP_CREATE_ATTEMPTS; attempt++) {
		status = createTempFileName(quorvexFileGetFileName(masterFileName), destination,
			prefixLength, room);
		if (status != STATUS_SUCCESS) {
			return status;
		}
		status = copyFile(masterFileName, destination, true);
		if (status != STATUS_FILE_ALREADY_EXISTS) {
			return status;
		}
	}
	return status;
}

/* Writes the directory and a separator when one is needed into `destination`; returns
 * the prefix length, or -1 with the status set when it does not fit. */
static int writePrefix(const char *directory, char *destination, quorvexStatusCode *status) {
	size_t length = strlen(directory);
	bool separator = length > 0 && directory[length - 1] != '/' && directory[length - 1] != '\\';
	int written = snprintf(destination, QUORVEX_FILE_MAX_PATH, "%s%s", directory,
		separator ? "/" : "");
	if (written < 0) {
		*status = STATUS_ENCODING_FAILED;
		return -1;
	}
	if (written >= QUORVEX_FILE_MAX_PATH - 1) {
		*status = STATUS_INSUFFICIENT_MEMORY;
		return -1;
	}
	return written;
}

quorvexStatusCode quorvexFileCreateTempFile(const char *masterFileName, const char **paths,
	int count, char *destination) {
	quorvexStatusCode status;
	if (paths == NULL || count <= 0) {
		destination[0] = '\0';
		status = createTempCopy(masterFileName, destination, 0, QUORVEX_FILE_MAX_PATH);
		if (status != STATUS_SUCCESS) {
			destination[0] = '\0';
		}
		return status;
	}
	status = STATUS_TEMP_FILE_FAILED;
	for (int i = 0; i < count; i++) {
		int prefixLength = writePrefix(paths[i] != NULL ? paths[i] : "", destination, &status);
		if (prefixLength >= 0) {
			status = createTempCopy(masterFileName, destination, (size_t)prefixLength,
				QUORVEX_FILE_MAX_PATH - 1 - prefixLength);
			if (status == STATUS_SUCCESS) {
				return STATUS_SUCCESS;
			}
		}
		destination[0] = '\0';
	}
	return status;
}

/* Calls the action for each copy of the master in one directory; true when the
 * action asked to stop. */
static bool iterateDirectory(const char *directory, const char *masterFileName,
	const char *stem, int64_t bytesToCompare, void *state, tempFileAction action) {
	char path[QUORVEX_FILE_MAX_PATH];
	quorvexStatusCode status;
	int prefixLength = writePrefix(directory, path, &status);
	if (prefixLength < 0) {
		return false;
	}
	DIR *dir = opendir(prefixLength == 0 ? "." : path);
	if (dir == NULL) {
		return false;
	}
	const char *masterName = quorvexFileGetFileName(masterFileName);
	size_t stemLength = strlen(stem);
	size_t room = (size_t)(QUORVEX_FILE_MAX_PATH - 1 - prefixLength);
	bool stop = false;
	struct dirent *entry;
	while (!stop && (entry = readdir(dir)) != NULL) {
		size_t nameLength = strlen(entry->d_name);
		if (nameLength >= room) {
			break;
		}
		memcpy(path + prefixLength, entry->d_name, nameLength + 1);
		const char *name = path + prefixLength;
		if (strncmp(name, stem, stemLength) == 0 && strcmp(name, masterName) != 0 &&
			quorvexFileCompare(masterFileName, path, bytesToCompare)) {
			stop = action(path, state);
		}
	}
	closedir(dir);
	return stop;
}

static void iterateTempFiles(const char *masterFileName, const char **paths, int count,
	int64_t bytesToCompare, void *state, tempFileAction action) {
	char stem[STEM_SIZE];
	if (!getStem(quorvexFileGetFileName(masterFileName), stem)) {
		return;
	}
	if (paths == NULL || count <= 0) {
		iterateDirectory("", masterFileName, stem, bytesToCompare, state, action);
		return;
	}
	for (int i = 0; i < count; i++) {
		if (iterateDirectory(paths[i] != NULL ? paths[i] : "", masterFileName, stem,
				bytesToCompare, state, action)) {
			return;
		}
	}
}

static bool takeFirst(const char *path, void *state) {
	strcpy((char *)state, path);
	return true;
}

bool quorvexFileGetExistingTempFile(const char *masterFileName, const char **paths, int count,
	int64_t bytesToCompare, char *destination) {
	destination[0] = '\0';
	iterateTempFiles(masterFileName, paths, count, bytesToCompare, destination, takeFirst);
	return destination[0] != '\0';
}

/* Deletes the copy unless a file pool somewhere holds its shared lock. The exclusive
 * lock is held across the unlink so that a pool opening the file meanwhile waits and
 * then sees that its file is gone. */
static bool deleteIfUnused(const char *path, void *state) {
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		return false;
	}
	if (flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path) == 0) {
		(*(uint32_t *)state)++;
	}
	close(fd);
	return false;
}

bool quorvexFileDeleteIfUnused(const char *fileName) {
	uint32_t deleted = 0;
	deleteIfUnused(fileName, &deleted);
	return deleted == 1;
}

uint32_t quorvexFileDeleteUnusedTempFiles(const char *masterFileName, const char **paths,
	int count, int64_t bytesToCompare) {
	uint32_t deleted = 0;
	iterateTempFiles(masterFileName, paths, count, bytesToCompare, &deleted, deleteIfUnused);
	return deleted;
}

/* Takes the shared lock that marks the file in use. False when the file was deleted
 * while we waited for a deleter's exclusive lock, or stayed exclusively locked. A file
 * system without flock support leaves the file unlocked rather than unreadable. */
static quorvexStatusCode lockShared(FILE *handle) {
	int fd = fileno(handle);
	for (int attempt = 0; attempt < SHARED_LOCK_ATTEMPTS; attempt++) {
		if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
			struct stat info;
			if (fstat(fd, &info) == 0 && info.st_nlink == 0) {
				return STATUS_FILE_NOT_FOUND;
			}
			return STATUS_SUCCESS;
		}
		if (errno != EWOULDBLOCK && errno != EINTR) {
			return STATUS_SUCCESS;
		}
		struct timespec pause = { 0, 1000000 };
		nanosleep(&pause, NULL);
	}
	return STATUS_FILE_BUSY;
}

static void *createFileHandle(quorvexPool *, void *state, quorvexException *exception) {
	FILE *handle;
	quorvexStatusCode status = quorvexFileOpen((const char *)state, &handle, "rb");
	if (status == STATUS_SUCCESS) {
		status = lockShared(handle);
		if (status != STATUS_SUCCESS) {
			fclose(handle);
		}
	}
	if (status != STATUS_SUCCESS) {
		QUORVEX_EXCEPTION_SET_FN(exception, status, "createFileHandle");
		return NULL;
	}
	return handle;
}

static void freeFileHandle(quorvexPool *, void *resource) {
	fclose((FILE *)resource);
}

void quorvexFilePoolReset(quorvexFilePool *filePool) {
	quorvexPoolReset(&filePool->pool);
	filePool->length = 0;
}

quorvexStatusCode quorvexFilePoolInit(quorvexFilePool *filePool, const char *fileName,
	uint16_t concurrency, quorvexException *exception) {
	filePool->length = 0;
	/* A local record catches the status when the caller passed none. */
	quorvexException local = { NULL, NULL, -1, STATUS_NOT_SET };
	quorvexException *record = exception != NULL ? exception : &local;
	quorvexStatusCode status = quorvexPoolInit(&filePool->pool, concurrency, (void *)fileName,
		createFileHandle, freeFileHandle, record);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	quorvexPoolItem *item = quorvexPoolItemGet(&filePool->pool, record);
	if (item == NULL) {
		return record->status;
	}
	FILE *handle = (FILE *)item->resource;
	if (fseeko(handle, 0, SEEK_END) == 0) {
		filePool->length = (int64_t)ftello(handle);
	}
	quorvexPoolItemRelease(item);
	if (filePool->length <= 0) {
		filePool->length = 0;
		return STATUS_FILE_ACCESS_FAILED;
	}
	return STATUS_SUCCESS;
}

quorvexPoolItem *quorvexFileHandleGet(quorvexFilePool *filePool, quorvexException *exception) {
	return quorvexPoolItemGet(&filePool->pool, exception);
}

void quorvexFileHandleRelease(quorvexPoolItem *handle) {
	quorvexPoolItemRelease(handle);
}

void quorvexFilePoolRelease(quorvexFilePool *filePool) {
	quorvexPoolFree(&filePool->pool);
	filePool->length = 0;
}
