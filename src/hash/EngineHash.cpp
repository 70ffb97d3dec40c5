/* Construction, processing, reloads and the data file description of the Hash
 * engine. Core statuses become StatusCodeException and failed exception records
 * FatalException; the engine either exists fully loaded or not at all. The text of
 * every failure of a load, a reload or a detection names the data's source: the
 * file's path, or a memory image and its size. */
#include "EngineHash.hpp"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include "Exceptions.hpp"
#include "DataSetMetaData.hpp"
#include "image.h"

using namespace Quorvex::DeviceDetection::Hash;
using Quorvex::Common::FatalException;
using Quorvex::Common::NativeBoundary;
using Quorvex::Common::StatusCodeException;

namespace {

/* Where a load reads its data from: a file (its path) or memory (fileName null). */
struct LoadSource {
	const char *fileName;
	long length;

	std::string describe() const {
		if (fileName != nullptr) {
			return fileName;
		}
		return "memory image of " + std::to_string(length) + " bytes";
	}
};

/* The status text with the source in place of its file name placeholder or, for a
 * text without one, the source after it. */
std::string sourcedText(quorvexStatusCode status, const LoadSource &source) {
	static const char marker[] = "\x01source\x01";
	char *raw = quorvexStatusGetMessage(status, marker);
	std::string text = raw == nullptr ? std::string() : std::string(raw);
	std::free(raw);
	const std::string name = source.describe();
	const size_t at = text.find(marker);
	if (at != std::string::npos) {
		text.replace(at, sizeof(marker) - 1, name);
	} else if (source.fileName != nullptr) {
		text += " Data file: '" + name + "'.";
	} else {
		text += " Data: " + name + ".";
	}
	return text;
}

/* A refused status of a load, its text naming the source. */
class SourcedStatusException : public StatusCodeException {
public:
	SourcedStatusException(quorvexStatusCode code, const LoadSource &source) noexcept : StatusCodeException(code) {
		try {
			message = sourcedText(code, source);
		}
		catch (...) {
		}
	}
};

/* A failed step after the file was read, or a failed detection: the sourced status
 * text, then the record. */
class SourcedFatalException : public FatalException {
public:
	SourcedFatalException(const quorvexException *exception, const LoadSource &source) noexcept
		: FatalException(exception) {
		char *record = quorvexExceptionGetMessage(exception);
		char *unsourced = quorvexStatusGetMessage(status, nullptr);
		try {
			if (record != nullptr) {
				// The record's message line names the source too, not "null".
				const std::string sourced = sourcedText(status, source);
				std::string lines(record);
				const size_t at = unsourced == nullptr ? std::string::npos : lines.find(unsourced);
				if (at != std::string::npos) {
					lines.replace(at, std::strlen(unsourced), sourced);
				}
				message = sourced + lines;
			}
		}
		catch (...) {
		}
		std::free(record);
		std::free(unsourced);
	}
};

/* The source of a data set: its file, or the memory image of the size its header
 * gives (the collections end where the image ends). */
LoadSource sourceOf(const quorvexDataSetHash *dataSet) {
	if (dataSet->b.masterFileName[0] != '\0') {
		return LoadSource{ dataSet->b.masterFileName, 0 };
	}
	const quorvexCollectionHeader &last = dataSet->header.profileOffsets;
	return LoadSource{ nullptr, (long)((uint64_t)last.start + last.length) };
}

struct ImageFree {
	void operator()(void *memory) const noexcept { quorvexImageFree(memory); }
};
using Memory = std::unique_ptr<void, ImageFree>;

/* A copy of the length bytes at the address, as an image (image.h) the data set frees. */
Memory copyMemory(const void *data, long length) {
	if (length < 0) {
		throw StatusCodeException(STATUS_INVALID_INPUT);
	}
	if (data == nullptr && length > 0) {
		throw StatusCodeException(STATUS_NULL_POINTER);
	}
	Memory copy(quorvexImageAllocate((size_t)length));
	if (!copy) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	if (length > 0) {
		std::memcpy(copy.get(), data, (size_t)length);
	}
	return copy;
}

struct DataSetFree {
	void operator()(quorvexDataSetHash *dataSet) const noexcept {
		quorvexHashFreeDataSet(dataSet);
	}
};
using OwnedDataSet = std::unique_ptr<quorvexDataSetHash, DataSetFree>;

/* Builds a data set with the initialisation, which returns a status and may fill
 * the exception record. A failed status throws StatusCodeException naming the
 * source; a failed record (a post-load step) throws FatalException, also naming it. */
template <typename Init>
OwnedDataSet buildDataSet(Init init, const LoadSource &source) {
	auto *dataSet = static_cast<quorvexDataSetHash *>(std::malloc(sizeof(quorvexDataSetHash)));
	if (dataSet == nullptr) {
		throw SourcedStatusException(STATUS_INSUFFICIENT_MEMORY, source);
	}
	QUORVEX_EXCEPTION_CREATE;
	quorvexStatusCode status = init(dataSet, exception);
	if (status != STATUS_SUCCESS) {
		// A failed initialisation has freed everything but the record.
		std::free(dataSet);
		throw SourcedStatusException(status, source);
	}
	OwnedDataSet owned(dataSet);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw SourcedFatalException(exception, source);
	}
	return owned;
}

