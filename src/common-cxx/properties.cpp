/* Resolving a property request to the sorted list of available properties, and
 * lookups in that list. */
#include "properties.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

// With every source null, forEachRequestedName returns false, which quorvexPropertiesCreate takes
// as a request for all properties.
const quorvexPropertiesRequired quorvexPropertiesDefault = { NULL, 0, NULL, NULL };

namespace {

bool isSeparator(char c) {
	return c == '|' || c == ',' || c == ' ';
}

/* Index of the data file's property whose name is exactly the n characters
 * (without regard to case), or -1: one property after another. */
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
		// The record's size includes the terminating zero, so a name of 5 characters needs size 6.
		// The INT16_MAX bound guards the cast: an n of 65541 would otherwise be cut down to 6 as
		// well.
		bool equal = string->size == (int16_t)(n + 1) && n + 1 <= INT16_MAX &&
			strncasecmp(&string->value, name, n) == 0;
		quorvexCollectionRelease(&item);
		if (equal) {
			return (int32_t)i;
		}
	}
}

/* The data file's property names, lower-cased up to their first NUL and sorted with
 * their sizes and indexes, so that finding a name costs a binary search rather than
 * a pass over every property: a file of many properties would otherwise make
 * creating the list take time in the square of their number. Two names are equal
 * here exactly when getPropertyIndex finds them equal. */
typedef struct {
	char *text;     /* lower-cased bytes up to the first NUL, owned by the index's block */
	size_t length;  /* of text */
	size_t n;       /* the record's size less the terminating zero */
	uint32_t index; /* in the properties collection */
} NameEntry;

// The two allocations exist together or not at all. Null entries mean that the index was not
// built, and findPropertyIndex then falls back to getPropertyIndex.
typedef struct {
	NameEntry *entries;
	uint32_t count;
	char *block;
} NameIndex;

