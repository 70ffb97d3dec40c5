/* The options every engine configuration shares: header naming ("HTTP_" prefixed
 * evidence headers) and temporary copies of the data file. A derived configuration
 * owns the core record, which begins with the common part this class edits. The
 * core record's directory array points into this object's texts, so they stay
 * valid until the directories are replaced or the configuration is destroyed. */
#ifndef QUORVEX_CONFIG_BASE_HPP
#define QUORVEX_CONFIG_BASE_HPP

#include <cstdint>
#include <string>
#include <vector>
#include "dataSet.h"

namespace Quorvex::Common {

class ConfigBase {
public:
	ConfigBase(const ConfigBase &) = delete;
	ConfigBase &operator=(const ConfigBase &) = delete;
	virtual ~ConfigBase();

	/* The smallest concurrency of the collections; 0 for a configuration without
	 * collections of its own. */
	virtual uint16_t getConcurrency() const;

	void setUseUpperPrefixHeaders(bool use) { coreConfig->useUpperPrefixHeaders = use; }
	void setUseTempFile(bool use) { coreConfig->useTempFile = use; }
	void setReuseTempFile(bool reuse) { coreConfig->reuseTempFile = reuse; }
	bool getUseUpperPrefixHeaders() const { return coreConfig->useUpperPrefixHeaders; }
	bool getUseTempFile() const { return coreConfig->useTempFile; }
	bool getReuseTempFile() const { return coreConfig->reuseTempFile; }

	/* Copies the directories and points the core record at the copies. */
	void setTempDirectories(std::vector<std::string> directories);
	std::vector<std::string> getTempDirectories() const;

protected:
	/* The record must outlive this object; it is normally a member of the derived
	 * configuration's own core record. */
	explicit ConfigBase(quorvexConfigBase *config);

private:
	quorvexConfigBase *coreConfig;
	std::vector<std::string> tempDirectories;
	std::vector<const char *> directoryArray;
};

}

#endif