/* Makes the data set the manager's first, or the replacement of the active one. */
void activate(quorvexResourceManager *manager, OwnedDataSet dataSet, bool replace) {
	if (replace) {
		quorvexResourceReplace(manager, dataSet.get(), &dataSet->b.handle);
	}
	else {
		quorvexResourceManagerInit(manager, dataSet.get(), &dataSet->b.handle, quorvexHashFreeDataSet);
	}
	if (dataSet->b.handle == nullptr) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	dataSet.release();
}

/* A data set from a copy of the memory, which it owns once initialised. */
OwnedDataSet buildFromMemory(
	const void *data,
	long length,
	quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties) {
	Memory copy = copyMemory(data, length);
	config->b.freeData = true;
	return buildDataSet([&](quorvexDataSetHash *dataSet, quorvexException *exception) {
		quorvexStatusCode status = quorvexHashInitFromMemory(
			dataSet, config, properties, copy.get(), (size_t)length, exception);
		if (status == STATUS_SUCCESS) {
			// The core frees memory it was handed with free; an image goes with its
			// data set as the data set's own copy instead.
			dataSet->b.image = dataSet->b.memoryToFree;
			dataSet->b.memoryToFree = nullptr;
			copy.release();
		}
		return status;
	}, LoadSource{ nullptr, length });
}

}

EngineHash::EngineHash(ConfigHash *config, Common::RequiredPropertiesConfig *properties)
	: EngineDeviceDetection(config, properties), config(config) {
	if (this->config == nullptr) {
		ownConfig = NativeBoundary([] { return std::make_unique<ConfigHash>(); });
		this->config = ownConfig.get();
		configuration = ownConfig.get();
	}
	if (propertySelection == nullptr) {
		ownProperties = NativeBoundary([] {
			return std::make_unique<Common::RequiredPropertiesConfig>();
		});
		propertySelection = ownProperties.get();
	}
}

void EngineHash::checkGraphs(const char *fileName) {
	if (!config->getUsePerformanceGraph() && !config->getUsePredictiveGraph()) {
		throw StatusCodeException(STATUS_INVALID_CONFIG, fileName);
	}
}

EngineHash::EngineHash(const std::string &fileName, ConfigHash *config,
	Common::RequiredPropertiesConfig *properties) : EngineHash(config, properties) {
	initFromFile(fileName);
}

EngineHash::EngineHash(const void *data, long length, ConfigHash *config,
	Common::RequiredPropertiesConfig *properties) : EngineHash(config, properties) {
	initFromMemory(data, length);
}

