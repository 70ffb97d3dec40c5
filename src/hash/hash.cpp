/* The Hash data set: configuration presets, initialisation from a file or a memory
 * image, the steps that derive lists from the loaded collections, freeing and
 * reloading. */
#include "hash.h"

#include <algorithm>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "collectionFile.h"
#include "component.h"
#include "image.h"
#include "indices.h"
#include "overrides.h"
#include "profile.h"
#include "properties.h"
#include "stringRecord.h"
#include "value.h"

#define COLLECTION_CONFIGS(l, c, n) { l, c, n }, { l, c, n }, { l, c, n }, { l, c, n }, \
	{ l, c, n }, { l, c, n }, { l, c, n }, { l, c, n }, { l, c, n }

const quorvexConfigHash quorvexHashInMemoryConfig = {
	{ true, true, false, false, false, NULL, 0, true },
	true, 500, false, true,
	COLLECTION_CONFIGS(false, 0, 0),
	0, 0, false, true, false
};

const quorvexConfigHash quorvexHashHighPerformanceConfig = {
	{ false, true, false, false, false, NULL, 0, true },
	true, 500, false, true,
	COLLECTION_CONFIGS(true, 0, 10),
	0, 0, false, true, false
};

const quorvexConfigHash quorvexHashLowMemoryConfig = {
	{ false, true, false, false, false, NULL, 0, false },
	true, 500, false, true,
	COLLECTION_CONFIGS(false, 0, 10),
	0, 0, false, true, false
};

#define BALANCED_COLLECTIONS \
	{ false, 10000, 10 }, /* strings */ \
	{ true, 0, 10 },      /* components */ \
	{ true, 0, 10 },      /* maps */ \
	{ false, 0, 10 },     /* properties */ \
	{ false, 500, 10 },   /* values */ \
	{ false, 10000, 10 }, /* profiles */ \
	{ true, 0, 10 },      /* root nodes */ \
	{ false, 50000, 10 }, /* nodes */ \
	{ false, 10000, 10 }  /* profile offsets */

const quorvexConfigHash quorvexHashBalancedConfig = {
	{ false, true, false, false, false, NULL, 0, false },
	true, 500, false, true,
	BALANCED_COLLECTIONS,
	0, 0, false, true, false
};

const quorvexConfigHash quorvexHashBalancedTempConfig = {
	{ false, true, false, true, false, NULL, 0, false },
	true, 500, false, true,
	BALANCED_COLLECTIONS,
	0, 0, false, true, false
};

const quorvexConfigHash quorvexHashDefaultConfig = quorvexHashBalancedConfig;

const quorvexConfigHash *quorvexConfigHashGetPreset(quorvexConfigHashPreset preset) {
	switch (preset) {
	case HASH_CONFIG_MAX_PERFORMANCE: return &quorvexHashInMemoryConfig;
	case HASH_CONFIG_HIGH_PERFORMANCE: return &quorvexHashHighPerformanceConfig;
	case HASH_CONFIG_LOW_MEMORY: return &quorvexHashLowMemoryConfig;
	case HASH_CONFIG_BALANCED_TEMP: return &quorvexHashBalancedTempConfig;
	case HASH_CONFIG_BALANCED:
	default: return &quorvexHashBalancedConfig;
	}
}

namespace {

const char HARDWARE_COMPONENT[] = "HardwarePlatform";
const char HARDWARE_PROFILE_PROPERTY[] = "JavaScriptHardwareProfile";
const char JAVASCRIPT_SUFFIX[] = "JavaScript";
const char ACCEPT_CH_SUFFIX[] = "Accept-CH";
const char GHEV_PROPERTY[] = "JavascriptGetHighEntropyValues";
constexpr uint8_t VALUE_TYPE_JAVASCRIPT = 4;

quorvexCollection **collectionSlots(quorvexDataSetHash *dataSet, quorvexCollection **slots[]) {
	slots[0] = &dataSet->strings;
	slots[1] = &dataSet->components;
	slots[2] = &dataSet->maps;
	slots[3] = &dataSet->properties;
	slots[4] = &dataSet->values;
	slots[5] = &dataSet->profiles;
	slots[6] = &dataSet->rootNodes;
	slots[7] = &dataSet->nodes;
	slots[8] = &dataSet->profileOffsets;
	return slots[0];
}

void freeCollections(quorvexDataSetHash *dataSet) {
	quorvexCollection **slots[QUORVEX_HASH_COLLECTION_COUNT];
	collectionSlots(dataSet, slots);
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		if (*slots[i] != NULL) {
			(*slots[i])->freeCollection(*slots[i]);
			*slots[i] = NULL;
		}
	}
}

/* Everything the data set owns, leaving the record itself. */
void freeDataSetContents(quorvexDataSetHash *dataSet) {
	if (dataSet->componentHeaders != NULL) {
		for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
			free(dataSet->componentHeaders[i]);
		}
		free(dataSet->componentHeaders);
		dataSet->componentHeaders = NULL;
	}
	free(dataSet->ghevHeaders);
	dataSet->ghevHeaders = NULL;
	quorvexDataSetFree(&dataSet->b);
	quorvexListFree(&dataSet->componentsList);
	free(dataSet->componentsAvailable);
	dataSet->componentsAvailable = NULL;
	quorvexHashNodeFiltersFree(&dataSet->nodeFilters);
	freeCollections(dataSet);
}

void initDataSet(quorvexDataSetHash *dataSet, const quorvexConfigHash *config) {
	memset((void *)dataSet, 0, sizeof(*dataSet));
	quorvexDataSetReset(&dataSet->b);
	dataSet->config = config != NULL ? *config : quorvexHashDefaultConfig;
	dataSet->b.config = &dataSet->config.b;
	dataSet->ghevRequiredPropertyIndex = -1;
}

/* Copies the record of the property at the index of the properties collection;
 * false when it cannot be read. */
bool copyProperty(
	const quorvexDataSetHash *dataSet,
	uint32_t index,
	quorvexProperty *property,
	quorvexException *exception) {
	quorvexCollectionKey key = { index, &quorvexCollectionKeyTypeProperty };
	return quorvexCollectionGetCopy(dataSet->properties, &key, property, sizeof(*property), exception);
}

