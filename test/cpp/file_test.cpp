// Files: status mapping, copy, compare, temporary copies, reuse and deletion of
// unused copies (across two processes), and the file-handle pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "file.h"
#include "testTempDir.h"

namespace {

// File access is checked against the effective user id, so that is the one to ask for.
bool isRoot() { return geteuid() == 0; }

// Runs a body in the test's temporary directory as the current directory.
class CurrentDir {
public:
	// The working directory belongs to the whole process, so the old one is saved here and
	// restored by the destructor. If it cannot be read, the root directory stands in for it.
	explicit CurrentDir(const std::string &dir) {
		char buffer[4096];
		saved_ = getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "/";
		EXPECT_EQ(0, chdir(dir.c_str()));
	}
	~CurrentDir() { (void)chdir(saved_.c_str()); }
private:
	std::string saved_;
};

TEST(File, OpenMapsErrors) {
	TestTempDir dir;
	std::string existing = dir.write("a.dat", "abc");
	struct Case { std::string path; const char *mode; quorvexStatusCode status; };
	// The existing file is only read by the first case, so it is still there when the last case,
	// whose "x" demands a new file, has to fail.
	const Case cases[] = {
		{ existing, "rb", STATUS_SUCCESS },
		{ dir.file("missing.dat"), "rb", STATUS_FILE_NOT_FOUND },
		{ dir.file("no/such/dir/x.dat"), "wb", STATUS_FILE_NOT_FOUND },
		{ dir.path(), "wb", STATUS_FILE_NOT_FOUND }, // EISDIR: not in the table
		{ existing, "wbx", STATUS_FILE_ALREADY_EXISTS },
	};
	for (const Case &c : cases) {
		FILE *handle = nullptr;
		EXPECT_EQ(c.status, quorvexFileOpen(c.path.c_str(), &handle, c.mode)) << c.path << " " << c.mode;
		// The handle must be set on success and stay null on failure, or the caller could not tell
		// whether there is something to close.
		EXPECT_EQ(c.status == STATUS_SUCCESS, handle != nullptr);
		if (handle != nullptr) fclose(handle);
	}
}

TEST(File, OpenWithoutPermission) {
	if (isRoot()) GTEST_SKIP() << "permissions do not apply to root";
	TestTempDir dir;
	std::string p = dir.write("locked.dat", "abc");
	// Mode 0 takes away every permission, the owner's included.
	chmod(p.c_str(), 0);
	FILE *handle = nullptr;
	EXPECT_EQ(STATUS_FILE_PERMISSION_DENIED, quorvexFileOpen(p.c_str(), &handle, "rb"));
	quorvexFilePool pool;
	quorvexFilePoolReset(&pool);
	// The pool must pass on the status of the failed open unchanged, and it must still accept a
	// release afterwards.
	EXPECT_EQ(STATUS_FILE_PERMISSION_DENIED, quorvexFilePoolInit(&pool, p.c_str(), 2, nullptr));
	quorvexFilePoolRelease(&pool);
}

TEST(File, CopyAcrossBlockBoundaries) {
	TestTempDir dir;
	// Covers an empty file, a single byte, exactly 65536 bytes, and 196625 bytes, which is three
	// times that plus 17, so a copy made in blocks of that size meets both a full and a partial
	// last block.
	for (size_t size : { (size_t)0, (size_t)1, (size_t)65536, (size_t)3 * 65536 + 17 }) {
		std::string source = dir.write("source.dat", patternBytes(size));
		std::string destination = dir.file("copy.dat");
		// From the second round on, the destination is left over from the round before, so the
		// copy must replace an existing file.
		ASSERT_EQ(STATUS_SUCCESS, quorvexFileCopy(source.c_str(), destination.c_str())) << size;
		EXPECT_EQ(readWhole(source), readWhole(destination)) << size;
	}
	// A missing source and, below, a missing destination directory give the same status.
	EXPECT_EQ(STATUS_FILE_NOT_FOUND, quorvexFileCopy(dir.file("missing").c_str(), dir.file("x").c_str()));
	std::string source = dir.write("s.dat", "abc");
	EXPECT_EQ(STATUS_FILE_NOT_FOUND, quorvexFileCopy(source.c_str(), dir.file("no/dir/x").c_str()));
}

TEST(File, Compare) {
	TestTempDir dir;
	std::string base = patternBytes(3000);
	std::string differsAt2000 = base;
	// Flips one bit of byte 2000, which lies in the second block of 1024 bytes, the one from 1024
	// to 2047.
	differsAt2000[2000] ^= 1;
	std::string a = dir.write("a.dat", base);
	// A negative n compares whole files and 0 compares only the sizes. Other values round up to
	// whole blocks of 1024 bytes, so 1025 already takes in byte 2000 while 1024 does not. Files of
	// different sizes are never alike, whatever n is.
	struct Case { std::string b; int64_t n; bool alike; };
	const Case cases[] = {
		{ base, -1, true },
		{ differsAt2000, -1, false },
		{ differsAt2000, 1024, true },   // only the first block
		{ differsAt2000, 2000, false },  // rounded up to two whole blocks
		{ differsAt2000, 1500, false },  // likewise: the second block reaches byte 2047
		{ differsAt2000, 1025, false },
		{ differsAt2000, 0, true },
		{ base.substr(0, 2999), 10, false }, // sizes differ
		{ base + "x", -1, false },
	};
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		std::string b = dir.write("b.dat", cases[i].b);
		EXPECT_EQ(cases[i].alike, quorvexFileCompare(a.c_str(), b.c_str(), cases[i].n)) << "case " << i;
	}
	// A file that cannot be opened, on either side, counts as different and is not reported as an
	// error.
	EXPECT_FALSE(quorvexFileCompare(a.c_str(), dir.file("missing").c_str(), -1));
	EXPECT_FALSE(quorvexFileCompare(dir.file("missing").c_str(), a.c_str(), -1));
}

