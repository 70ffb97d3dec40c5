// A hand-made strings collection held in memory: records are appended with their
// 16-bit size field (or raw, for fixed-size stored types) and addressed by the
// offsets the appends return.
#ifndef QUORVEX_TEST_STRINGS_COLLECTION_H
#define QUORVEX_TEST_STRINGS_COLLECTION_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "collection.h"

namespace strings {

class Builder {
public:
	// A sized record: the size field then the bytes (a text gets its NUL added).
	uint32_t sized(const std::vector<uint8_t> &content) {
		uint32_t offset = (uint32_t)bytes.size();
		int16_t size = (int16_t)content.size();
		bytes.push_back((uint8_t)(size & 0xff));
		bytes.push_back((uint8_t)((uint16_t)size >> 8));
		bytes.insert(bytes.end(), content.begin(), content.end());
		return offset;
	}
	uint32_t text(const std::string &value) {
		std::vector<uint8_t> content(value.begin(), value.end());
		content.push_back(0);
		return sized(content);
	}
	uint32_t raw(const std::vector<uint8_t> &content) {
		uint32_t offset = (uint32_t)bytes.size();
		bytes.insert(bytes.end(), content.begin(), content.end());
		return offset;
	}
	std::vector<uint8_t> bytes;
};

// The collection over a copy of the built bytes, sized exactly so that a read past
// them is seen by AddressSanitizer.
class Collection {
public:
	explicit Collection(const Builder &builder) : bytes(builder.bytes) {
		reader = { bytes.data(), bytes.data(), bytes.data() + bytes.size(), (int32_t)bytes.size() };
		collection = quorvexCollectionCreateFromMemory(&reader, { 0, (uint32_t)bytes.size(), 0 });
	}
	~Collection() {
		if (collection != nullptr) collection->freeCollection(collection);
	}
	Collection(const Collection &) = delete;
	Collection &operator=(const Collection &) = delete;

	std::vector<uint8_t> bytes;
	quorvexMemoryReader reader;
	quorvexCollection *collection = nullptr;
};

} // namespace strings

#endif
