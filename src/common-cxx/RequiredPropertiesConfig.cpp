/* The required properties request: names copied into owned texts, with the core
 * record's array pointing at them. */
#include "RequiredPropertiesConfig.hpp"

#include "Exceptions.hpp"

using namespace Quorvex::Common;

RequiredPropertiesConfig::RequiredPropertiesConfig()
	: RequiredPropertiesConfig(static_cast<const std::vector<std::string> *>(nullptr)) {}

RequiredPropertiesConfig::RequiredPropertiesConfig(const std::vector<std::string> &properties)
	: RequiredPropertiesConfig(&properties) {}

RequiredPropertiesConfig::RequiredPropertiesConfig(const std::vector<std::string> *properties)
	: config{ nullptr, 0, nullptr, nullptr } {
	if (properties == nullptr || properties->empty()) {
		return;
	}
	if (properties->size() > INT32_MAX) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	NativeBoundary([&] {
		names = *properties;
		pointers.reserve(names.size());
		for (const std::string &name : names) {
			pointers.push_back(name.c_str());
		}
	});
	config.array = pointers.data();
	config.count = static_cast<int32_t>(pointers.size());
}

std::vector<std::string> RequiredPropertiesConfig::getProperties() const {
	// The core sees each name up to its first zero byte; so does the caller.
	return NativeBoundary([this] {
		return std::vector<std::string>(pointers.begin(), pointers.end());
	});
}