/* The name string of the property at the index of the properties collection. */
const quorvexString *getPropertyNameString(
	const quorvexDataSetHash *dataSet,
	uint32_t index,
	quorvexCollectionItem *nameItem,
	quorvexException *exception) {
	quorvexProperty property;
	if (!copyProperty(dataSet, index, &property, exception)) {
		return NULL;
	}
	quorvexCollectionItemInit(nameItem);
	return quorvexStringGet(dataSet->strings, (uint32_t)property.nameOffset, nameItem, exception);
}

uint32_t propertyCount(const quorvexDataSetHash *dataSet) {
	return dataSet->header.properties.count;
}

/* The property names of a data set, lower-cased and sorted with their indexes, for
 * the lookups by name that building the available properties makes for every
 * property: each costs a binary search instead of a pass over the properties. */
typedef struct {
	char *text;
	size_t length;
	uint32_t index;
} propertyName;

typedef struct {
	const quorvexDataSetHash *dataSet;
	propertyName *names; /* null when it could not be built: lookups then scan */
	uint32_t count;
	char *block;
	int32_t hardwareProfile; /* index of the hardware profile property, -2 until found */
} propertyLookup;

const quorvexString *getPropertyName(void *state, uint32_t propertyIndex, quorvexCollectionItem *item) {
	const quorvexDataSetHash *dataSet = ((const propertyLookup *)state)->dataSet;
	if (propertyIndex >= propertyCount(dataSet)) {
		return NULL;
	}
	return getPropertyNameString(dataSet, propertyIndex, item, NULL);
}

/* Length of the text of a string record held by an item (0 when it has none). */
size_t stringLength(const quorvexString *string) {
	return strlen(quorvexStringText(string));
}

/* Index of the first property of the collection named exactly name, or -1. */
int32_t findPropertyByName(const quorvexDataSetHash *dataSet, const char *name, quorvexException *exception) {
	const size_t length = strlen(name);
	for (uint32_t i = 0; i < propertyCount(dataSet); i++) {
		quorvexCollectionItem item;
		const quorvexString *s = getPropertyNameString(dataSet, i, &item, exception);
		if (s == NULL) {
			return -1;
		}
		bool found = quorvexStringEqualsIgnoringCase(quorvexStringText(s), stringLength(s), name, length);
		quorvexCollectionRelease(&item);
		if (found) {
			return (int32_t)i;
		}
	}
	return -1;
}

void addEvidenceProperty(quorvexEvidenceProperties *list, uint32_t *count, int32_t index) {
	if (list != NULL && *count < list->capacity) {
		list->items[*count] = index;
	}
	(*count)++;
}

int comparePropertyNames(const void *a, const void *b) {
	const propertyName *x = (const propertyName *)a;
	const propertyName *y = (const propertyName *)b;
	const size_t shorter = x->length < y->length ? x->length : y->length;
	const int c = memcmp(x->text, y->text, shorter);
	if (c != 0) {
		return c;
	}
	if (x->length != y->length) {
		return x->length < y->length ? -1 : 1;
	}
	return x->index < y->index ? -1 : (x->index > y->index ? 1 : 0);
}

/* Builds the sorted names, up to the first property that cannot be read (where the
 * scans it replaces stop too). Leaves names null when memory runs out. */
void buildPropertyLookup(propertyLookup *lookup, const quorvexDataSetHash *dataSet) {
	lookup->dataSet = dataSet;
	lookup->names = NULL;
	lookup->count = 0;
	lookup->block = NULL;
	lookup->hardwareProfile = -2;
	const uint32_t total = propertyCount(dataSet);
	lookup->names = (propertyName *)malloc(((size_t)total + 1) * sizeof(propertyName));
	/* As large as the strings collection: an image, so that it leaves no hole in the heap. */
	lookup->block = (char *)quorvexImageAllocate((size_t)dataSet->header.strings.length + 1);
	if (lookup->names == NULL || lookup->block == NULL) {
		free(lookup->names);
		quorvexImageFree(lookup->block);
		lookup->names = NULL;
		lookup->block = NULL;
		return;
	}
	size_t used = 0;
	for (uint32_t i = 0; i < total; i++) {
		quorvexCollectionItem item;
		const quorvexString *name = getPropertyNameString(dataSet, i, &item, NULL);
		if (name == NULL) {
			break;
		}
		const char *text = quorvexStringText(name);
		const size_t length = strlen(text);
		if (used + length <= dataSet->header.strings.length) {
			propertyName *entry = &lookup->names[lookup->count++];
			entry->text = lookup->block + used;
			for (size_t k = 0; k < length; k++) {
				entry->text[k] = (char)tolower((unsigned char)text[k]);
			}
			entry->length = length;
			entry->index = i;
			used += length;
		}
		quorvexCollectionRelease(&item);
	}
	qsort(lookup->names, lookup->count, sizeof(propertyName), comparePropertyNames);
}

void freePropertyLookup(propertyLookup *lookup) {
	free(lookup->names);
	quorvexImageFree(lookup->block);
	lookup->names = NULL;
	lookup->block = NULL;
}

/* Calls visit(index) for every property named like the text of the length
 * (without regard to case), in index order. */
template <typename Visit>
void forEachPropertyNamed(const propertyLookup *lookup, const char *text, size_t length, Visit visit) {
	auto compare = [&](const propertyName *e) {
		for (size_t k = 0; k < e->length && k < length; k++) {
			const int a = (unsigned char)e->text[k];
			const int b = tolower((unsigned char)text[k]);
			if (a != b) {
				return a < b ? -1 : 1;
			}
		}
		return e->length == length ? 0 : (e->length < length ? -1 : 1);
	};
	uint32_t low = 0;
	uint32_t high = lookup->count;
	while (low < high) {
		const uint32_t middle = low + (high - low) / 2;
		if (compare(&lookup->names[middle]) < 0) {
			low = middle + 1;
		} else {
			high = middle;
		}
	}
	for (uint32_t i = low; i < lookup->count && compare(&lookup->names[i]) == 0; i++) {
		visit(lookup->names[i].index);
	}
}

