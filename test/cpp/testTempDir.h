// A temporary directory for a test, removed with everything in it at the end.
#ifndef QUORVEX_TEST_TEMP_DIR_H
#define QUORVEX_TEST_TEMP_DIR_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TestTempDir {
public:
	TestTempDir() {
		std::string pattern = (std::filesystem::temp_directory_path() / "qvx-test-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
	}
	~TestTempDir() {
		std::error_code ignored;
		if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
	}
	TestTempDir(const TestTempDir &) = delete;
	TestTempDir &operator=(const TestTempDir &) = delete;

	const std::string &path() const { return path_; }
	std::string file(const std::string &name) const { return path_ + "/" + name; }

	// Writes the bytes to a file in the directory and returns its path.
	std::string write(const std::string &name, const std::string &bytes) const {
		std::string p = file(name);
		std::ofstream out(p, std::ios::binary);
		out.write(bytes.data(), (std::streamsize)bytes.size());
		return p;
	}

	// The names of the entries of the directory, sorted.
	std::vector<std::string> entries() const {
		std::vector<std::string> names;
		for (auto &e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	}

private:
	std::string path_;
};

inline std::string readWhole(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes 0..n-1 of a repeating pattern that differs between seeds.
inline std::string patternBytes(size_t n, unsigned seed = 1) {
	std::string s(n, '\0');
	for (size_t i = 0; i < n; i++) s[i] = (char)((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
	return s;
}

#endif