TEST(File, GetFileName) {
	// Both kinds of slash separate, in any mixture, and the last one decides. A path that ends in
	// a slash has an empty file name.
	const std::pair<const char *, const char *> cases[] = {
		{ "a.dat", "a.dat" }, { "/x/y/a.dat", "a.dat" }, { "x\\y\\a.dat", "a.dat" },
		{ "x/y\\z/a", "a" }, { "dir/", "" }, { "", "" },
	};
	for (auto &c : cases) EXPECT_STREQ(c.second, quorvexFileGetFileName(c.first)) << c.first;
}

TEST(File, TempFileNames) {
	TestTempDir dir;
	struct Case { const char *master; const char *stem; };
	// The stem ends at the last dot, so "x.tar.gz" keeps "x.tar". In ".hidden" that dot is the
	// first character, which leaves an empty stem and a copy whose name begins with the dash.
	const Case cases[] = { { "a.dat", "a" }, { "data", "data" }, { "x.tar.gz", "x.tar" }, { ".hidden", "" } };
	for (const Case &c : cases) {
		std::string master = dir.write(c.master, "content");
		const char *paths[] = { dir.path().c_str() };
		char destination[QUORVEX_FILE_MAX_PATH];
		ASSERT_EQ(STATUS_SUCCESS, quorvexFileCreateTempFile(master.c_str(), paths, 1, destination));
		// The expected name is the stem, the process id and twenty capital letters, joined by
		// dashes. Dots in the stem are escaped, since a bare dot in the pattern would match any
		// character.
		std::regex pattern(dir.path() + "/" + std::regex_replace(std::string(c.stem), std::regex("\\."), "\\.") +
			"-" + std::to_string(getpid()) + "-[A-Z]{20}");
		EXPECT_TRUE(std::regex_match(std::string(destination), pattern)) << destination;
		EXPECT_EQ("content", readWhole(destination));
	}
}

