/* The evidence of one request as text keys ("header.user-agent", "query.QVX_deviceId")
 * and text values, in an ordered map. toEvidenceArray turns it into the core evidence
 * array an engine processes, keeping only the keys whose prefix the evidence class
 * accepts. The array points into the map's texts: it is valid until the map changes,
 * the next toEvidenceArray call or destruction, and is owned by this object. */
#ifndef QUORVEX_EVIDENCE_BASE_HPP
#define QUORVEX_EVIDENCE_BASE_HPP

#include <map>
#include <memory>
#include <string>
#include "evidence.h"

namespace Quorvex::Common {

class EvidenceBase : public std::map<std::string, std::string> {
public:
	EvidenceBase() = default;
	/* Copies the entries only; the copy builds its own array. */
	EvidenceBase(const EvidenceBase &other) : std::map<std::string, std::string>(other) {}
	EvidenceBase &operator=(const EvidenceBase &other) {
		std::map<std::string, std::string>::operator=(other);
		return *this;
	}
	virtual ~EvidenceBase() = default;

	/* Whether evidence with the prefix is used by the engine; every prefix here. */
	virtual bool acceptsPrefix(quorvexEvidencePrefix prefix);

	/* Builds the core array from the accepted entries in key order and returns it,
	 * or null when it cannot be allocated. Replaces the array of the previous call. */
	quorvexEvidenceKeyValuePairArray *toEvidenceArray();

private:
	struct ArrayFree {
		void operator()(quorvexEvidenceKeyValuePairArray *array) const noexcept {
			quorvexEvidenceFree(array);
		}
	};
	std::unique_ptr<quorvexEvidenceKeyValuePairArray, ArrayFree> evidenceArray;
};

}

#endif
