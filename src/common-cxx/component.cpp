/* Reading component records and the component list of a data set. */
#include "component.h"
#include "profile.h"

const quorvexComponentKeyValuePair *quorvexComponentGetKeyValuePair(
	const quorvexComponent *component,
	uint16_t index,
	quorvexException *exception) {
	// With a count of 0 even index 0 is refused, although the struct always declares one pair.
	if (index >= component->keyValuesCount) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_INDEX_OUT_OF_RANGE);
		return NULL;
	}
	// The pairs lie back to back from the declared one, 8 bytes each after an 11-byte head, so
	// index 2 starts at byte 27 of the record.
	return &component->firstKeyValuePair + index;
}

void quorvexComponentInitList(
	const quorvexCollection *components,
	quorvexList *list,
	uint32_t count,
	quorvexException *exception) {
	if (!quorvexListInit(list, count)) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return;
	}
	uint32_t offset = 0;
	// A failure ends the loop with the components read so far still in the list, so the list needs
	// freeing then too.
	while (list->count < count && QUORVEX_EXCEPTION_OKAY(exception)) {
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		quorvexCollectionKey key = { offset, &quorvexCollectionKeyTypeComponent };
		const quorvexComponent *component = (const quorvexComponent *)
			components->get(components, &key, &item, exception);
		if (component == NULL) {
			// A null result without an exception is turned into one, so that a short list is never
			// taken for a complete one.
			if (QUORVEX_EXCEPTION_OKAY(exception)) {
				QUORVEX_EXCEPTION_SET(exception, STATUS_COLLECTION_ITEM_FAILED);
			}
			break;
		}
		// Records vary in length, so each size gives the next offset: with 2 and then 5 pairs, the
		// sizes are 27 and 51 and the third record starts at 78.
		uint32_t size = quorvexComponentSize(component);
		quorvexListAdd(list, &item);
		offset += size;
	}
}

uint32_t quorvexComponentGetDefaultProfileId(
	const quorvexCollection *profiles,
	const quorvexComponent *component,
	quorvexException *exception) {
	quorvexCollectionKey key = { (uint32_t)component->defaultProfileOffset, &quorvexCollectionKeyTypeProfile };
	quorvexProfile profile;
	return quorvexCollectionGetCopy(profiles, &key, &profile, sizeof(profile), exception) ?
		profile.profileId : 0;
}