uint32_t getEvidenceProperties(void *state, quorvexPropertyAvailable *entry, quorvexEvidenceProperties *list) {
	propertyLookup *lookup = (propertyLookup *)state;
	const quorvexDataSetHash *dataSet = lookup->dataSet;
	QUORVEX_EXCEPTION_CREATE;
	uint32_t count = 0;
	quorvexProperty property;
	if (!copyProperty(dataSet, entry->propertyIndex, &property, exception)) {
		return 0;
	}
	uint8_t componentIndex = property.componentIndex;
	if (componentIndex < dataSet->componentsList.count) {
		const quorvexComponent *component =
			(const quorvexComponent *)dataSet->componentsList.items[componentIndex].data.ptr;
		quorvexCollectionItem nameItem;
		quorvexCollectionItemInit(&nameItem);
		const quorvexString *componentName = quorvexStringGet(
			dataSet->strings, (uint32_t)component->nameOffset, &nameItem, exception);
		if (componentName == NULL) {
			return 0;
		}
		bool hardware = quorvexStringEqualsIgnoringCase(quorvexStringText(componentName), stringLength(componentName),
			HARDWARE_COMPONENT, sizeof(HARDWARE_COMPONENT) - 1);
		quorvexCollectionRelease(&nameItem);
		if (hardware) {
			if (lookup->hardwareProfile == -2) {
				lookup->hardwareProfile = findPropertyByName(dataSet, HARDWARE_PROFILE_PROPERTY, exception);
			}
			if (lookup->hardwareProfile >= 0) {
				addEvidenceProperty(list, &count, lookup->hardwareProfile);
			}
		}
	}
	const quorvexString *name = (const quorvexString *)entry->name.data.ptr;
	const char *nameText = quorvexStringText(name);
	const size_t nameLength = stringLength(name);
	const size_t suffixLength = sizeof(JAVASCRIPT_SUFFIX) - 1;
	if (lookup->names != NULL) {
		/* Its JavaScript twins: the properties named like it with the suffix. */
		char stackName[256];
		char *twin = nameLength + suffixLength < sizeof(stackName) ? stackName : (char *)malloc(nameLength + suffixLength + 1);
		if (twin != NULL) {
			memcpy(twin, nameText, nameLength);
			memcpy(twin + nameLength, JAVASCRIPT_SUFFIX, suffixLength);
			forEachPropertyNamed(lookup, twin, nameLength + suffixLength,
				[&](uint32_t index) { addEvidenceProperty(list, &count, (int32_t)index); });
			if (twin != stackName) {
				free(twin);
			}
		}
		return list != NULL && count > list->capacity ? list->capacity : count;
	}
	for (uint32_t i = 0; i < propertyCount(dataSet) && QUORVEX_EXCEPTION_OKAY(exception); i++) {
		quorvexCollectionItem otherItem;
		const quorvexString *other = getPropertyNameString(dataSet, i, &otherItem, exception);
		if (other == NULL) {
			break;
		}
		const char *otherText = quorvexStringText(other);
		if (stringLength(other) == nameLength + suffixLength &&
			quorvexStringCompareLength(otherText, nameText, nameLength) == 0 &&
			quorvexStringCompareLength(otherText + nameLength, JAVASCRIPT_SUFFIX, suffixLength) == 0) {
			addEvidenceProperty(list, &count, (int32_t)i);
		}
		quorvexCollectionRelease(&otherItem);
	}
	return list != NULL && count > list->capacity ? list->capacity : count;
}

/* The distinct header names of a data set's components, as string offsets in the
 * order their pairs first name them, for the unique headers' callback. */
typedef struct {
	const quorvexDataSetHash *dataSet;
	uint32_t *keys;
	uint32_t count;
} headerNames;

int compareKeys(const void *a, const void *b) {
	const uint32_t x = *(const uint32_t *)a;
	const uint32_t y = *(const uint32_t *)b;
	return x < y ? -1 : (x > y ? 1 : 0);
}

/* Collects the distinct keys of every component's pairs, in component and pair
 * order, up to the first pair whose name cannot be read (the names end there, as
 * the callback has always ended them). A repeated key names the same string, so
 * it is left out before the headers compare any names. Returns
 * STATUS_BAD_DATA_FORMAT when the distinct names' records add up to more than the
 * strings collection holds, which only records that overlap can do: every name a
 * file's writer stores is a record of its own. Time n log n in the pairs. */
quorvexStatusCode collectHeaderNames(const quorvexDataSetHash *dataSet, headerNames *names) {
	names->dataSet = dataSet;
	names->keys = NULL;
	names->count = 0;
	uint64_t pairs = 0;
	for (uint32_t i = 0; i < dataSet->componentsList.count; i++) {
		pairs += ((const quorvexComponent *)dataSet->componentsList.items[i].data.ptr)->keyValuesCount;
	}
	uint32_t *keys = (uint32_t *)malloc((size_t)(pairs + 1) * sizeof(uint32_t));
	uint32_t *sorted = (uint32_t *)malloc((size_t)(pairs + 1) * sizeof(uint32_t));
	uint8_t *used = (uint8_t *)calloc((size_t)pairs + 1, 1);
	uint64_t bytes = 0;
	uint32_t n = 0;
	quorvexStatusCode status = STATUS_SUCCESS;
	if (keys == NULL || sorted == NULL || used == NULL) {
		status = STATUS_INSUFFICIENT_MEMORY;
		goto done;
	}
	for (uint32_t i = 0; i < dataSet->componentsList.count; i++) {
		const quorvexComponent *component = (const quorvexComponent *)dataSet->componentsList.items[i].data.ptr;
		uint16_t j = 0;
		for (; j < component->keyValuesCount; j++) {
			const int32_t key = quorvexComponentGetKeyValuePair(component, j, NULL)->key;
			if (key < 0) {
				break;
			}
			keys[n++] = (uint32_t)key;
		}
		if (j < component->keyValuesCount) {
			break;
		}
	}
	memcpy(sorted, keys, (size_t)n * sizeof(uint32_t));
	qsort(sorted, n, sizeof(uint32_t), compareKeys);
	{
		uint32_t kept = 0;
		for (uint32_t i = 0; i < n; i++) {
			const uint32_t *at = (const uint32_t *)bsearch(&keys[i], sorted, n, sizeof(uint32_t), compareKeys);
			/* bsearch may land on any of equal keys: step to the first. */
			size_t position = (size_t)(at - sorted);
			while (position > 0 && sorted[position - 1] == keys[i]) {
				position--;
			}
			if (used[position]) {
				continue;
			}
			used[position] = 1;
			quorvexCollectionItem item;
			quorvexCollectionItemInit(&item);
			const quorvexString *name = quorvexStringGet(dataSet->strings, keys[i], &item, NULL);
			if (name == NULL) {
				break;
			}
			bytes += sizeof(int16_t) + (uint64_t)(name->size > 0 ? name->size : 0);
			quorvexCollectionRelease(&item);
			keys[kept++] = keys[i];
		}
		n = kept;
	}
	if (bytes > dataSet->header.strings.length) {
		status = STATUS_BAD_DATA_FORMAT;
		goto done;
	}
	names->keys = keys;
	names->count = n;
	keys = NULL;
done:
	free(keys);
	free(sorted);
	free(used);
	return status;
}

