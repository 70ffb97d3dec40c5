/* The native classes the module exposes, gathered in one place. The object-oriented
 * layer is included when its headers are present, so that the module builds (with the
 * container classes only) before that layer exists. */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#if __has_include("EngineHash.hpp") && __has_include("ResultsHashSerializer.hpp") && \
	__has_include("Transform.hpp")
#define QVX_HAVE_OO 1
#include "ConfigHash.hpp"
#include "EngineHash.hpp"
#include "EvidenceDeviceDetection.hpp"
#include "ResultsHash.hpp"
#include "ResultsHashSerializer.hpp"
#include "Transform.hpp"
#else
#define QVX_HAVE_OO 0
#endif

namespace Quorvex::Binding {

using StringMap = std::map<std::string, std::string>;
using StringVector = std::vector<std::string>;
using ByteVector = std::vector<uint8_t>;

// Converts a pointer of a derived type to its base through the compiler's own
// conversion, so the offset of a base that follows a virtual table is never guessed.
template <class From, class To>
void *upcast(void *p) {
	return static_cast<To *>(static_cast<From *>(p));
}

template <class T>
void deleteAs(void *p) {
	delete static_cast<T *>(p);
}

} // namespace Quorvex::Binding