EngineHash::EngineHash(const unsigned char data[], long length, ConfigHash *config,
	Common::RequiredPropertiesConfig *properties)
	: EngineHash(static_cast<const void *>(data), length, config, properties) {}

void EngineHash::initFromFile(const std::string &fileName) {
	checkGraphs(fileName.c_str());
	activate(resourceManager.get(), buildDataSet(
		[&](quorvexDataSetHash *dataSet, quorvexException *exception) {
			return quorvexHashInitFromFile(dataSet, config->getConfig(),
				propertySelection->getConfig(), fileName.c_str(), exception);
		}, LoadSource{ fileName.c_str(), 0 }), false);
	initKeysAndMetaData();
}

void EngineHash::initFromMemory(const void *data, long length) {
	checkGraphs(nullptr);
	activate(resourceManager.get(), buildFromMemory(
		data, length, config->getConfig(), propertySelection->getConfig()), false);
	initKeysAndMetaData();
}

void EngineHash::initKeysAndMetaData() {
	ActiveDataSet dataSet = getDataSet();
	initDeviceDetectionKeys(dataSet->b.uniqueHeaders, dataSet->b.overridable);
	metadata = NativeBoundary([this] {
		return std::make_unique<DataSetMetaData>(resourceManager);
	});
	appendKey("query.QVX_ProfileIds");
	appendKey("cookie.QVX_ProfileIds");
}

EngineHash::ActiveDataSet EngineHash::getDataSet() {
	ActiveDataSet dataSet(quorvexDataSetHashGet(resourceManager.get()));
	if (!dataSet) {
		throw StatusCodeException(STATUS_NULL_POINTER);
	}
	return dataSet;
}

std::unique_ptr<ResultsHash> EngineHash::processEvidence(
	Common::EvidenceBase *evidence,
	bool deviceDetection) {
	// Each answered property may also blank its JavaScript twin, and the client hints may
	// blank the high-entropy snippet: room for one entry per evidence entry alone would
	// send a page the snippet of an answer it already gave once two answers came back.
	const size_t entries = evidence == nullptr ? 0 : evidence->size();
	uint32_t capacity = entries == 0 ? 0 : (uint32_t)std::min<size_t>(entries * 2 + 1, UINT32_MAX);
	if (deviceDetection) {
		ActiveDataSet dataSet = getDataSet();
		capacity = std::max(capacity, dataSet->componentsCount);
	}
	ResultsHash::CoreResults results(quorvexResultsHashCreate(resourceManager.get(), capacity));
	if (!results) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	// Null evidence is processed as evidence without entries.
	EvidenceDeviceDetection none;
	quorvexEvidenceKeyValuePairArray *array =
		(evidence == nullptr ? static_cast<Common::EvidenceBase *>(&none) : evidence)->toEvidenceArray();
	if (array == nullptr) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	QUORVEX_EXCEPTION_CREATE;
	quorvexResultsHashFromEvidence(results.get(), array, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw SourcedFatalException(exception, sourceOf(results->dataSet));
	}
	return NativeBoundary([&] {
		return std::make_unique<ResultsHash>(std::move(results), resourceManager);
	});
}

std::unique_ptr<Quorvex::Common::ResultsBase> EngineHash::processBase(Common::EvidenceBase *evidence) {
	return processEvidence(evidence, false);
}

std::unique_ptr<ResultsHash> EngineHash::process(EvidenceDeviceDetection *evidence) {
	return processEvidence(evidence, true);
}

std::unique_ptr<ResultsHash> EngineHash::process(const char *userAgent) {
	ResultsHash::CoreResults results(quorvexResultsHashCreate(resourceManager.get(), 0));
	if (!results) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	QUORVEX_EXCEPTION_CREATE;
	const char *text = userAgent == nullptr ? "" : userAgent;
	quorvexResultsHashFromUserAgent(results.get(), text, std::strlen(text), exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		throw SourcedFatalException(exception, sourceOf(results->dataSet));
	}
	return NativeBoundary([&] {
		return std::make_unique<ResultsHash>(std::move(results), resourceManager);
	});
}