int64_t getHeaderUniqueId(void *state, uint32_t index, quorvexCollectionItem *item) {
	const headerNames *names = (const headerNames *)state;
	if (index >= names->count) {
		return -1;
	}
	const uint32_t key = names->keys[index];
	quorvexCollectionItemInit(item);
	if (quorvexStringGet(names->dataSet->strings, key, item, NULL) == NULL) {
		return -1;
	}
	return key;
}

uint8_t propertyValueType(const quorvexDataSetHash *dataSet, uint32_t requiredIndex, quorvexException *exception) {
	quorvexProperty property;
	return copyProperty(dataSet, dataSet->b.available->items[requiredIndex].propertyIndex, &property, exception) ?
		property.valueType : 0;
}

/* A property is overridable when its JavaScript twin (the first longer-named
 * property beginning with its name) is JavaScript, or, having none, it is itself.
 * The state is the data set's siblings, found for every available property at once
 * (siblingsOfAvailable), which the overrides ask twice per property. */
typedef struct {
	const quorvexDataSetHash *dataSet;
	int32_t *siblings; /* per available property, as quorvexPropertiesGetSiblingIndex gives it; null: ask it */
} overridesState;

bool overridesFilter(void *state, uint32_t requiredPropertyIndex) {
	const overridesState *o = (const overridesState *)state;
	int sibling = o->siblings != NULL ? o->siblings[requiredPropertyIndex]
		: quorvexPropertiesGetSiblingIndex(o->dataSet->b.available, (int)requiredPropertyIndex);
	uint32_t index = sibling >= 0 ? (uint32_t)sibling : requiredPropertyIndex;
	return propertyValueType(o->dataSet, index, NULL) == VALUE_TYPE_JAVASCRIPT;
}

/* What quorvexPropertiesGetSiblingIndex gives for every available property, in
 * n log n rather than a pass over the list for each: the names that begin with a
 * name and are longer form one run of the names in byte order, and the sibling is
 * the least available position in that run (a sparse table of minimums answers
 * each run in one step). Null when memory runs out. */
int32_t *siblingsOfAvailable(const quorvexPropertiesAvailable *available) {
	const uint32_t n = available->count;
	int32_t *siblings = (int32_t *)malloc(((size_t)n + 1) * sizeof(int32_t));
	uint32_t *order = (uint32_t *)malloc(((size_t)n + 1) * sizeof(uint32_t));
	uint32_t levels = 1;
	while (((uint64_t)1 << levels) <= n) {
		levels++;
	}
	uint32_t *table = (uint32_t *)malloc(((size_t)n * levels + 1) * sizeof(uint32_t));
	auto nameOf = [&](uint32_t i) {
		const quorvexString *s = (const quorvexString *)available->items[i].name.data.ptr;
		return s != NULL ? quorvexStringText(s) : (const char *)NULL;
	};
	if (siblings == NULL || order == NULL || table == NULL) {
		free(siblings);
		free(order);
		free(table);
		return NULL;
	}
	uint32_t named = 0;
	for (uint32_t i = 0; i < n; i++) {
		siblings[i] = -1;
		if (nameOf(i) != NULL) {
			order[named++] = i;
		}
	}
	std::sort(order, order + named, [&](uint32_t a, uint32_t b) {
		const int c = strcmp(nameOf(a), nameOf(b));
		return c != 0 ? c < 0 : a < b;
	});
	for (uint32_t i = 0; i < named; i++) {
		table[i] = order[i];
	}
	for (uint32_t k = 1; k < levels; k++) {
		const uint32_t half = 1u << (k - 1);
		for (uint32_t i = 0; i + (1u << k) <= named; i++) {
			const uint32_t a = table[(size_t)(k - 1) * n + i];
			const uint32_t b = table[(size_t)(k - 1) * n + i + half];
			table[(size_t)k * n + i] = a < b ? a : b;
		}
	}
	for (uint32_t r = 0; r < n; r++) {
		const char *name = nameOf(r);
		if (name == NULL) {
			continue;
		}
		const size_t length = strlen(name);
		/* The run: after every name not above this one, before the first name that
		 * does not begin with it. */
		const uint32_t *first = std::upper_bound(order, order + named, name,
			[&](const char *key, uint32_t i) { return strcmp(key, nameOf(i)) < 0; });
		const uint32_t *last = std::partition_point(first, (const uint32_t *)(order + named),
			[&](uint32_t i) { return strncmp(nameOf(i), name, length) == 0; });
		const uint32_t low = (uint32_t)(first - order);
		const uint32_t high = (uint32_t)(last - order);
		if (low >= high) {
			continue;
		}
		uint32_t k = 0;
		while ((2u << k) <= high - low) {
			k++;
		}
		const uint32_t a = table[(size_t)k * n + low];
		const uint32_t b = table[(size_t)k * n + high - (1u << k)];
		siblings[r] = (int32_t)(a < b ? a : b);
	}
	free(order);
	free(table);
	return siblings;
}

void initComponentsAvailable(quorvexDataSetHash *dataSet, quorvexException *exception) {
	const quorvexPropertiesAvailable *available = dataSet->b.available;
	for (uint32_t i = 0; i < available->count; i++) {
		quorvexProperty property;
		if (!copyProperty(dataSet, available->items[i].propertyIndex, &property, NULL)) {
			QUORVEX_EXCEPTION_SET_FN(exception, STATUS_COLLECTION_ITEM_FAILED, "initComponentsAvailable");
			return;
		}
		if (property.componentIndex < dataSet->componentsCount) {
			dataSet->componentsAvailable[property.componentIndex] = 1;
		}
	}
	dataSet->componentsAvailableCount = 0;
	for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
		dataSet->componentsAvailableCount += dataSet->componentsAvailable[i];
	}
}

