/* The native classes the module exposes, gathered in one place. Each part of the
 * object-oriented layer is included when its header is present, and the class groups
 * bind what is there, so the module builds while that layer is still growing. */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "native_headers.h"

#if __has_include("Exceptions.hpp")
#include "Exceptions.hpp"
#define QVX_HAVE_EXCEPTIONS 1
#endif
#if __has_include("Value.hpp")
#include "Value.hpp"
#define QVX_HAVE_VALUE 1
#endif
#if __has_include("RequiredPropertiesConfig.hpp")
#include "RequiredPropertiesConfig.hpp"
#define QVX_HAVE_REQUIRED 1
#endif
#if __has_include("CollectionConfig.hpp")
#include "CollectionConfig.hpp"
#define QVX_HAVE_COLLECTION_CONFIG 1
#endif
#if __has_include("EvidenceBase.hpp")
#include "EvidenceBase.hpp"
#define QVX_HAVE_EVIDENCE_BASE 1
#endif
#if __has_include("ResultsBase.hpp")
#include "ResultsBase.hpp"
#define QVX_HAVE_RESULTS_BASE 1
#endif
#if __has_include("Date.hpp") && __has_include("EntityMetaData.hpp") && __has_include("Collection.hpp")
#include "Collection.hpp"
#include "Date.hpp"
#include "EntityMetaData.hpp"
#define QVX_HAVE_RECORDS 1
#endif
#if __has_include("MetaData.hpp")
#include "MetaData.hpp"
#define QVX_HAVE_METADATA 1
#endif
#if __has_include("ConfigBase.hpp")
#include "ConfigBase.hpp"
#define QVX_HAVE_CONFIG_BASE 1
#endif
#if __has_include("EngineBase.hpp")
#include "EngineBase.hpp"
#define QVX_HAVE_ENGINE_BASE 1
#endif
#if __has_include("ConfigDeviceDetection.hpp") && __has_include("EvidenceDeviceDetection.hpp") && \
	__has_include("EngineDeviceDetection.hpp") && __has_include("ResultsDeviceDetection.hpp")
#include "ConfigDeviceDetection.hpp"
#include "EngineDeviceDetection.hpp"
#include "EvidenceDeviceDetection.hpp"
#include "ResultsDeviceDetection.hpp"
#define QVX_HAVE_DEVICE_DETECTION 1
#endif
#if __has_include("ConfigHash.hpp") && __has_include("EngineHash.hpp") && __has_include("ResultsHash.hpp")
#include "ConfigHash.hpp"
#include "EngineHash.hpp"
#include "ResultsHash.hpp"
#define QVX_HAVE_HASH 1
#endif
#if __has_include("ResultsHashSerializer.hpp")
#include "ResultsHashSerializer.hpp"
#define QVX_HAVE_SERIALIZER 1
#endif
#if __has_include("Transform.hpp")
#include "Transform.hpp"
#define QVX_HAVE_TRANSFORM 1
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
