/* The serializer's retry: the core reports the size the whole output needs; a
 * buffer too small is replaced by one of the larger of twice its size and that
 * size, and the output is written again. */
#include "ResultsHashSerializer.hpp"

#include <algorithm>
#include <new>
#include "resultsHashJson.h"

using namespace Quorvex::DeviceDetection::Hash;

ResultsHashSerializer::ResultsHashSerializer(size_t size)
	: buffer(new (std::nothrow) char[size > 0 ? size : 1]()), size(buffer ? size : 0) {}

std::string ResultsHashSerializer::allValuesJson(ResultsHash *results) noexcept {
	try {
		while (results != nullptr && results->getResults() != nullptr && buffer) {
			QUORVEX_EXCEPTION_CREATE;
			size_t needed = quorvexResultsHashWriteAllValuesJson(
				results->getResults(), buffer.get(), size, exception);
			if (needed == 0) {
				return std::string();
			}
			if (size >= needed) {
				return std::string(buffer.get(), needed - 1);
			}
			size_t grown = std::max(size * 2, needed);
			std::unique_ptr<char[]> larger(new (std::nothrow) char[grown]());
			if (!larger) {
				return std::string();
			}
			buffer = std::move(larger);
			size = grown;
		}
	}
	catch (...) {
		// Only the copy of the text can fail here.
	}
	return std::string();
}
