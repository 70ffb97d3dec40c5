/* Component records: one part of what is detected (hardware, platform, browser,
 * crawler), with the request headers its detection reads as key-value pairs. The
 * data set reads every component once into a list and keeps it for its life. */
#ifndef QUORVEX_COMPONENT_H
#define QUORVEX_COMPONENT_H

#include "collection.h"

#pragma pack(push, 1)
typedef struct quorvex_component_key_value_pair_t {
	int32_t key;   /* string offset of a header name; the header's unique id */
	int32_t value; /* engine-specific: the root nodes index in a Hash data file */
} quorvexComponentKeyValuePair;

typedef struct quorvex_component_t {
	uint8_t componentId;
	int32_t nameOffset;
	int32_t defaultProfileOffset;
	uint16_t keyValuesCount;
	quorvexComponentKeyValuePair firstKeyValuePair;
} quorvexComponent;
#pragma pack(pop)

/* Size in bytes of a component record. */
static inline uint32_t quorvexComponentSize(const quorvexComponent *component) {
	return 11u + 8u * (uint32_t)component->keyValuesCount;
}

/* The pair at the index, or null with STATUS_COLLECTION_INDEX_OUT_OF_RANGE. */
const quorvexComponentKeyValuePair *quorvexComponentGetKeyValuePair(
	const quorvexComponent *component,
	uint16_t index,
	quorvexException *exception);

/* Fills the list with the first count components, read one after the other from
 * offset 0. The list holds their items until it is freed. */
void quorvexComponentInitList(
	const quorvexCollection *components,
	quorvexList *list,
	uint32_t count,
	quorvexException *exception);

/* The profile id of the component's default profile; 0 when it cannot be read. */
uint32_t quorvexComponentGetDefaultProfileId(
	const quorvexCollection *profiles,
	const quorvexComponent *component,
	quorvexException *exception);

#endif
