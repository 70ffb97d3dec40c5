/* The names of the properties an engine is asked to initialise, held in the core
 * request record the engine passes to the data set. An empty list (or none) asks
 * for every property of the data file. The record points into this object, so the
 * object must outlive the engines built from it and is not copyable. */
#ifndef QUORVEX_REQUIRED_PROPERTIES_CONFIG_HPP
#define QUORVEX_REQUIRED_PROPERTIES_CONFIG_HPP

#include <string>
#include <vector>
#include "properties.h"

namespace Quorvex::Common {

class RequiredPropertiesConfig {
public:
	/* Every property of the data file. */
	RequiredPropertiesConfig();
	/* The listed properties, in order; null asks for every property. */
	explicit RequiredPropertiesConfig(const std::vector<std::string> *properties);
	explicit RequiredPropertiesConfig(const std::vector<std::string> &properties);
	RequiredPropertiesConfig(const RequiredPropertiesConfig &) = delete;
	RequiredPropertiesConfig &operator=(const RequiredPropertiesConfig &) = delete;
	virtual ~RequiredPropertiesConfig() = default;

	/* The requested names in order; empty when every property is requested. */
	std::vector<std::string> getProperties() const;

	/* The core request, valid while this object lives. */
	const quorvexPropertiesRequired *getConfig() const { return &config; }

private:
	std::vector<std::string> names;
	std::vector<const char *> pointers;
	quorvexPropertiesRequired config;
};

}

#endif