void initComponentHeaders(quorvexDataSetHash *dataSet, quorvexException *exception) {
	dataSet->componentHeaders = (quorvexHeaderPtrs **)calloc(
		dataSet->componentsCount > 0 ? dataSet->componentsCount : 1, sizeof(quorvexHeaderPtrs *));
	if (dataSet->componentHeaders == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return;
	}
	for (uint32_t i = 0; i < dataSet->componentsCount; i++) {
		const quorvexComponent *component =
			(const quorvexComponent *)dataSet->componentsList.items[i].data.ptr;
		dataSet->componentHeaders[i] = quorvexComponentGetHeaders(component, dataSet->b.uniqueHeaders, exception);
		if (dataSet->componentHeaders[i] == NULL) {
			return;
		}
	}
}

/* Calls visit(text, length) for each comma-separated item of each value of every
 * property whose name ends with "Accept-CH". False when a record cannot be read. */
template <typename Visit>
bool iterateAcceptCh(const quorvexDataSetHash *dataSet, quorvexException *exception, Visit visit) {
	const size_t suffixLength = sizeof(ACCEPT_CH_SUFFIX) - 1;
	for (uint32_t i = 0; i < propertyCount(dataSet); i++) {
		quorvexCollectionItem nameItem;
		const quorvexString *name = getPropertyNameString(dataSet, i, &nameItem, exception);
		if (name == NULL) {
			return false;
		}
		size_t length = stringLength(name);
		bool acceptCh = length >= suffixLength && quorvexStringCompareLength(
			quorvexStringText(name) + length - suffixLength, ACCEPT_CH_SUFFIX, suffixLength) == 0;
		quorvexCollectionRelease(&nameItem);
		if (!acceptCh) {
			continue;
		}
		quorvexProperty property;
		if (!copyProperty(dataSet, i, &property, exception)) {
			return false;
		}
		int32_t first = property.firstValueIndex;
		int32_t last = property.lastValueIndex;
		for (int32_t v = first; first >= 0 && v <= last; v++) {
			quorvexCollectionItem valueItem;
			quorvexCollectionItemInit(&valueItem);
			const quorvexValue *value = quorvexValueGet(dataSet->values, (uint32_t)v, &valueItem, exception);
			if (value == NULL) {
				return false;
			}
			int32_t valueName = value->nameOffset;
			quorvexCollectionRelease(&valueItem);
			quorvexCollectionItemInit(&valueItem);
			const quorvexString *text = quorvexStringGet(dataSet->strings, (uint32_t)valueName, &valueItem, exception);
			if (text == NULL) {
				return false;
			}
			const char *start = quorvexStringText(text);
			for (const char *c = start;; c++) {
				if (*c == ',' || *c == '\0') {
					visit(start, (size_t)(c - start));
					if (*c == '\0') {
						break;
					}
					start = c + 1;
				}
			}
			quorvexCollectionRelease(&valueItem);
		}
	}
	return true;
}

} // namespace

/* Finds the high-entropy-values property and builds the list of client-hint headers
 * named by the Accept-CH properties. */
void quorvexGhevDeviceDetectionInit(quorvexDataSetHash *dataSet, quorvexException *exception) {
	dataSet->ghevRequiredPropertyIndex =
		quorvexPropertiesGetRequiredPropertyIndexFromName(dataSet->b.available, GHEV_PROPERTY);
	if (dataSet->ghevRequiredPropertyIndex < 0) {
		return;
	}
	uint32_t count = 0;
	if (!iterateAcceptCh(dataSet, exception, [&](const char *, size_t) { count++; })) {
		return;
	}
	quorvexHeaderPtrs *list = (quorvexHeaderPtrs *)malloc(sizeof(quorvexHeaderPtrs) + count * sizeof(quorvexHeader *));
	if (list == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return;
	}
	list->count = 0;
	list->capacity = count;
	list->items = (quorvexHeader **)(list + 1);
	const quorvexHeaders *headers = dataSet->b.uniqueHeaders;
	/* A name already listed is the name of a listed header: marks per header make
	 * that test one lookup, however many names the values hold. */
	uint8_t *listed = (uint8_t *)calloc(headers == NULL ? 1 : (size_t)headers->count + 1, 1);
	if (listed == NULL) {
		free(list);
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return;
	}
	bool ok = iterateAcceptCh(dataSet, exception, [&](const char *text, size_t length) {
		const int named = quorvexHeadersFindName(headers, text, length);
		if (named >= 0 && listed[named]) {
			return;
		}
		int index = headers == NULL ? -1 : quorvexHeaderGetIndex(headers, text, length);
		if (index >= 0 && list->count < list->capacity) {
			list->items[list->count++] = &headers->items[index];
			listed[index] = 1;
		}
	});
	free(listed);
	if (!ok) {
		free(list);
		return;
	}
	dataSet->ghevHeaders = list;
}

