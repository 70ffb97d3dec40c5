/* Renders all values of Hash results as one JSON object. Keeps a buffer that grows
 * to the largest output it has needed; one thread at a time. */
#ifndef QUORVEX_RESULTS_HASH_SERIALIZER_HPP
#define QUORVEX_RESULTS_HASH_SERIALIZER_HPP

#include <cstddef>
#include <memory>
#include <string>
#include "ResultsHash.hpp"

namespace Quorvex::DeviceDetection::Hash {

class ResultsHashSerializer {
public:
	ResultsHashSerializer() : ResultsHashSerializer(40960) {}
	explicit ResultsHashSerializer(size_t size);

	/* The JSON of all values; the empty text without results or when the output
	 * cannot be produced. Never throws. */
	std::string allValuesJson(ResultsHash *results) noexcept;

	size_t getSize() const { return size; }

private:
	std::unique_ptr<char[]> buffer;
	size_t size;
};

}

#endif