// Orders by size, then text, then text length, then property index. findPropertyIndex searches by
// the same order, so the two must change together. The index as last key puts the lowest property
// first among equal names, which is the one a pass over the properties would find.
int compareNameEntries(const void *a, const void *b) {
	const NameEntry *x = (const NameEntry *)a;
	const NameEntry *y = (const NameEntry *)b;
	if (x->n != y->n) {
		return x->n < y->n ? -1 : 1;
	}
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

/* Builds the index; false (and an empty index) when memory runs out, in which case
 * names are looked up one property after another. */
bool buildNameIndex(NameIndex *index, void *state, quorvexPropertiesGetMethod getPropertyName) {
	index->entries = NULL;
	index->count = 0;
	index->block = NULL;
	uint32_t total = 0;
	size_t bytes = 0;
	quorvexCollectionItem item;
	quorvexCollectionItemInit(&item);
	// The first pass only counts the names and adds up their sizes, an upper limit for the text
	// that the second pass copies.
	for (const quorvexString *string; (string = getPropertyName(state, total, &item)) != NULL; total++) {
		bytes += string->size > 0 ? (size_t)string->size : 0;
		quorvexCollectionRelease(&item);
	}
	// The extra entry, like the extra byte below, keeps the size above zero. malloc(0) may return
	// null, which would be mistaken for lack of memory.
	index->entries = (NameEntry *)malloc(((size_t)total + 1) * sizeof(NameEntry));
	index->block = (char *)malloc(bytes + 1);
	if (index->entries == NULL || index->block == NULL) {
		free(index->entries);
		free(index->block);
		index->entries = NULL;
		index->block = NULL;
		return false;
	}
	size_t used = 0;
	uint32_t count = 0;
	for (uint32_t i = 0; i < total; i++) {
		const quorvexString *string = getPropertyName(state, i, &item);
		if (string == NULL) {
			break;
		}
		const size_t n = string->size > 0 ? (size_t)string->size - 1 : 0;
		// Text after an embedded NUL is left out because strncasecmp in getPropertyIndex stops
		// there too. The full size is still kept in n, as that function compares it as well.
		const size_t length = strnlen(&string->value, n);
		// Records without even a terminating zero get no entry, so count can end up below total.
		// The second test keeps the copy inside the block should a name read longer than in the
		// first pass.
		if (string->size > 0 && used + length <= bytes) {
			NameEntry *entry = &index->entries[count++];
			entry->text = index->block + used;
			for (size_t k = 0; k < length; k++) {
				// tolower is defined only for unsigned char values and EOF, so a negative char has
				// to be cast first.
				entry->text[k] = (char)tolower((unsigned char)(&string->value)[k]);
			}
			entry->length = length;
			entry->n = n;
			entry->index = i;
			used += length;
		}
		quorvexCollectionRelease(&item);
	}
	index->count = count;
	qsort(index->entries, count, sizeof(NameEntry), compareNameEntries);
	return true;
}

void freeNameIndex(NameIndex *index) {
	free(index->entries);
	free(index->block);
	index->entries = NULL;
	index->block = NULL;
	index->count = 0;
}

/* As getPropertyIndex, through the index when it was built. */
int32_t findPropertyIndex(
	const NameIndex *index,
	void *state,
	quorvexPropertiesGetMethod getPropertyName,
	const char *name,
	size_t n) {
	if (index->entries == NULL) {
		return getPropertyIndex(state, getPropertyName, name, n);
	}
	// Same limit as in getPropertyIndex, so both ways of looking up reject the same overlong
	// names.
	if (n + 1 > INT16_MAX) {
		return -1;
	}
	const size_t length = strnlen(name, n);
	/* The first entry not below (n, name lower-cased, index 0). */
	uint32_t low = 0;
	uint32_t high = index->count;
	// The search does not stop at an equal entry but keeps closing in on the first one. With the
	// sorted names "ab" (property 4), "cat" (1) and "cat" (6), a search for "Cat" tests position
	// 1, which is equal, so high becomes 1; then position 0, which is shorter, so low becomes 1.
	// The result is property 1, not 6.
	while (low < high) {
		const uint32_t middle = low + (high - low) / 2;
		const NameEntry *e = &index->entries[middle];
		int c = e->n < n ? -1 : (e->n > n ? 1 : 0);
		for (size_t k = 0; c == 0 && k < e->length && k < length; k++) {
			// Bytes are compared as unsigned values because memcmp sorted them that way. A signed
			// comparison would search wrongly for names with bytes above 127.
			const int a = (unsigned char)e->text[k];
			const int b = tolower((unsigned char)name[k]);
			c = a < b ? -1 : (a > b ? 1 : 0);
		}
		if (c == 0 && e->length != length) {
			c = e->length < length ? -1 : 1;
		}
		if (c < 0) {
			low = middle + 1;
		} else {
			high = middle;
		}
	}
	// The position found is only where the name would belong: it may be past the end or hold a
	// greater name, so equality is checked in full.
	if (low < index->count) {
		const NameEntry *e = &index->entries[low];
		bool equal = e->n == n && e->length == length;
		for (size_t k = 0; equal && k < length; k++) {
			equal = (unsigned char)e->text[k] == tolower((unsigned char)name[k]);
		}
		if (equal) {
			return (int32_t)e->index;
		}
	}
	return -1;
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
	// The first source that is set decides alone, and the sources are not merged. An existing list
	// counts as a request even when it has no entries, so it never widens to every property.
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
			// The end of the string closes the last token just as a separator does. Neighbouring
			// separators yield empty tokens: "a, b" is visited as "a", "" and "b". The empty one
			// is harmless to the caller unless a property has an empty name.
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

// The list and its items share one block, so a single free releases both and items must not be
// freed separately.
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

// A property that was requested twice is entered once, so count may stay below capacity. The name
// is only initialised here; quorvexPropertiesCreate fills it in later.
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

// Stops at the first difference or at the common end. A name that is the beginning of another
// sorts before it, since its terminating zero is lower than any other byte.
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
		// Called twice per entry: first without a block to learn how many indexes there are, then
		// with a block of that capacity to write them.
		uint32_t capacity = getEvidenceProperties != NULL ? getEvidenceProperties(state, entry, NULL) : 0;
		quorvexEvidenceProperties *block = (quorvexEvidenceProperties *)malloc(
			sizeof(quorvexEvidenceProperties) + sizeof(int32_t) * capacity);
		// The entry keeps a null evidenceProperties and the list is still returned, so code that
		// reads the block must allow for null.
		if (block == NULL) {
			continue;
		}
		block->count = 0;
		block->capacity = capacity;
		// The indexes lie directly behind the header in the same allocation, so freeing the block
		// frees them too.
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
	NameIndex names;
	// The result can be ignored: after a failure the entries are null and every lookup below takes
	// the slower path with the same outcome.
	buildNameIndex(&names, state, getPropertyName);
	// Counts matches before anything is allocated. Repeated names are counted each time, so the
	// total is an upper limit for what addEntry will store.
	bool requested = forEachRequestedName(properties, [&](RequestedName name) {
		if (findPropertyIndex(&names, state, getPropertyName, name.text, name.length) >= 0) matched++;
	});
	if (requested) {
		// Only a string request that matches nothing yields null. An existing list or an array
		// without matches yields an empty list, which the caller still has to free.
		bool fromString = properties->existing == NULL &&
			!(properties->array != NULL && properties->count > 0);
		if (matched == 0 && fromString) {
			freeNameIndex(&names);
			return NULL;
		}
		list = allocateList(matched);
		if (list == NULL) {
			freeNameIndex(&names);
			return NULL;
		}
		forEachRequestedName(properties, [&](RequestedName name) {
			int32_t index = findPropertyIndex(&names, state, getPropertyName, name.text, name.length);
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
			freeNameIndex(&names);
			return NULL;
		}
		for (uint32_t i = 0; i < total; i++) {
			addEntry(list, i);
		}
	}
	// The names are fetched into the entries themselves and not released here. They stay held
	// until quorvexPropertiesFree, because sorting and later lookups read them in place.
	for (uint32_t i = 0; i < list->count; i++) {
		getPropertyName(state, list->items[i].propertyIndex, &list->items[i].name);
	}
	// This runs before the sort, which moves whole entries. The evidence block travels with its
	// entry, but an entry's address seen by getEvidenceProperties is not lasting.
	initEvidenceProperties(list, state, getEvidenceProperties);
	qsort(list->items, list->count, sizeof(quorvexPropertyAvailable), compareEntries);
	// Looks each index up again by name, which settles duplicates on the lowest property: if
	// properties 2 and 7 share a name and all are requested, both entries end with index 2.
	for (uint32_t i = 0; i < list->count; i++) {
		const quorvexString *name = (const quorvexString *)list->items[i].name.data.ptr;
		if (name != NULL && name->size > 0) {
			int32_t index = findPropertyIndex(&names, state, getPropertyName, &name->value, (size_t)name->size - 1);
			if (index >= 0) list->items[i].propertyIndex = (uint32_t)index;
		}
	}
	freeNameIndex(&names);
	return list;
}

void quorvexPropertiesFree(quorvexPropertiesAvailable *available) {
	if (available == NULL) {
		return;
	}
	// Names and evidence blocks go first, because the entries that refer to them lie inside the
	// list's own block.
	for (uint32_t i = 0; i < available->count; i++) {
		quorvexCollectionRelease(&available->items[i].name);
		free(available->items[i].evidenceProperties);
	}
	free(available);
}

// Relies on the order made by compareEntries, which uses the same compareNames. For an empty list
// upper starts at -1 and the loop does not run.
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
	// Translates a position in the sorted list into the data file's numbering: the entry at
	// position 0 may well be property 12.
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
	// Scans the whole list because it is sorted without regard to case while the prefix test
	// respects it. With "Size", "sizeMax" and "SizeMin", the sibling of position 0 is position 2,
	// since "sizeMax" differs in its first letter.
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
	// The key takes the record's index, whereas profiles are fetched by byte offset. The record
	// may be used only while the caller's item holds it.
	quorvexCollectionKey key = { index, &quorvexCollectionKeyTypeProperty };
	return (const quorvexProperty *)properties->get(properties, &key, item, exception);
}