namespace {

/* Bytes of the data file: where its furthest collection ends. */
uint64_t dataFileBytes(const quorvexDataSetHash *dataSet) {
	const quorvexCollectionHeader *headers[] = { &dataSet->header.strings, &dataSet->header.components,
		&dataSet->header.maps, &dataSet->header.properties, &dataSet->header.values, &dataSet->header.profiles,
		&dataSet->header.rootNodes, &dataSet->header.nodes, &dataSet->header.profileOffsets };
	uint64_t end = 0;
	for (const quorvexCollectionHeader *h : headers) {
		const uint64_t e = (uint64_t)h->start + h->length;
		end = e > end ? e : end;
	}
	return end;
}

/* The property-profile index may take QUORVEX_HASH_INDEX_BYTES_PER_FILE_BYTE bytes
 * per byte of the file plus QUORVEX_HASH_INDEX_FIXED_BYTES; a file whose profile ids
 * spread wider than that is refused as corrupt. */
#define QUORVEX_HASH_INDEX_BYTES_PER_FILE_BYTE 64u
#define QUORVEX_HASH_INDEX_FIXED_BYTES ((uint64_t)256u << 20)

uint64_t maxIndexEntries(const quorvexDataSetHash *dataSet) {
	return (QUORVEX_HASH_INDEX_BYTES_PER_FILE_BYTE * dataFileBytes(dataSet) + QUORVEX_HASH_INDEX_FIXED_BYTES) /
		sizeof(uint32_t);
}

quorvexStatusCode initDataSetPost(quorvexDataSetHash *dataSet, quorvexException *exception) {
	dataSet->componentsCount = dataSet->header.components.count;
	quorvexComponentInitList(dataSet->components, &dataSet->componentsList, dataSet->componentsCount, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		return exception->status;
	}
	if (dataSet->componentsList.count != dataSet->componentsCount) {
		return STATUS_COLLECTION_ITEM_FAILED;
	}
	dataSet->componentsAvailable = (uint8_t *)calloc(dataSet->componentsCount > 0 ? dataSet->componentsCount : 1, 1);
	if (dataSet->componentsAvailable == NULL) {
		QUORVEX_EXCEPTION_SET(exception, STATUS_INSUFFICIENT_MEMORY);
		return STATUS_INSUFFICIENT_MEMORY;
	}
	return STATUS_SUCCESS;
}

quorvexStatusCode initPostLoad(
	quorvexDataSetHash *dataSet,
	const quorvexPropertiesRequired *properties,
	quorvexException *exception) {
	quorvexStatusCode status = initDataSetPost(dataSet, exception);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	dataSet->graph.nodes = dataSet->nodes;
	const uint8_t *nodeBytes = quorvexCollectionMemoryVariableBytes(dataSet->nodes);
	if (nodeBytes != NULL) {
		status = quorvexHashNodeFiltersBuild(&dataSet->nodeFilters, nodeBytes, dataSet->nodes->size);
		if (status != STATUS_SUCCESS) {
			QUORVEX_EXCEPTION_SET(exception, status);
			return status;
		}
		dataSet->graph.filters = &dataSet->nodeFilters;
		dataSet->graph.vectorScan = quorvexHashVectorScanAvailable();
		dataSet->graph.wideVectorScan = dataSet->graph.vectorScan && quorvexHashWideVectorScanAvailable();
	}
	dataSet->graph.maxNodesInWalk = dataSet->header.nodes.length / (uint32_t)sizeof(quorvexHashNode) + 1;
	dataSet->graph.difference = dataSet->config.difference;
	dataSet->graph.drift = dataSet->config.drift;
	dataSet->graph.usePerformanceGraph = dataSet->config.usePerformanceGraph;
	dataSet->graph.usePredictiveGraph = dataSet->config.usePredictiveGraph;
	dataSet->graph.allowUnmatched = dataSet->config.allowUnmatched;

	propertyLookup lookup;
	buildPropertyLookup(&lookup, dataSet);
	status = quorvexDataSetInitProperties(&dataSet->b, properties, &lookup, getPropertyName, getEvidenceProperties);
	freePropertyLookup(&lookup);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	headerNames names;
	status = collectHeaderNames(dataSet, &names);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	status = quorvexDataSetInitHeaders(&dataSet->b, &names, getHeaderUniqueId, exception);
	free(names.keys);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	dataSet->b.uniqueUserAgentHeaderIndex = quorvexHeaderGetIndex(dataSet->b.uniqueHeaders, "User-Agent", 10);
	overridesState overrides = { dataSet, siblingsOfAvailable(dataSet->b.available) };
	dataSet->b.overridable = quorvexOverridePropertiesCreate(dataSet->b.available, &overrides, overridesFilter);
	free(overrides.siblings);

	initComponentsAvailable(dataSet, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		return exception->status;
	}
	/* Failures from here on are reported through the exception only. */
	if (dataSet->config.b.propertyValueIndex) {
		dataSet->b.indexPropertyProfile = quorvexIndicesPropertyProfileCreateWithin(
			dataSet->profiles, dataSet->profileOffsets, dataSet->b.available, dataSet->values,
			maxIndexEntries(dataSet), exception);
		if (QUORVEX_EXCEPTION_FAILED(exception)) {
			return STATUS_SUCCESS;
		}
	}
	initComponentHeaders(dataSet, exception);
	if (QUORVEX_EXCEPTION_FAILED(exception)) {
		return STATUS_SUCCESS;
	}
	quorvexGhevDeviceDetectionInit(dataSet, exception);
	return STATUS_SUCCESS;
}

quorvexStatusCode initFromImage(
	quorvexDataSetHash *dataSet,
	const quorvexPropertiesRequired *properties,
	uint8_t *image,
	size_t length,
	quorvexException *exception) {
	if (length > UINT32_MAX) {
		return STATUS_FILE_TOO_LARGE;
	}
	quorvexCollection *collections[QUORVEX_HASH_COLLECTION_COUNT];
	quorvexStatusCode status = quorvexHashImageOpen(image, (uint32_t)length, &dataSet->header, collections);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	quorvexCollection **slots[QUORVEX_HASH_COLLECTION_COUNT];
	collectionSlots(dataSet, slots);
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		*slots[i] = collections[i];
	}
	return initPostLoad(dataSet, properties, exception);
}

/* Reads the whole file into one image (image.h) the data set owns. */
quorvexStatusCode readWholeFile(const char *fileName, uint8_t **block, size_t *length) {
	FILE *file = NULL;
	quorvexStatusCode status = quorvexFileOpen(fileName, &file, "rb");
	if (status != STATUS_SUCCESS) {
		return status;
	}
	long size = -1;
	if (fseek(file, 0, SEEK_END) == 0) {
		size = ftell(file);
	}
	if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
		fclose(file);
		return STATUS_FILE_ACCESS_FAILED;
	}
	*block = (uint8_t *)quorvexImageAllocate((size_t)size);
	if (*block == NULL) {
		fclose(file);
		return STATUS_INSUFFICIENT_MEMORY;
	}
	if (size > 0 && fread(*block, (size_t)size, 1, file) != 1) {
		quorvexImageFree(*block);
		*block = NULL;
		fclose(file);
		return STATUS_FILE_ACCESS_FAILED;
	}
	fclose(file);
	*length = (size_t)size;
	return STATUS_SUCCESS;
}

