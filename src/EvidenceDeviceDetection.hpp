/* Evidence for device-detection engines: only header, query and cookie evidence
 * is used, so server evidence is left out of the core array. */
#ifndef QUORVEX_EVIDENCE_DEVICE_DETECTION_HPP
#define QUORVEX_EVIDENCE_DEVICE_DETECTION_HPP

#include "EvidenceBase.hpp"

namespace Quorvex::DeviceDetection {

class EvidenceDeviceDetection : public Common::EvidenceBase {
public:
	bool acceptsPrefix(quorvexEvidencePrefix prefix) override {
		return (prefix & (EVIDENCE_HEADER | EVIDENCE_QUERY | EVIDENCE_COOKIE)) != 0;
	}
};

}

#endif
