/* The graph walk that matches one evidence text to a profile. Each node hashes
 * fixed-length windows of the text over a range of start positions and follows the
 * branch of the first stored code that matches, or its fallback branch, until a leaf
 * names a profile. A walk that matches nothing can be repeated with a hash
 * difference tolerance, a position drift tolerance, or both.
 *
 * The detection code creates one walk state per result, runs
 * quorvexHashGraphEvaluateRoots for every component concerned and then completes the
 * result from the state. The walk reads only the nodes collection and the settings
 * in quorvexHashGraph, so any number of walks may share one data set. */
#ifndef QUORVEX_HASH_GRAPH_H
#define QUORVEX_HASH_GRAPH_H

#include <stdbool.h>
#include <stdint.h>

#include "collection.h"
#include "component.h"
#include "hashFile.h"
#include "nodeFilters.h"
#include "resultsHash.h"

#define HASH_MULTIPLIER 997

/* Characters of the evidence text covered by a walk state's prefix hashes; windows
 * that end further in are rolled from a hash computed at their first position. */
#define QUORVEX_HASH_PREFIX_CHARS 1024

/* Entry n is 997^n modulo 2^32 for n in 1..128; entry 0 is 0. */
extern const uint32_t quorvexHashPowers[129];

/* What a walk reads from its data set. */
typedef struct quorvex_hash_graph_t {
	const quorvexCollection *nodes;
	const quorvexHashNodeFilters *filters; /* of a memory nodes collection, or null */
	uint32_t maxNodesInWalk; /* more nodes than this in one walk means a cycle */
	int32_t difference;
	int32_t drift;
	bool usePerformanceGraph;
	bool usePredictiveGraph;
	bool allowUnmatched;
	/* Exact scans of a memory nodes collection test eight windows at once; set when
	 * the processor has the instructions (quorvexHashVectorScanAvailable). Results are
	 * the same either way. */
	bool vectorScan;
	/* With vectorScan, the scans test sixteen windows at once where the processor has
	 * 512-bit vectors (quorvexHashWideVectorScanAvailable). */
	bool wideVectorScan;
} quorvexHashGraph;

/* Walk state shared by every walk made for one result. */
typedef struct quorvex_hash_walk_state_t {
	quorvexResultHash *result;
	const quorvexHashGraph *graph;
	int32_t allowedDifference;
	int32_t allowedDrift;
	int32_t totalDifference;
	int32_t maxDrift;
	int32_t iterations;
	quorvexCollectionItem node;   /* holds the current node unless nodeBytes is set */
	const quorvexHashNode *current;
	const uint8_t *nodeBytes;     /* the nodes of a memory collection, addressed directly */
	uint32_t nodeBytesSize;
	int32_t firstPosition;
	int32_t lastPosition;
	int32_t profileOffset;
	int32_t nodesInWalk;
	int32_t breakDepth;
	bool complete;
	int32_t matchedNodes;
	int32_t performanceMatches;
	int32_t predictiveMatches;
	quorvexException *exception;  /* the caller's record, or localException */
	quorvexException localException;
	/* prefix[i] is the hash of the text's first i characters, for i up to
	 * prefixLength (-1 until the first walk builds it), so that any window's hash
	 * costs one multiply-subtract and the windows of a scan do not depend on one
	 * another. Left out of the state's zeroing: only built entries are read. */
	int32_t prefixLength;
	uint32_t prefix[QUORVEX_HASH_PREFIX_CHARS + 1];
} quorvexHashWalkState;

/* Sets up a fresh state for the result. The exception may be null; failures are
 * then recorded in the state's own record so that walks still stop at them. */
void quorvexHashWalkStateInit(
	quorvexHashWalkState *state,
	const quorvexHashGraph *graph,
	quorvexResultHash *result,
	quorvexException *exception);

/* Walks the component's performance graph and then its predictive graph, as
 * configured, from the root nodes record, against the result's target text.
 * Returns true when a graph matched at least one node; the leaf's profile offset is
 * then in state->profileOffset. When nothing matched and allowUnmatched is set, the
 * component's default profile offset is stored in the result. A failure (unreadable
 * or malformed node, cycle) is left in state->exception and false is returned. */
bool quorvexHashGraphEvaluateRoots(
	quorvexHashWalkState *state,
	uint32_t componentIndex,
	const quorvexComponent *component,
	const quorvexHashRootNodes *roots);

/* Copies the state's diagnostics into its result, terminates the matched
 * User-Agent and sets the method. */
void quorvexHashGraphCompleteResult(quorvexHashWalkState *state);

/* True when this processor can run the vector scans of quorvexHashGraph.vectorScan. */
bool quorvexHashVectorScanAvailable(void);

/* True when this processor can also run the sixteen-window scans of
 * quorvexHashGraph.wideVectorScan. */
bool quorvexHashWideVectorScanAvailable(void);

/* Hash of the window of length bytes of text; the bytes count as signed. */
uint32_t quorvexHashWindow(const char *text, uint32_t length);

#endif