TEST(File, TempFilesInCurrentDirectoryAreAllDistinct) {
	TestTempDir dir;
	std::string master = dir.write("m.dat", "x");
	// Declared after dir, so it is destroyed first and the process has left the directory before
	// dir is cleaned up.
	CurrentDir cwd(dir.path());
	std::vector<std::string> names;
	for (int i = 0; i < 200; i++) {
		char destination[QUORVEX_FILE_MAX_PATH];
		// Without a list of paths the copy goes to the current directory, and its name comes back
		// bare, with no slash.
		ASSERT_EQ(STATUS_SUCCESS, quorvexFileCreateTempFile(master.c_str(), nullptr, 0, destination));
		EXPECT_EQ(nullptr, strchr(destination, '/'));
		names.push_back(destination);
	}
	std::sort(names.begin(), names.end());
	// Sorting brings equal names together, so comparing neighbours is enough to find a duplicate
	// anywhere in the list.
	EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));
	// The 200 copies and the master.
	EXPECT_EQ(201u, dir.entries().size());
}

TEST(File, TempFileGoesToFirstWritableDirectory) {
	TestTempDir first, second;
	std::string master = first.write("m.dat", "payload");
	std::string missing = first.file("not-a-directory");
	char destination[QUORVEX_FILE_MAX_PATH];
	{
		// The first directory does not exist, so the copy must move on to the second instead of
		// failing.
		const char *paths[] = { missing.c_str(), second.path().c_str() };
		ASSERT_EQ(STATUS_SUCCESS, quorvexFileCreateTempFile(master.c_str(), paths, 2, destination));
		EXPECT_EQ(0u, std::string(destination).find(second.path() + "/"));
	}
	{
		// A directory that already ends in a slash must not be given another one.
		std::string withSlash = second.path() + "/";
		const char *paths[] = { withSlash.c_str(), first.path().c_str() };
		ASSERT_EQ(STATUS_SUCCESS, quorvexFileCreateTempFile(master.c_str(), paths, 2, destination));
		EXPECT_EQ(std::string::npos, std::string(destination).find("//"));
		// One copy from the block above and one from this block. The first directory gained none,
		// because the search ends at the first success.
		EXPECT_EQ(2u, second.entries().size());
		EXPECT_EQ(1u, first.entries().size()); // the master only
	}
	{
		const char *paths[] = { missing.c_str() };
		EXPECT_EQ(STATUS_FILE_NOT_FOUND, quorvexFileCreateTempFile(master.c_str(), paths, 1, destination));
		// The buffer still held the path from the block before, so the empty string shows that a
		// failure clears it.
		EXPECT_STREQ("", destination);
	}
}

TEST(File, TempFilePathLimits) {
	TestTempDir dir;
	std::string master = dir.write("m.dat", "x");
	char destination[QUORVEX_FILE_MAX_PATH];
	std::string longDirectory(300, 'd');
	const char *paths[] = { longDirectory.c_str() };
	// This directory does not exist either, yet the status speaks of room and not of a missing
	// file: a path that does not fit is refused for its length.
	EXPECT_EQ(STATUS_INSUFFICIENT_MEMORY, quorvexFileCreateTempFile(master.c_str(), paths, 1, destination));
	EXPECT_STREQ("", destination);
	// A stem that leaves no room for the process id and letters.
	std::string longStem = dir.path() + "/" + std::string(230, 's') + ".dat";
	{ std::ofstream(longStem) << "x"; }
	// The master's name has 234 characters, short enough to be created. The copy keeps the 230 of
	// the stem and adds two dashes, twenty letters and the process id, at least 253 before the
	// directory is counted.
	const char *here[] = { dir.path().c_str() };
	EXPECT_EQ(STATUS_INSUFFICIENT_MEMORY, quorvexFileCreateTempFile(longStem.c_str(), here, 1, destination));
}

