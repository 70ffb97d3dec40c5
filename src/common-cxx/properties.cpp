/* Resolving a property request to the sorted list of available properties, and
 * lookups in that list. */
#include "properties.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

const quorvexPropertiesRequired quorvexPropertiesDefault = { NULL, 0, NULL, NULL };

namespace {

bool isSeparator(char c) {
	return c == '|' || c == ',' || c == ' ';
}

/* Index of the data file's property whose name is exactly the n characters
 * (without regard to case), or -1. */
int32_t getPropertyIndex(
	void *state,
	quorvexPropertiesGetMethod getPropertyName,
	const char *name,
	size_t n) {
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	for (uint32_t i = 0;; i++) {
		const quorvexString *string = getPropertyName(state, i, &item);
		if (string == NULL) {
			return -1;
		}
		bool equal = string->size == (int16_t)(n + 1) && n + 1 <= INT16_MAX &&
			strncasecmp(&string->value, name, n) == 0;
		quorvexCollectionRelease(&item);
		if (equal) {
			return (int32_t)i;
		}
	}
}

/* A requested name: a pointer and a length, so that tokens of a separated string
 * need no copies. */
struct RequestedName {
	const char *text;
	size_t length;
};

/* Calls visit for every requested name of the request's chosen source. Returns
 * false when the source is "every property". */
template <typename Visit>
bool forEachRequestedName(const quorvexPropertiesRequired *request, Visit visit) {
	if (request == NULL) {
		return false;
	}
	if (request->existing != NULL) {
		for (uint32_t i = 0; i < request->existing->count; i++) {
			const quorvexString *name = (const quorvexString *)request->existing->items[i].name.data.ptr;
			if (name != NULL) {
				visit(RequestedName{ &name->value, name->size > 0 ? (size_t)name->size - 1 : 0 });
			}
		}
		return true;
	}
	if (request->array != NULL && request->count > 0) {
		for (int32_t i = 0; i < request->count; i++) {
			if (request->array[i] != NULL) {
				visit(RequestedName{ request->array[i], strlen(request->array[i]) });
			}
		}
		return true;
	}
	if (request->string != NULL && request->string[0] != '\0') {
		const char *start = request->string;
		for (const char *p = request->string;; p++) {
			if (*p == '\0' || isSeparator(*p)) {
				visit(RequestedName{ start, (size_t)(p - start) });
				if (*p == '\0') break;
				start = p + 1;
			}
		}
		return true;
	}
	return false;
}

quorvexPropertiesAvailable *allocateList(uint32_t capacity) {
	quorvexPropertiesAvailable *list = (quorvexPropertiesAvailable *)malloc(
		sizeof(quorvexPropertiesAvailable) + sizeof(quorvexPropertyAvailable) * capacity);
	if (list == NULL) {
		return NULL;
	}
	list->count = 0;
	list->capacity = capacity;
	list->items = (quorvexPropertyAvailable *)(list + 1);
	return list;
}

void addEntry(quorvexPropertiesAvailable *list, uint32_t propertyIndex) {
	for (uint32_t i = 0; i < list->count; i++) {
		if (list->items[i].propertyIndex == propertyIndex) {
			return;
		}
	}
	if (list->count < list->capacity) {
		quorvexPropertyAvailable *entry = &list->items[list->count++];
		entry->propertyIndex = propertyIndex;
		quorvexCollectionItemInit(&entry->name);
		entry->evidenceProperties = NULL;
	}
}

/* The entry's name text, "" when its record holds no terminated text, or null when
 * the entry holds no record. */
const char *entryName(const quorvexPropertyAvailable *entry) {
	const quorvexString *name = (const quorvexString *)entry->name.data.ptr;
	return name != NULL ? quorvexStringText(name) : NULL;
}

int compareNames(const char *a, const char *b) {
	for (;; a++, b++) {
		int ca = tolower((unsigned char)*a), cb = tolower((unsigned char)*b);
		if (ca != cb || ca == 0) {
			return ca - cb;
		}
	}
}

int compareEntries(const void *a, const void *b) {
	const char *nameA = entryName((const quorvexPropertyAvailable *)a);
	const char *nameB = entryName((const quorvexPropertyAvailable *)b);
	if (nameA == NULL || nameB == NULL) {
		return (nameA == NULL) - (nameB == NULL);
	}
	return compareNames(nameA, nameB);
}

void initEvidenceProperties(
	quorvexPropertiesAvailable *list,
	void *state,
	quorvexEvidencePropertiesGetMethod getEvidenceProperties) {
	for (uint32_t i = 0; i < list->count; i++) {
		quorvexPropertyAvailable *entry = &list->items[i];
		uint32_t capacity = getEvidenceProperties != NULL ? getEvidenceProperties(state, entry, NULL) : 0;
		quorvexEvidenceProperties *block = (quorvexEvidenceProperties *)malloc(
			sizeof(quorvexEvidenceProperties) + sizeof(int32_t) * capacity);
		if (block == NULL) {
			continue;
		}
		block->count = 0;
		block->capacity = capacity;
		block->items = capacity > 0 ? (int32_t *)(block + 1) : NULL;
		entry->evidenceProperties = block;
		block->count = capacity > 0 ? getEvidenceProperties(state, entry, block) : 0;
	}
}

} // namespace

