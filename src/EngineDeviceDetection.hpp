/* Device-detection engines: processing a single User-Agent or device-detection
 * evidence, and the evidence keys every such engine advertises. */
#ifndef QUORVEX_ENGINE_DEVICE_DETECTION_HPP
#define QUORVEX_ENGINE_DEVICE_DETECTION_HPP

#include <memory>
#include <string>
#include "EngineBase.hpp"
#include "EvidenceDeviceDetection.hpp"
#include "ResultsDeviceDetection.hpp"

namespace Quorvex::DeviceDetection {

class EngineDeviceDetection : public Common::EngineBase {
public:
	/* The name under which device-detection results are published; one text for
	 * the whole process, "device" unless replaced. */
	static std::string defaultElementDataKey;

	virtual std::unique_ptr<ResultsDeviceDetection> processDeviceDetection(
		const std::string &userAgent);
	/* A null text counts as the empty User-Agent. */
	virtual std::unique_ptr<ResultsDeviceDetection> processDeviceDetection(
		const char *userAgent) = 0;
	virtual std::unique_ptr<ResultsDeviceDetection> processDeviceDetection(
		EvidenceDeviceDetection *evidence) = 0;

protected:
	using Common::EngineBase::EngineBase;

	/* Adds the header keys, the override keys and the keys of the special
	 * evidence fields every device-detection engine reads. */
	virtual void initDeviceDetectionKeys(
		const quorvexHeaders *uniqueHeaders,
		const quorvexOverridePropertyArray *overrides);
};

}

#endif
