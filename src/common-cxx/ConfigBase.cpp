/* Temporary directories of the common configuration. */
#include "ConfigBase.hpp"

#include "Exceptions.hpp"

using namespace Quorvex::Common;

ConfigBase::ConfigBase(quorvexConfigBase *config) : coreConfig(config) {}

ConfigBase::~ConfigBase() {
	coreConfig->tempDirectories = nullptr;
	coreConfig->tempDirectoryCount = 0;
}

uint16_t ConfigBase::getConcurrency() const {
	return 0;
}

void ConfigBase::setTempDirectories(std::vector<std::string> directories) {
	if (directories.size() > INT32_MAX) {
		throw StatusCodeException(STATUS_INVALID_CONFIG);
	}
	// Build the new array completely before the record sees it, so a failure
	// leaves the previous directories in place.
	std::vector<const char *> array = NativeBoundary([&] {
		std::vector<const char *> pointers;
		pointers.reserve(directories.size());
		for (const std::string &directory : directories) {
			pointers.push_back(directory.c_str());
		}
		return pointers;
	});
	tempDirectories = std::move(directories);
	directoryArray = std::move(array);
	coreConfig->tempDirectories = directoryArray.empty() ? nullptr : directoryArray.data();
	coreConfig->tempDirectoryCount = static_cast<int32_t>(directoryArray.size());
}

std::vector<std::string> ConfigBase::getTempDirectories() const {
	return NativeBoundary([this] { return tempDirectories; });
}
