/* The data set base and the configuration base: the fields every engine's data set
 * and configuration start with, and the operations on them.
 *
 * An engine's data set begins with a quorvexDataSetBase. It is initialised from a
 * file (the working file is the master itself or a temporary copy of it, so that the
 * master can be replaced on disk) or from memory, then with its available properties
 * and unique headers; it is registered with a resource manager, which hands it to
 * requests and frees it once the last of them lets go. A reload builds a complete new
 * data set with the active one's configuration and properties and swaps it in; when
 * building fails the active data set stays in service untouched. */
#ifndef QUORVEX_DATA_SET_H
#define QUORVEX_DATA_SET_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include "collection.h"
#include "exceptions.h"
#include "file.h"
#include "headers.h"
#include "indices.h"
#include "overrides.h"
#include "properties.h"
#include "resource.h"

typedef struct quorvex_config_base_t {
	bool allInMemory;            /* the whole data file is read into memory */
	bool useUpperPrefixHeaders;  /* header evidence may carry the "HTTP_" prefix */
	bool freeData;               /* memory handed to the data set is freed with it */
	bool useTempFile;            /* work from a temporary copy of the data file */
	bool reuseTempFile;          /* look for an identical copy before making one */
	const char **tempDirectories; /* directories for copies; none: the current one */
	int32_t tempDirectoryCount;
	bool propertyValueIndex;     /* build the property-profile index */
} quorvexConfigBase;

typedef struct quorvex_data_set_base_t {
	char fileName[QUORVEX_FILE_MAX_PATH];       /* the working file; empty for memory */
	char masterFileName[QUORVEX_FILE_MAX_PATH]; /* the file the caller named */
	void *memoryToFree;                         /* memory handed over (freeData), freed with free */
	void *image;                                /* the data set's own copy of its data (image.h), or null */
	bool isInMemory;
	quorvexFilePool filePool;                   /* read handles on fileName */
	quorvexResourceHandle *handle;
	quorvexPropertiesAvailable *available;
	quorvexHeaders *uniqueHeaders;
	quorvexOverridePropertyArray *overridable;
	quorvexIndicesPropertyProfile *indexPropertyProfile;
	const quorvexConfigBase *config;            /* the copy inside the engine's data set */
	int32_t uniqueUserAgentHeaderIndex;
} quorvexDataSetBase;

/* Empties both names, nulls every pointer, empties the pool; isInMemory false and
 * uniqueUserAgentHeaderIndex 0. */
void quorvexDataSetReset(quorvexDataSetBase *dataSet);

/* Records the file names and prepares the working file by the configuration's
 * temporary-copy policy: the master itself, an identical existing copy (reuse), or a
 * new copy. `bytesToCompare` is how much of a copy must match the master to be
 * reused. STATUS_FILE_PATH_TOO_LONG for a name of 260 characters or more. */
quorvexStatusCode quorvexDataSetInitFromFile(quorvexDataSetBase *dataSet, const char *fileName,
	int64_t bytesToCompare);

/* Marks the data set as held in memory, taking ownership of the reader's block when
 * the configuration's freeData is set. */
quorvexStatusCode quorvexDataSetInitInMemory(quorvexDataSetBase *dataSet,
	const quorvexMemoryReader *reader);

/* Creates `available` from the request. STATUS_REQUIRED_PROPERTIES_NOT_FOUND when it
 * is empty; STATUS_COLLECTION_ITEM_FAILED for an entry without a name or whose
 * evidence block holds fewer or more indexes than its capacity;
 * STATUS_INSUFFICIENT_MEMORY for an entry without an evidence block. The list stays
 * with the data set for quorvexDataSetFree in every case. */
quorvexStatusCode quorvexDataSetInitProperties(quorvexDataSetBase *dataSet,
	const quorvexPropertiesRequired *properties, void *state,
	quorvexPropertiesGetMethod getPropertyName,
	quorvexEvidencePropertiesGetMethod getEvidenceProperties);

/* Creates `uniqueHeaders` from the names the callback supplies;
 * STATUS_BAD_DATA_FORMAT when that fails. */
quorvexStatusCode quorvexDataSetInitHeaders(quorvexDataSetBase *dataSet, void *state,
	quorvexHeadersGetMethod getHeaderUniqueId, quorvexException *exception);

/* Frees what the base owns: the index, the unique headers and overridable list, the
 * available properties, the file pool, memoryToFree, and, with useTempFile, the
 * working copy (unless another process holds it open). */
void quorvexDataSetFree(quorvexDataSetBase *dataSet);

/* Takes a reference on the active data set; null when none is active. */
quorvexDataSetBase *quorvexDataSetGet(quorvexResourceManager *manager);

/* Gives back a reference taken by quorvexDataSetGet. */
void quorvexDataSetRelease(quorvexDataSetBase *dataSet);

/* Builds a complete data set into `dataSet` (a block of the engine's data set size)
 * with the configuration and the property request. On failure it must leave nothing
 * acquired in the block; the caller frees the block. */
typedef quorvexStatusCode (*quorvexDataSetInitMethod)(void *dataSet, const void *config,
	const quorvexPropertiesRequired *properties, void *state, quorvexException *exception);

/* Reload: builds a new data set of `dataSetSize` bytes with `init`, the active data
 * set's configuration and a request whose `existing` is its available properties, and
 * makes it active. On failure the active data set is untouched and the status says
 * why (STATUS_INSUFFICIENT_MEMORY when the block or its handle cannot be allocated). */
quorvexStatusCode quorvexDataSetReload(quorvexResourceManager *manager, size_t dataSetSize,
	quorvexDataSetInitMethod init, void *state, quorvexException *exception);

#endif