TEST(File, ExistingTempFile) {
	TestTempDir masterDir, first, second;
	std::string content = patternBytes(500);
	std::string master = masterDir.write("m.dat", content);
	first.write("m-1-DIFFERENTSIZEAAAAAAAA", content + "x");   // stem, other size
	first.write("m.dat", content);                                  // the master's own name
	first.write("other-1-AAAAAAAAAAAAAAAAAAAA", content);           // other stem
	std::string copy = second.write("m-1-ABCDEFGHIJKLMNOPQRST", content);
	const char *paths[] = { first.path().c_str(), second.path().c_str() };
	char destination[QUORVEX_FILE_MAX_PATH];
	// Each file in the first directory fails one condition: the size, a name other than the
	// master's own, or the stem. The search must reject all three and go on to the second
	// directory.
	ASSERT_TRUE(quorvexFileGetExistingTempFile(master.c_str(), paths, 2, 182, destination));
	EXPECT_EQ(copy, destination);
	const char *onlyFirst[] = { first.path().c_str() };
	EXPECT_FALSE(quorvexFileGetExistingTempFile(master.c_str(), onlyFirst, 1, 182, destination));
	// The path found by the previous call must be gone after a search that finds nothing.
	EXPECT_STREQ("", destination);
}

// Resets the pool before opening it, so initialisation does not start from indeterminate values.
// No exception is passed, so the returned status is the only report of a failure.
quorvexStatusCode openPool(quorvexFilePool *pool, const std::string &path, uint16_t concurrency) {
	quorvexFilePoolReset(pool);
	return quorvexFilePoolInit(pool, path.c_str(), concurrency, nullptr);
}

// A copy held by a file pool in another process survives deletion; an abandoned copy
// goes; once the other process ends, its copy goes too.
TEST(File, DeleteUnusedTempFilesAcrossProcesses) {
	TestTempDir dir;
	std::string master = dir.write("m.dat", patternBytes(400));
	const char *paths[] = { dir.path().c_str() };
	char used[QUORVEX_FILE_MAX_PATH], abandoned[QUORVEX_FILE_MAX_PATH];
	ASSERT_EQ(STATUS_SUCCESS, quorvexFileCreateTempFile(master.c_str(), paths, 1, used));
	ASSERT_EQ(STATUS_SUCCESS, quorvexFileCreateTempFile(master.c_str(), paths, 1, abandoned));

	// One pipe tells the parent that the child's pool is open, the other tells the child to let go
	// of it.
	int ready[2], done[2];
	ASSERT_EQ(0, pipe(ready));
	ASSERT_EQ(0, pipe(done));
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		quorvexFilePool pool;
		// The outcome is sent as a byte, because a failed assertion in the child would not reach
		// the parent's test result.
		char byte = openPool(&pool, used, 2) == STATUS_SUCCESS ? 'y' : 'n';
		(void)!write(ready[1], &byte, 1);
		(void)!read(done[0], &byte, 1);
		quorvexFilePoolRelease(&pool);
		// Leaves at once, without running the destructors of the parent's objects that fork
		// duplicated, dir among them.
		_exit(0);
	}
	char byte = 0;
	// Blocks until the child has opened its pool; without this wait the deletion could run before
	// the copy is in use.
	ASSERT_EQ(1, read(ready[0], &byte, 1));
	ASSERT_EQ('y', byte);
	// Only the abandoned copy goes: the other one is held open by the child, and the master is not
	// a copy.
	EXPECT_EQ(1u, quorvexFileDeleteUnusedTempFiles(master.c_str(), paths, 1, 182));
	EXPECT_EQ(0, access(used, F_OK));
	EXPECT_NE(0, access(abandoned, F_OK));
	EXPECT_EQ(0, access(master.c_str(), F_OK));
	ASSERT_EQ(1, write(done[1], "x", 1));
	int status = 0;
	// Once the child has ended, its handles are certainly closed, so the second deletion does not
	// depend on timing.
	waitpid(child, &status, 0);
	EXPECT_EQ(1u, quorvexFileDeleteUnusedTempFiles(master.c_str(), paths, 1, 182));
	EXPECT_NE(0, access(used, F_OK));
	for (int fd : { ready[0], ready[1], done[0], done[1] }) close(fd);
}

