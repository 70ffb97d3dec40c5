/* The constant key types of the stored value types. */
#include "collectionKeyTypes.h"

namespace {

// The first 2 bytes are enough for the size function to work out the length of the whole record,
// so a value of this type is read in two steps.
const quorvexCollectionKeyType keyTypeString = { VALUE_TYPE_STRING, 2, quorvexCollectionGetSizedRecordSize };
// With no size function, the initial bytes are the whole value: 4 here, 1 for a byte, 2 for the
// angles.
const quorvexCollectionKeyType keyTypeInteger = { VALUE_TYPE_INTEGER, 4, NULL };
const quorvexCollectionKeyType keyTypeFloat = { VALUE_TYPE_FLOAT, 4, NULL };
const quorvexCollectionKeyType keyTypeByte = { VALUE_TYPE_BYTE, 1, NULL };
const quorvexCollectionKeyType keyTypeIpAddress = { VALUE_TYPE_IP_ADDRESS, 2, quorvexCollectionGetSizedRecordSize };
const quorvexCollectionKeyType keyTypeWkb = { VALUE_TYPE_WKB, 2, quorvexCollectionGetSizedRecordSize };
const quorvexCollectionKeyType keyTypeAngle90 = { VALUE_TYPE_ANGLE_90, 2, NULL };
const quorvexCollectionKeyType keyTypeAngle180 = { VALUE_TYPE_ANGLE_180, 2, NULL };
const quorvexCollectionKeyType keyTypeWkbReduced = { VALUE_TYPE_WKB_REDUCED, 2, quorvexCollectionGetSizedRecordSize };
const quorvexCollectionKeyType keyTypeUnsupported = {
	1000, 1, quorvexThrowUnsupportedStoredValueType };

} // namespace

// The returned 0 is not a size; the failure is carried by the exception alone, so a caller has to
// test that before using the result.
uint32_t quorvexThrowUnsupportedStoredValueType(
	const void *,
	quorvexException *exception) {
	QUORVEX_EXCEPTION_SET(exception, STATUS_UNSUPPORTED_STORED_VALUE_TYPE);
	return 0;
}

// The result points at a constant with static lifetime, so callers may keep and share it and must
// not free it.
const quorvexCollectionKeyType *quorvexGetCollectionKeyTypeFor(
	quorvexPropertyValueType storedValueType) {
	switch (storedValueType) {
	case VALUE_TYPE_STRING: return &keyTypeString;
	case VALUE_TYPE_INTEGER: return &keyTypeInteger;
	case VALUE_TYPE_FLOAT: return &keyTypeFloat;
	case VALUE_TYPE_BYTE: return &keyTypeByte;
	case VALUE_TYPE_IP_ADDRESS: return &keyTypeIpAddress;
	case VALUE_TYPE_WKB: return &keyTypeWkb;
	case VALUE_TYPE_ANGLE_90: return &keyTypeAngle90;
	case VALUE_TYPE_ANGLE_180: return &keyTypeAngle180;
	case VALUE_TYPE_WKB_REDUCED: return &keyTypeWkbReduced;
	// A new stored type needs both a record above and a case here; until then its values are
	// reported as unsupported.
	default: return &keyTypeUnsupported;
	}
}
