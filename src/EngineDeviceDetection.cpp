/* Shared parts of device-detection engines. */
#include "EngineDeviceDetection.hpp"

using namespace Quorvex::DeviceDetection;

std::string EngineDeviceDetection::defaultElementDataKey = "device";

std::unique_ptr<ResultsDeviceDetection> EngineDeviceDetection::processDeviceDetection(
	const std::string &userAgent) {
	// The pointer carries no length, so a text with an embedded zero byte is processed only up to
	// that byte.
	return processDeviceDetection(userAgent.c_str());
}

void EngineDeviceDetection::initDeviceDetectionKeys(
	const quorvexHeaders *uniqueHeaders,
	const quorvexOverridePropertyArray *overrides) {
	addHeaderKeys(uniqueHeaders);
	addOverrideKeys(overrides);
	// An overridable property can already have produced one of these: with the prefix on, deviceId
	// gives "query.QVX_deviceId". appendKey then leaves the list unchanged.
	for (const char *key : {
			"query.QVX_deviceId",
			"query.QVX_gethighentropyvalues",
			"query.QVX_structureduseragent",
			"cookie.QVX_gethighentropyvalues",
			"cookie.QVX_structureduseragent" }) {
		appendKey(key);
	}
}
