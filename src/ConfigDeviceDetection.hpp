/* The options shared by device-detection engines: whether each result keeps the
 * matched part of the User-Agent, how long that text may be, and whether a
 * component without a match answers with its default profile. The fields live in
 * the derived configuration's core record, which gives this class their addresses. */
#ifndef QUORVEX_CONFIG_DEVICE_DETECTION_HPP
#define QUORVEX_CONFIG_DEVICE_DETECTION_HPP

#include <cstddef>
#include "ConfigBase.hpp"

namespace Quorvex::DeviceDetection {

class ConfigDeviceDetection : public Common::ConfigBase {
public:
	void setUpdateMatchedUserAgent(bool update) { *fields.updateMatchedUserAgent = update; }
	/* A negative length is stored as 0: a size cannot be negative. */
	void setMaxMatchedUserAgentLength(int length) {
		*fields.maxMatchedUserAgentLength = length < 0 ? 0 : static_cast<size_t>(length);
	}
	void setAllowUnmatched(bool allow) { *fields.allowUnmatched = allow; }
	bool getUpdateMatchedUserAgent() const { return *fields.updateMatchedUserAgent; }
	int getMaxMatchedUserAgentLength() const {
		return *fields.maxMatchedUserAgentLength > INT32_MAX
			? INT32_MAX : static_cast<int>(*fields.maxMatchedUserAgentLength);
	}
	bool getAllowUnmatched() const { return *fields.allowUnmatched; }

protected:
	/* Addresses of the device-detection fields inside the derived core record. */
	struct Fields {
		bool *updateMatchedUserAgent;
		size_t *maxMatchedUserAgentLength;
		bool *allowUnmatched;
	};
	ConfigDeviceDetection(quorvexConfigBase *config, Fields fields)
		: Common::ConfigBase(config), fields(fields) {}

private:
	Fields fields;
};

}

#endif