quorvexPropertiesAvailable *quorvexPropertiesCreate(
	const quorvexPropertiesRequired *properties,
	void *state,
	quorvexPropertiesGetMethod getPropertyName,
	quorvexEvidencePropertiesGetMethod getEvidenceProperties) {
	quorvexPropertiesAvailable *list = NULL;
	uint32_t matched = 0;
	bool requested = forEachRequestedName(properties, [&](RequestedName name) {
		if (getPropertyIndex(state, getPropertyName, name.text, name.length) >= 0) matched++;
	});
	if (requested) {
		bool fromString = properties->existing == NULL &&
			!(properties->array != NULL && properties->count > 0);
		if (matched == 0 && fromString) {
			return NULL;
		}
		list = allocateList(matched);
		if (list == NULL) {
			return NULL;
		}
		forEachRequestedName(properties, [&](RequestedName name) {
			int32_t index = getPropertyIndex(state, getPropertyName, name.text, name.length);
			if (index >= 0) addEntry(list, (uint32_t)index);
		});
	} else {
		uint32_t total = 0;
		quorvexCollectionItem item;
		quorvexCollectionItemInit(&item);
		while (getPropertyName(state, total, &item) != NULL) {
			quorvexCollectionRelease(&item);
			total++;
		}
		list = allocateList(total);
		if (list == NULL) {
			return NULL;
		}
		for (uint32_t i = 0; i < total; i++) {
			addEntry(list, i);
		}
	}
	for (uint32_t i = 0; i < list->count; i++) {
		getPropertyName(state, list->items[i].propertyIndex, &list->items[i].name);
	}
	initEvidenceProperties(list, state, getEvidenceProperties);
	qsort(list->items, list->count, sizeof(quorvexPropertyAvailable), compareEntries);
	for (uint32_t i = 0; i < list->count; i++) {
		const quorvexString *name = (const quorvexString *)list->items[i].name.data.ptr;
		if (name != NULL && name->size > 0) {
			int32_t index = getPropertyIndex(state, getPropertyName, &name->value, (size_t)name->size - 1);
			if (index >= 0) list->items[i].propertyIndex = (uint32_t)index;
		}
	}
	return list;
}

void quorvexPropertiesFree(quorvexPropertiesAvailable *available) {
	if (available == NULL) {
		return;
	}
	for (uint32_t i = 0; i < available->count; i++) {
		quorvexCollectionRelease(&available->items[i].name);
		free(available->items[i].evidenceProperties);
	}
	free(available);
}

int quorvexPropertiesGetRequiredPropertyIndexFromName(
	const quorvexPropertiesAvailable *available,
	const char *propertyName) {
	if (available == NULL || propertyName == NULL) {
		return -1;
	}
	int lower = 0, upper = (int)available->count - 1;
	while (lower <= upper) {
		int middle = lower + (upper - lower) / 2;
		const char *name = entryName(&available->items[middle]);
		int comparison = name != NULL ? compareNames(name, propertyName) : -1;
		if (comparison == 0) {
			return middle;
		}
		if (comparison < 0) {
			lower = middle + 1;
		} else {
			upper = middle - 1;
		}
	}
	return -1;
}

int quorvexPropertiesGetPropertyIndexFromName(
	const quorvexPropertiesAvailable *available,
	const char *propertyName) {
	int position = quorvexPropertiesGetRequiredPropertyIndexFromName(available, propertyName);
	return position >= 0 ? (int)available->items[position].propertyIndex : -1;
}

const quorvexString *quorvexPropertiesGetNameFromRequiredIndex(
	const quorvexPropertiesAvailable *available,
	int requiredPropertyIndex) {
	if (available == NULL || requiredPropertyIndex < 0 ||
		(uint32_t)requiredPropertyIndex >= available->count) {
		return NULL;
	}
	return (const quorvexString *)available->items[requiredPropertyIndex].name.data.ptr;
}

int quorvexPropertiesGetSiblingIndex(
	const quorvexPropertiesAvailable *available,
	int requiredPropertyIndex) {
	const char *name = available != NULL && requiredPropertyIndex >= 0 &&
		(uint32_t)requiredPropertyIndex < available->count
		? entryName(&available->items[requiredPropertyIndex]) : NULL;
	if (name == NULL) {
		return -1;
	}
	size_t length = strlen(name);
	for (uint32_t i = 0; i < available->count; i++) {
		const char *other = entryName(&available->items[i]);
		if ((int)i != requiredPropertyIndex && other != NULL &&
			strlen(other) > length && strncmp(other, name, length) == 0) {
			return (int)i;
		}
	}
	return -1;
}

const quorvexProperty *quorvexPropertyGet(
	const quorvexCollection *properties,
	uint32_t index,
	quorvexCollectionItem *item,
	quorvexException *exception) {
	quorvexCollectionKey key = { index, &quorvexCollectionKeyTypeProperty };
	return (const quorvexProperty *)properties->get(properties, &key, item, exception);
}