std::unique_ptr<Quorvex::DeviceDetection::ResultsDeviceDetection> EngineHash::processDeviceDetection(
	const char *userAgent) {
	return process(userAgent);
}

std::unique_ptr<Quorvex::DeviceDetection::ResultsDeviceDetection> EngineHash::processDeviceDetection(
	EvidenceDeviceDetection *evidence) {
	return process(evidence);
}

void EngineHash::refreshData() {
	std::string fileName = getDataFilePath();
	refreshData(fileName.c_str());
}

void EngineHash::refreshData(const char *fileName) {
	if (fileName == nullptr) {
		throw StatusCodeException(STATUS_NULL_POINTER);
	}
	// The new data set gets the active one's configuration, and every available
	// property keeps its position when the new file has it.
	ActiveDataSet active = getDataSet();
	quorvexConfigHash activeConfig = active->config;
	quorvexPropertiesRequired properties = { nullptr, 0, nullptr, active->b.available };
	OwnedDataSet dataSet = buildDataSet(
		[&](quorvexDataSetHash *newDataSet, quorvexException *exception) {
			return quorvexHashInitFromFile(newDataSet, &activeConfig, &properties, fileName, exception);
		}, LoadSource{ fileName, 0 });
	active.reset();
	activate(resourceManager.get(), std::move(dataSet), true);
}

void EngineHash::refreshData(const void *data, int32_t length) {
	ActiveDataSet active = getDataSet();
	// The copy always belongs to the new data set, whatever the active one was
	// built from.
	quorvexConfigHash activeConfig = active->config;
	quorvexPropertiesRequired properties = { nullptr, 0, nullptr, active->b.available };
	OwnedDataSet dataSet = buildFromMemory(data, length, &activeConfig, &properties);
	active.reset();
	activate(resourceManager.get(), std::move(dataSet), true);
}

void EngineHash::refreshData(const unsigned char data[], int32_t length) {
	refreshData(static_cast<const void *>(data), length);
}

size_t EngineHash::getDataSetMemorySize() {
	ActiveDataSet dataSet = getDataSet();
	return quorvexHashDataSetMemorySize(dataSet.get());
}

std::string EngineHash::getDataFilePath() {
	ActiveDataSet dataSet = getDataSet();
	return NativeBoundary([&] {
		return std::string(dataSet->b.masterFileName,
			strnlen(dataSet->b.masterFileName, sizeof(dataSet->b.masterFileName)));
	});
}

std::string EngineHash::getDataFileTempPath() {
	ActiveDataSet dataSet = getDataSet();
	const char *master = dataSet->b.masterFileName;
	const char *working = dataSet->b.fileName;
	if (strncmp(master, working, sizeof(dataSet->b.fileName)) == 0) {
		return std::string();
	}
	return NativeBoundary([&] {
		return std::string(working, strnlen(working, sizeof(dataSet->b.fileName)));
	});
}

Quorvex::Common::Date EngineHash::getPublishedTime() {
	ActiveDataSet dataSet = getDataSet();
	const quorvexDate &date = dataSet->header.publishedDate;
	return Common::Date(date.year, date.month, date.day);
}

Quorvex::Common::Date EngineHash::getUpdateAvailableTime() {
	ActiveDataSet dataSet = getDataSet();
	const quorvexDate &date = dataSet->header.nextUpdateDate;
	return Common::Date(date.year, date.month, date.day);
}

std::string EngineHash::getProduct() {
	ActiveDataSet dataSet = getDataSet();
	return NativeBoundary([&] {
		std::stringstream stream;
		appendValueText(stream, dataSet->strings, (uint32_t)dataSet->header.nameOffset);
		return stream.str();
	});
}
