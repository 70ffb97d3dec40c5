/* The Hash engine's data set and configuration. A data set is built once from a
 * data file path or a memory image of the file and is read-only afterwards: the
 * header, the nine collections, the components list, the available properties, the
 * unique headers and the lists derived from them. It lives in a resource manager,
 * which hands it to detections and swaps in a new one on reload; the old one is
 * freed when its last user gives it back.
 *
 * The configuration says how each collection is held (whole file in memory, loaded,
 * cached or read from the file on every access) and how detection behaves. Five
 * presets give the usual choices; Balanced is used when none is given. */
#ifndef QUORVEX_HASH_H
#define QUORVEX_HASH_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "collection.h"
#include "dataSet.h"
#include "graph.h"
#include "hashFile.h"
#include "headers.h"
#include "resource.h"

typedef struct quorvex_config_hash_t {
	quorvexConfigBase b;
	bool updateMatchedUserAgent;      /* give each result a matched User-Agent buffer */
	size_t maxMatchedUserAgentLength; /* that buffer's capacity; sizes the results' buffers */
	bool allowUnmatched;              /* fall back to components' default profiles */
	bool useSpecialEvidence;          /* device id, profile ids, overrides, client hints */
	quorvexCollectionConfig strings;
	quorvexCollectionConfig components;
	quorvexCollectionConfig maps;
	quorvexCollectionConfig properties;
	quorvexCollectionConfig values;
	quorvexCollectionConfig profiles;
	quorvexCollectionConfig rootNodes;
	quorvexCollectionConfig nodes;
	quorvexCollectionConfig profileOffsets;
	int32_t difference;
	int32_t drift;
	bool usePerformanceGraph;
	bool usePredictiveGraph;
	bool traceRoute;
} quorvexConfigHash;

/* The whole file in memory, with the property-profile index. */
extern const quorvexConfigHash quorvexHashInMemoryConfig;
/* Every collection loaded from the file at start, with the index. */
extern const quorvexConfigHash quorvexHashHighPerformanceConfig;
/* Every record read from the file on each access. */
extern const quorvexConfigHash quorvexHashLowMemoryConfig;
/* Small collections loaded, large ones cached in front of the file. */
extern const quorvexConfigHash quorvexHashBalancedConfig;
/* Balanced, working on a temporary copy of the file. */
extern const quorvexConfigHash quorvexHashBalancedTempConfig;
/* The configuration used when none is given: Balanced. */
extern const quorvexConfigHash quorvexHashDefaultConfig;

/* The five presets by name, as the configuration classes select them. */
typedef enum quorvex_config_hash_preset_e {
	HASH_CONFIG_MAX_PERFORMANCE,
	HASH_CONFIG_HIGH_PERFORMANCE,
	HASH_CONFIG_LOW_MEMORY,
	HASH_CONFIG_BALANCED,
	HASH_CONFIG_BALANCED_TEMP
} quorvexConfigHashPreset;

/* The preset's values. */
const quorvexConfigHash *quorvexConfigHashGetPreset(quorvexConfigHashPreset preset);

struct quorvex_data_set_hash_t {
	quorvexDataSetBase b;
	quorvexDataSetHashHeader header;
	quorvexConfigHash config;
	quorvexCollection *strings;
	quorvexCollection *components;
	quorvexCollection *maps;
	quorvexCollection *properties;
	quorvexCollection *values;
	quorvexCollection *profiles;
	quorvexCollection *rootNodes;
	quorvexCollection *nodes;
	quorvexCollection *profileOffsets;
	quorvexList componentsList;       /* every component record, held for the data set's life */
	uint32_t componentsCount;
	quorvexHeaderPtrs **componentHeaders; /* per component, its headers in pair order */
	uint8_t *componentsAvailable;     /* per component, 1 when an available property is its */
	uint32_t componentsAvailableCount;
	quorvexHeaderPtrs *ghevHeaders;   /* client-hint headers, or null */
	int32_t ghevRequiredPropertyIndex; /* "JavascriptGetHighEntropyValues", -1 when absent */
	quorvexHashNodeFilters nodeFilters; /* of a memory nodes collection */
	quorvexHashGraph graph;           /* what the graph walk reads */
};

/* Initialises the data set from the file at the path, with the configuration (null
 * for Balanced) and the property request. Returns the status; on success the caller
 * must still check the exception, where later steps record their failures. On a
 * failure everything taken is freed except the record itself. */
quorvexStatusCode quorvexHashInitFromFile(
	quorvexDataSetHash *dataSet,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	const char *fileName,
	quorvexException *exception);

/* As quorvexHashInitFromFile over a memory image of the file. The memory must
 * outlive the data set; with freeData the data set frees it. */
quorvexStatusCode quorvexHashInitFromMemory(
	quorvexDataSetHash *dataSet,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	void *memory,
	size_t length,
	quorvexException *exception);

/* Builds a data set from the file with the configuration, puts it into the manager
 * and returns STATUS_SUCCESS; otherwise frees it and returns the failure. */
quorvexStatusCode quorvexHashInitManagerFromFile(
	quorvexResourceManager *manager,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	const char *fileName,
	quorvexException *exception);

/* As quorvexHashInitManagerFromFile over a memory image. */
quorvexStatusCode quorvexHashInitManagerFromMemory(
	quorvexResourceManager *manager,
	const quorvexConfigHash *config,
	const quorvexPropertiesRequired *properties,
	void *memory,
	size_t length,
	quorvexException *exception);

/* The bytes of the data set's collections that are held in memory: the whole image
 * but its header for a data set in memory, the loaded collections for one served from
 * its file. The bulk of what the data set takes, for those who account for it. */
size_t quorvexHashDataSetMemorySize(const quorvexDataSetHash *dataSet);

/* Frees everything the data set owns and the record itself (allocated with malloc).
 * The resource manager's free function. */
void quorvexHashFreeDataSet(void *dataSet);

/* Builds a new data set from the file with the active one's configuration and
 * properties and swaps it in; the active one stays when the build fails. */
quorvexStatusCode quorvexHashReloadManagerFromFile(
	quorvexResourceManager *manager,
	const char *fileName,
	quorvexException *exception);

/* As quorvexHashReloadManagerFromFile over a memory image. */
quorvexStatusCode quorvexHashReloadManagerFromMemory(
	quorvexResourceManager *manager,
	void *memory,
	size_t length,
	quorvexException *exception);

/* Finds the available property "JavascriptGetHighEntropyValues" and builds the list
 * of client-hint headers named by the values of the "Accept-CH" properties. Called
 * last in initialisation. */
void quorvexGhevDeviceDetectionInit(quorvexDataSetHash *dataSet, quorvexException *exception);

/* Takes a reference on the manager's active data set; give it back with
 * quorvexDataSetHashRelease. */
quorvexDataSetHash *quorvexDataSetHashGet(quorvexResourceManager *manager);
void quorvexDataSetHashRelease(quorvexDataSetHash *dataSet);

#endif
