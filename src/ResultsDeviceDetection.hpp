/* Results of device-detection engines: adds the device identifier and the evidence
 * texts (User-Agents) the results were matched on. */
#ifndef QUORVEX_RESULTS_DEVICE_DETECTION_HPP
#define QUORVEX_RESULTS_DEVICE_DETECTION_HPP

#include <string>
#include "ResultsBase.hpp"

namespace Quorvex::DeviceDetection {

class ResultsDeviceDetection : public Common::ResultsBase {
public:
	/* One profile id per component joined by "-", "0" where there is none. */
	virtual std::string getDeviceId() = 0;
	/* The number of matched evidence texts. */
	virtual int getUserAgents() = 0;
	/* The matched evidence text at the index; empty when out of range. */
	virtual std::string getUserAgent(int index) = 0;

protected:
	using Common::ResultsBase::ResultsBase;
};

}

#endif
