/* Conversion of the evidence map into the core evidence array. */
#include "EvidenceBase.hpp"

#include <cstring>
#include "Exceptions.hpp"

using namespace Quorvex::Common;

bool EvidenceBase::acceptsPrefix(quorvexEvidencePrefix) {
	return true;
}

quorvexEvidenceKeyValuePairArray *EvidenceBase::toEvidenceArray() {
	evidenceArray.reset();
	if (size() > UINT32_MAX) {
		throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
	}
	evidenceArray.reset(quorvexEvidenceCreate(static_cast<uint32_t>(size())));
	if (!evidenceArray) {
		return nullptr;
	}
	for (const auto &[key, value] : *this) {
		// Texts are cut at their first zero byte, as the core reads them.
		const quorvexEvidencePrefixMap *row = quorvexEvidenceMapPrefix(key.c_str());
		if (row == nullptr || !acceptsPrefix(row->prefixEnum)) {
			continue;
		}
		const char *field = key.c_str() + row->prefixLength;
		if (quorvexEvidenceAddPair(evidenceArray.get(), row->prefixEnum,
				field, std::strlen(field), value.c_str(), std::strlen(value.c_str())) == nullptr) {
			throw StatusCodeException(STATUS_INSUFFICIENT_MEMORY);
		}
	}
	return evidenceArray.get();
}
