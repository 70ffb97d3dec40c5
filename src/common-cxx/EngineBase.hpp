/* The root of every engine: the configuration and property selection it was built
 * with, the resource manager holding the active data set (shared with every results
 * object the engine returns), the metadata, the data update address and the evidence
 * keys the engine can use. A concrete engine loads its data set, metadata and keys in
 * its constructor and implements processing, reloads and the data file description.
 *
 * Processing, the getters and reloads may run on many threads at once; the key and
 * address setters are for set-up, before the engine is shared. */
#ifndef QUORVEX_ENGINE_BASE_HPP
#define QUORVEX_ENGINE_BASE_HPP

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "collection.h"
#include "headers.h"
#include "overrides.h"
#include "resource.h"
#include "storedValue.h"
#include "ConfigBase.hpp"
#include "Date.hpp"
#include "EvidenceBase.hpp"
#include "MetaData.hpp"
#include "RequiredPropertiesConfig.hpp"
#include "ResultsBase.hpp"

namespace Quorvex::Common {

class EngineBase {
public:
	EngineBase(const EngineBase &) = delete;
	EngineBase &operator=(const EngineBase &) = delete;
	virtual ~EngineBase();

	/* Processes the evidence (null for none) into new results the caller owns. */
	virtual std::unique_ptr<ResultsBase> processBase(EvidenceBase *evidence) = 0;
	/* Reload from a copy of a data file held in memory. */
	virtual void refreshData(const unsigned char data[], int32_t length) = 0;
	virtual void refreshData(const void *data, int32_t length) = 0;
	/* Reload from the named file. */
	virtual void refreshData(const char *fileName) = 0;
	/* Reload from the file the engine was built from. */
	virtual void refreshData() = 0;
	virtual std::string getDataFilePath() = 0;
	virtual std::string getDataFileTempPath() = 0;
	/* The address set with setDataUpdateUrl; there is no default address. */
	virtual std::string getDataUpdateUrl();
	virtual Date getPublishedTime() = 0;
	virtual Date getUpdateAvailableTime() = 0;
	virtual std::string getProduct() = 0;
	virtual std::string getType() = 0;

	void setDataUpdateUrl(const std::string &url) { dataUpdateUrl = url; }
	bool getAutomaticUpdatesEnabled() { return !getDataUpdateUrl().empty(); }
	/* Borrowed: the engine keeps ownership. */
	MetaData *getMetaData() const { return metadata.get(); }
	/* Borrowed and live: keys added later are visible through it. */
	const std::vector<std::string> *getKeys() const { return &evidenceKeys; }
	bool getIsThreadSafe() const { return true; }

protected:
	/* Stores both pointers (the caller keeps them alive) and creates an empty
	 * resource manager. */
	EngineBase(ConfigBase *config, RequiredPropertiesConfig *properties);

	/* Appends the text of the value at the offset of the collection. Throws
	 * FatalException when the value cannot be read. */
	virtual void appendValueText(
		std::stringstream &stream,
		const quorvexCollection *collection,
		uint32_t offset,
		quorvexPropertyValueType storedValueType);
	virtual void appendValueText(
		std::stringstream &stream,
		const quorvexCollection *collection,
		uint32_t offset);
	/* Adds "header." and "query." keys for every header that is not a pseudo-header,
	 * with "HTTP_" before the name when the configuration asks for upper prefixed
	 * headers. */
	virtual void addHeaderKeys(const quorvexHeaders *uniqueHeaders);

	/* Appends the key unless an equal key (compared byte-wise) is present. */
	void appendKey(const std::string &key);
	/* Adds "cookie." and "query." keys for every overridable property. Throws
	 * std::invalid_argument for a property without a name. */
	void addOverrideKeys(const quorvexOverridePropertyArray *overrides);

	ConfigBase *configuration;
	std::shared_ptr<quorvexResourceManager> resourceManager;
	RequiredPropertiesConfig *propertySelection;
	std::unique_ptr<MetaData> metadata;
	std::string dataUpdateUrl;
	std::vector<std::string> evidenceKeys;
};

}

#endif