const quorvexCollectionConfig *collectionConfig(const quorvexConfigHash *config, int position) {
	const quorvexCollectionConfig *configs[QUORVEX_HASH_COLLECTION_COUNT] = {
		&config->strings, &config->components, &config->maps, &config->properties, &config->values,
		&config->profiles, &config->rootNodes, &config->nodes, &config->profileOffsets };
	return configs[position];
}

/* Handles the file pool needs: the largest concurrency of the collections read
 * through it (the root nodes are small and always loaded in the presets). */
uint16_t poolConcurrency(const quorvexConfigHash *config) {
	uint16_t concurrency = 1;
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		if (i != HASH_COLLECTION_ROOT_NODES && collectionConfig(config, i)->concurrency > concurrency) {
			concurrency = collectionConfig(config, i)->concurrency;
		}
	}
	return concurrency;
}

/* STATUS_SUCCESS when every collection lies inside the file after the header and no
 * two share a byte; STATUS_BAD_DATA_FORMAT otherwise. Records are read on demand at
 * the offsets the header gives, so a collection past the end of the file or over
 * another one would be read at offsets its writer never meant. Bytes between or after
 * the collections are never read and are allowed: the end-of-image check belongs to
 * memory images, whose reader must finish exactly at their end. */
quorvexStatusCode checkFileLayout(const quorvexDataSetHashHeader *fileHeader, uint64_t fileLength) {
	struct Span { uint64_t start, end; } spans[QUORVEX_HASH_COLLECTION_COUNT];
	int count = 0;
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		const quorvexCollectionHeader *h = quorvexHashHeaderCollection(fileHeader, (quorvexHashCollectionPosition)i);
		const uint64_t start = h->start, end = (uint64_t)h->start + h->length;
		if (start < QUORVEX_HASH_HEADER_SIZE || end > fileLength) {
			return STATUS_BAD_DATA_FORMAT;
		}
		if (h->length > 0) {
			spans[count++] = { start, end };
		}
	}
	for (int i = 0; i < count; i++) {
		for (int j = i + 1; j < count; j++) {
			if (spans[i].start < spans[j].end && spans[j].start < spans[i].end) {
				return STATUS_BAD_DATA_FORMAT;
			}
		}
	}
	return STATUS_SUCCESS;
}

quorvexStatusCode createFileCollections(quorvexDataSetHash *dataSet, FILE *file) {
	if (fread(&dataSet->header, QUORVEX_HASH_HEADER_SIZE, 1, file) != 1) {
		return STATUS_BAD_DATA_FORMAT;
	}
	quorvexStatusCode status = quorvexHashHeaderCheck(&dataSet->header);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	status = checkFileLayout(&dataSet->header, (uint64_t)dataSet->b.filePool.length);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	quorvexCollection **slots[QUORVEX_HASH_COLLECTION_COUNT];
	collectionSlots(dataSet, slots);
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		quorvexHashCollectionPosition position = (quorvexHashCollectionPosition)i;
		quorvexCollectionHeader header = *quorvexHashHeaderCollection(&dataSet->header, position);
		bool variable = quorvexHashCollectionIsVariable(position);
		if (variable) {
			header.count = 0;
		}
		*slots[i] = quorvexCollectionCreateFromFile(file, &dataSet->b.filePool, collectionConfig(&dataSet->config, i),
			header, variable ? quorvexCollectionReadFileVariableKey : quorvexCollectionReadFileFixed);
		if (*slots[i] == NULL) {
			return STATUS_BAD_DATA_FORMAT;
		}
	}
	dataSet->components->count = dataSet->header.components.count;
	dataSet->profiles->count = dataSet->header.profiles.count;
	return STATUS_SUCCESS;
}

/* Serves the collections from the working file as the configuration says. */
quorvexStatusCode initFromFileCollections(
	quorvexDataSetHash *dataSet,
	const quorvexPropertiesRequired *properties,
	quorvexException *exception) {
	quorvexStatusCode status = quorvexFilePoolInit(
		&dataSet->b.filePool, dataSet->b.fileName, poolConcurrency(&dataSet->config), exception);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	FILE *file = NULL;
	status = quorvexFileOpen(dataSet->b.fileName, &file, "rb");
	if (status != STATUS_SUCCESS) {
		return status;
	}
	status = createFileCollections(dataSet, file);
	if (status == STATUS_SUCCESS && dataSet->config.b.useTempFile) {
		quorvexFileDeleteUnusedTempFiles(dataSet->b.masterFileName, dataSet->config.b.tempDirectories,
			dataSet->config.b.tempDirectoryCount, QUORVEX_HASH_HEADER_SIZE);
	}
	fclose(file);
	if (status != STATUS_SUCCESS) {
		return status;
	}
	return initPostLoad(dataSet, properties, exception);
}

/* Returns the status of a finished initialisation, freeing the contents on failure. */
quorvexStatusCode finish(quorvexDataSetHash *dataSet, quorvexStatusCode status) {
	if (status != STATUS_SUCCESS) {
		freeDataSetContents(dataSet);
	}
	return status;
}

} // namespace

quorvexStatusCode quorvexHashInitFromFile(
	quorvexDataSetHash *dataSet,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	const char *fileName,
	quorvexException *exception) {
	initDataSet(dataSet, config);
	quorvexStatusCode status = quorvexDataSetInitFromFile(&dataSet->b, fileName, QUORVEX_HASH_HEADER_SIZE);
	if (status != STATUS_SUCCESS) {
		return finish(dataSet, status);
	}
	if (dataSet->config.b.allInMemory) {
		uint8_t *block = NULL;
		size_t length = 0;
		status = readWholeFile(dataSet->b.fileName, &block, &length);
		if (status != STATUS_SUCCESS) {
			return finish(dataSet, status);
		}
		dataSet->b.image = block;
		dataSet->b.isInMemory = true;
		return finish(dataSet, initFromImage(dataSet, properties, block, length, exception));
	}
	return finish(dataSet, initFromFileCollections(dataSet, properties, exception));
}