TEST(File, DeleteUnusedSparesOwnPool) {
	TestTempDir dir;
	std::string master = dir.write("m.dat", "abc");
	const char *paths[] = { dir.path().c_str() };
	char used[QUORVEX_FILE_MAX_PATH];
	ASSERT_EQ(STATUS_SUCCESS, quorvexFileCreateTempFile(master.c_str(), paths, 1, used));
	quorvexFilePool pool;
	ASSERT_EQ(STATUS_SUCCESS, openPool(&pool, used, 1));
	// A pool in the calling process protects its file as one in another process does, even with a
	// single handle.
	EXPECT_EQ(0u, quorvexFileDeleteUnusedTempFiles(master.c_str(), paths, 1, -1));
	quorvexFilePoolRelease(&pool);
	EXPECT_EQ(1u, quorvexFileDeleteUnusedTempFiles(master.c_str(), paths, 1, -1));
}

TEST(FilePool, InitStatuses) {
	TestTempDir dir;
	std::string empty = dir.write("empty.dat", "");
	std::string data = dir.write("data.dat", patternBytes(1234));
	// The length is what the pool must hold after initialisation, and it stays 0 on failure. An
	// empty file can be opened but holds no data, so it gets a different status from a missing
	// one.
	struct Case { std::string path; quorvexStatusCode status; int64_t length; };
	const Case cases[] = {
		{ dir.file("missing.dat"), STATUS_FILE_NOT_FOUND, 0 },
		{ empty, STATUS_FILE_ACCESS_FAILED, 0 },
		{ data, STATUS_SUCCESS, 1234 },
	};
	for (const Case &c : cases) {
		quorvexFilePool pool;
		quorvexFilePoolReset(&pool);
		// Declares the exception used below; placed inside the loop, it gives each case a fresh
		// one.
		QUORVEX_EXCEPTION_CREATE;
		EXPECT_EQ(c.status, quorvexFilePoolInit(&pool, c.path.c_str(), 3, exception)) << c.path;
		EXPECT_EQ(c.length, pool.length);
		if (c.status == STATUS_FILE_NOT_FOUND) {
			EXPECT_STREQ("createFileHandle", exception->function);
		}
		quorvexFilePoolRelease(&pool);
		// Release must leave no items behind, whether the initialisation succeeded or failed.
		EXPECT_EQ(nullptr, pool.pool.items);
	}
}

TEST(FilePool, HandlesExhaustAndReturn) {
	TestTempDir dir;
	std::string data = dir.write("data.dat", "0123456789");
	quorvexFilePool pool;
	ASSERT_EQ(STATUS_SUCCESS, openPool(&pool, data, 2));
	QUORVEX_EXCEPTION_CREATE;
	quorvexPoolItem *a = quorvexFileHandleGet(&pool, exception);
	quorvexPoolItem *b = quorvexFileHandleGet(&pool, exception);
	ASSERT_TRUE(a != nullptr && b != nullptr);
	// Both handles are out, so a third request does not wait for one: it returns null and sets the
	// status.
	EXPECT_EQ(nullptr, quorvexFileHandleGet(&pool, exception));
	EXPECT_EQ(STATUS_POOL_EXHAUSTED, exception->status);
	// Each handle has its own position.
	char x, y;
	// Both seeks come before either read. If the handles shared one position, the first read would
	// return '7' instead of '3'.
	fseek((FILE *)a->resource, 3, SEEK_SET);
	fseek((FILE *)b->resource, 7, SEEK_SET);
	ASSERT_EQ(1u, fread(&x, 1, 1, (FILE *)a->resource));
	ASSERT_EQ(1u, fread(&y, 1, 1, (FILE *)b->resource));
	EXPECT_EQ('3', x);
	EXPECT_EQ('7', y);
	quorvexFileHandleRelease(b);
	// The exception still holds the exhausted status from the failed request and has to be cleared
	// before it is used again.
	QUORVEX_EXCEPTION_CLEAR(exception);
	// The other handle is still out, so the one just returned is the only one that can be given.
	EXPECT_EQ(b, quorvexFileHandleGet(&pool, exception));
	quorvexFileHandleRelease(a);
	quorvexFileHandleRelease(b);
	quorvexFilePoolRelease(&pool);
}

} // namespace
