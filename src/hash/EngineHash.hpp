/* The Hash engine: loads a Hash data file (from a path or from a copy of it in
 * memory) into its resource manager, processes evidence or a User-Agent into
 * ResultsHash objects the caller owns, reloads new data while requests continue on
 * the old, and describes the data file. Any number of threads may process at once.
 *
 * The configuration and the required properties given to a constructor must
 * outlive the engine; null for either uses a default of the engine's own. */
#ifndef QUORVEX_ENGINE_HASH_HPP
#define QUORVEX_ENGINE_HASH_HPP

#include <memory>
#include <string>
#include "hash.h"
#include "ConfigHash.hpp"
#include "EngineDeviceDetection.hpp"
#include "EvidenceDeviceDetection.hpp"
#include "ResultsHash.hpp"

namespace Quorvex::DeviceDetection::Hash {

class EngineHash : public EngineDeviceDetection {
public:
	EngineHash(const std::string &fileName, ConfigHash *config,
		Common::RequiredPropertiesConfig *properties);
	/* Copies the length bytes at the address; the caller's memory is not kept. Sets
	 * freeData in the configuration, so the data set owns the copy. */
	EngineHash(const void *data, long length, ConfigHash *config,
		Common::RequiredPropertiesConfig *properties);
	EngineHash(const unsigned char data[], long length, ConfigHash *config,
		Common::RequiredPropertiesConfig *properties);

	std::unique_ptr<Common::ResultsBase> processBase(Common::EvidenceBase *evidence) override;
	using EngineDeviceDetection::processDeviceDetection;
	std::unique_ptr<ResultsDeviceDetection> processDeviceDetection(const char *userAgent) override;
	std::unique_ptr<ResultsDeviceDetection> processDeviceDetection(
		EvidenceDeviceDetection *evidence) override;
	std::unique_ptr<ResultsHash> process(EvidenceDeviceDetection *evidence);
	std::unique_ptr<ResultsHash> process(const char *userAgent);
	std::unique_ptr<ResultsHash> process(const std::string &userAgent) {
		return process(userAgent.c_str());
	}

	void refreshData() override;
	void refreshData(const char *fileName) override;
	void refreshData(const void *data, int32_t length) override;
	void refreshData(const unsigned char data[], int32_t length) override;

	std::string getDataFilePath() override;
	std::string getDataFileTempPath() override;
	Common::Date getPublishedTime() override;
	Common::Date getUpdateAvailableTime() override;
	std::string getProduct() override;
	std::string getType() override { return "HashV41"; }

	/* The bytes the active data set holds in memory (quorvexHashDataSetMemorySize),
	 * for a binding that tells its garbage collector what an engine costs. */
	size_t getDataSetMemorySize();

private:
	struct DataSetRelease {
		void operator()(quorvexDataSetHash *dataSet) const noexcept {
			quorvexDataSetHashRelease(dataSet);
		}
	};
	using ActiveDataSet = std::unique_ptr<quorvexDataSetHash, DataSetRelease>;

	EngineHash(ConfigHash *config, Common::RequiredPropertiesConfig *properties);
	void checkGraphs(const char *fileName);
	void initFromFile(const std::string &fileName);
	void initFromMemory(const void *data, long length);
	void initKeysAndMetaData();
	ActiveDataSet getDataSet();
	std::unique_ptr<ResultsHash> processEvidence(Common::EvidenceBase *evidence, bool deviceDetection);

	// Defaults used when the caller gives no configuration or properties.
	std::unique_ptr<ConfigHash> ownConfig;
	std::unique_ptr<Common::RequiredPropertiesConfig> ownProperties;
	ConfigHash *config;
};

}

#endif