quorvexStatusCode quorvexHashInitFromMemory(
	quorvexDataSetHash *dataSet,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	void *memory,
	size_t length,
	quorvexException *exception) {
	initDataSet(dataSet, config);
	if (memory == NULL) {
		return STATUS_NULL_POINTER;
	}
	quorvexMemoryReader reader = { (uint8_t *)memory, (uint8_t *)memory, (uint8_t *)memory + length,
		length > INT32_MAX ? INT32_MAX : (int32_t)length };
	quorvexStatusCode status = quorvexDataSetInitInMemory(&dataSet->b, &reader);
	if (status != STATUS_SUCCESS) {
		return finish(dataSet, status);
	}
	status = initFromImage(dataSet, properties, (uint8_t *)memory, length, exception);
	if (status != STATUS_SUCCESS) {
		/* The caller still owns the memory of a failed initialisation. */
		dataSet->b.memoryToFree = NULL;
	}
	return finish(dataSet, status);
}

size_t quorvexHashDataSetMemorySize(const quorvexDataSetHash *dataSet) {
	quorvexCollection *const collections[QUORVEX_HASH_COLLECTION_COUNT] = {
		dataSet->strings, dataSet->components, dataSet->maps, dataSet->properties, dataSet->values,
		dataSet->profiles, dataSet->rootNodes, dataSet->nodes, dataSet->profileOffsets };
	size_t total = 0;
	for (int i = 0; i < QUORVEX_HASH_COLLECTION_COUNT; i++) {
		if (collections[i] != NULL && strcmp(collections[i]->type, "CollectionMemory") == 0) {
			total += collections[i]->size;
		}
	}
	return total;
}

void quorvexHashFreeDataSet(void *dataSet) {
	if (dataSet != NULL) {
		freeDataSetContents((quorvexDataSetHash *)dataSet);
		free(dataSet);
	}
}

quorvexDataSetHash *quorvexDataSetHashGet(quorvexResourceManager *manager) {
	quorvexResourceHandle *handle = quorvexResourceHandleIncUse(manager);
	return handle == NULL ? NULL : (quorvexDataSetHash *)handle->resource;
}

void quorvexDataSetHashRelease(quorvexDataSetHash *dataSet) {
	quorvexResourceHandleDecUse(dataSet->b.handle);
}

namespace {

/* Frees what a data set took when its initialisation succeeded but a later step
 * failed. As for any failed initialisation, memory handed over by the caller stays
 * the caller's; a whole file read by the data set itself is freed. */
void discardContents(quorvexDataSetHash *dataSet) {
	if (dataSet->b.fileName[0] == '\0') {
		dataSet->b.memoryToFree = NULL;
	}
	freeDataSetContents(dataSet);
}

/* Registers a built data set with the manager, or frees it. */
quorvexStatusCode registerDataSet(
	quorvexResourceManager *manager,
	quorvexDataSetHash *dataSet,
	quorvexStatusCode status,
	quorvexException *exception) {
	if (status == STATUS_SUCCESS && QUORVEX_EXCEPTION_FAILED(exception)) {
		/* A post-load step failed: the data set is incomplete. */
		discardContents(dataSet);
		free(dataSet);
		return exception->status;
	}
	if (status != STATUS_SUCCESS) {
		free(dataSet);
		return status;
	}
	quorvexResourceManagerInit(manager, dataSet, &dataSet->b.handle, quorvexHashFreeDataSet);
	if (dataSet->b.handle == NULL) {
		quorvexHashFreeDataSet(dataSet);
		return STATUS_INSUFFICIENT_MEMORY;
	}
	return STATUS_SUCCESS;
}

typedef struct {
	const char *fileName;
	void *memory;
	size_t length;
} reloadSource;

/* Builds the new data set of a reload; a failure of a later step frees what it
 * took, so that the reload only has to free the record. */
quorvexStatusCode initForReload(
	void *dataSet,
	const void *config,
	const quorvexPropertiesRequired *properties,
	void *state,
	quorvexException *exception) {
	const reloadSource *source = (const reloadSource *)state;
	quorvexDataSetHash *hash = (quorvexDataSetHash *)dataSet;
	quorvexStatusCode status = source->fileName != NULL ?
		quorvexHashInitFromFile(hash, (const quorvexConfigHash *)config, properties, source->fileName, exception) :
		quorvexHashInitFromMemory(hash, (const quorvexConfigHash *)config, properties, source->memory, source->length, exception);
	if (status == STATUS_SUCCESS && QUORVEX_EXCEPTION_FAILED(exception)) {
		discardContents(hash);
		status = exception->status;
	}
	return status;
}

} // namespace

quorvexStatusCode quorvexHashInitManagerFromFile(
	quorvexResourceManager *manager,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	const char *fileName,
	quorvexException *exception) {
	quorvexDataSetHash *dataSet = (quorvexDataSetHash *)malloc(sizeof(quorvexDataSetHash));
	if (dataSet == NULL) {
		return STATUS_INSUFFICIENT_MEMORY;
	}
	quorvexStatusCode status = quorvexHashInitFromFile(dataSet, config, properties, fileName, exception);
	return registerDataSet(manager, dataSet, status, exception);
}

quorvexStatusCode quorvexHashInitManagerFromMemory(
	quorvexResourceManager *manager,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	void *memory,
	size_t length,
	quorvexException *exception) {
	quorvexDataSetHash *dataSet = (quorvexDataSetHash *)malloc(sizeof(quorvexDataSetHash));
	if (dataSet == NULL) {
		return STATUS_INSUFFICIENT_MEMORY;
	}
	quorvexStatusCode status = quorvexHashInitFromMemory(dataSet, config, properties, memory, length, exception);
	return registerDataSet(manager, dataSet, status, exception);
}

quorvexStatusCode quorvexHashReloadManagerFromFile(
	quorvexResourceManager *manager,
	const char *fileName,
	quorvexException *exception) {
	reloadSource source = { fileName, NULL, 0 };
	return quorvexDataSetReload(manager, sizeof(quorvexDataSetHash), initForReload, &source, exception);
}

quorvexStatusCode quorvexHashReloadManagerFromMemory(
	quorvexResourceManager *manager,
	void *memory,
	size_t length,
	quorvexException *exception) {
	reloadSource source = { NULL, memory, length };
	return quorvexDataSetReload(manager, sizeof(quorvexDataSetHash), initForReload, &source, exception);
}
