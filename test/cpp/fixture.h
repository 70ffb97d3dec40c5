// Fixture data files written from the JSON models in test/fixtures by the build, and a
// Hash image opened over one of them for the record-level tests.
#ifndef QUORVEX_TEST_FIXTURE_H
#define QUORVEX_TEST_FIXTURE_H

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "hashFile.h"

namespace fixture {

inline std::string path(const std::string &stem) {
	return std::string(QVX_FIXTURE_DIR) + "/" + stem + ".hash";
}

inline std::vector<uint8_t> read(const std::string &stem) {
	std::ifstream in(path(stem), std::ios::binary);
	if (!in) throw std::runtime_error("missing fixture " + path(stem));
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The nine collections of a fixture image held in memory.
class Image {
public:
	explicit Image(const std::string &stem) : bytes(read(stem)) {
		status = quorvexHashImageOpen(bytes.data(), (uint32_t)bytes.size(), &header, collections);
	}
	~Image() { quorvexHashImageFreeCollections(collections); }
	Image(const Image &) = delete;
	Image &operator=(const Image &) = delete;

	quorvexCollection *operator[](quorvexHashCollectionPosition p) const { return collections[p]; }

	std::vector<uint8_t> bytes;
	quorvexDataSetHashHeader header;
	quorvexCollection *collections[QUORVEX_HASH_COLLECTION_COUNT];
	quorvexStatusCode status;
};

} // namespace fixture

#endif
