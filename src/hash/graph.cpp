/* The graph walk: window hashing, the three node shapes, the four scan modes and the
 * repeats with tolerances. */
#include "graph.h"

#include <limits.h>
#include <stddef.h>
#include <string.h>

#if defined(__x86_64__) && defined(__GNUC__)
/* GCC 12's 512-bit intrinsics start some results from a deliberately undefined
 * register and then warn that it is uninitialised. */
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define QUORVEX_HASH_VECTOR_SCAN 1
#define QUORVEX_AVX2 __attribute__((target("avx2")))
#define QUORVEX_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq")))
#endif

/* 997^n modulo 2^32; entry 0 is 0 so that a window length indexes it directly. */
const uint32_t quorvexHashPowers[129] = {
	0u, 997u, 994009u, 991026973u, 211414001u, 326361493u,
	3259861321u, 3086461261u, 2005293281u, 2117608517u, 2426749113u, 1402278013u,
	2206807761u, 1164082165u, 948748585u, 1009534125u, 1483175361u, 1257085093u,
	3478354585u, 1880913373u, 2664891825u, 2607360597u, 1083301129u, 2014434317u,
	2641286817u, 548004101u, 899242105u, 3191181117u, 3331774609u, 1769565365u,
	3320077545u, 2992494445u, 2809658241u, 910589285u, 1619417689u, 3946699933u,
	669790065u, 2060763925u, 1587265737u, 1955974861u, 191784033u, 2230119877u,
	2931425337u, 2053299709u, 2735376977u, 4161580405u, 157255849u, 2165258797u,
	2689438017u, 1310110245u, 509856281u, 1520571229u, 4181027121u, 2365762517u,
	728183945u, 149920141u, 3441492513u, 3784133253u, 1799567353u, 3167288509u,
	985680913u, 3471326773u, 3464119401u, 573336813u, 386152193u, 2741647077u,
	1822935513u, 695540253u, 1963897585u, 3795772565u, 519059529u, 2106274893u,
	4012027873u, 1377236805u, 3010527161u, 3608406909u, 2694061521u, 1624776437u,
	699437097u, 1554083757u, 3233279169u, 2353859493u, 1745770905u, 1071837405u,
	3470003377u, 2144693589u, 3660762121u, 3352600333u, 1057975713u, 2534798341u,
	1753175929u, 4159679037u, 2556559249u, 1973964725u, 947809257u, 73024109u,
	4085559937u, 1674260581u, 2790488409u, 3273103261u, 3403773553u, 538068501u,
	3878350793u, 1245174221u, 193149793u, 3591782597u, 3299491641u, 3943184637u,
	1460007249u, 3928281205u, 3781154729u, 3124946221u, 1720092737u, 1240507685u,
	4130547993u, 3577679453u, 2123558961u, 4064374485u, 2027201417u, 2485183629u,
	3826915617u, 1503911301u, 455980793u, 3641284541u, 1113322257u, 1880727861u,
	2479936361u, 2890356717u, 4057558529u,
};

namespace {

/* Characters of the evidence are signed bytes: 0xE9 counts -23, not 233. */
inline uint32_t charValue(const char *text, int64_t i) {
	return (uint32_t)(int32_t)(int8_t)text[i];
}

inline const quorvexHashNode *currentNode(const quorvexHashWalkState *state) {
	return state->current;
}

/* Leaves the current node. */
inline void releaseNode(quorvexHashWalkState *state) {
	state->current = NULL;
	if (state->node.collection != NULL) {
		quorvexCollectionRelease(&state->node);
		quorvexCollectionItemInit(&state->node);
	}
}

/* The node at the offset of a memory nodes collection, refused as the
 * collection's get refuses it when it does not lie wholly inside the collection. */
inline const quorvexHashNode *nodeInMemory(quorvexHashWalkState *state, int32_t offset) {
	const uint32_t o = (uint32_t)offset;
	const uint32_t size = state->nodeBytesSize;
	if (o >= size || size - o < sizeof(quorvexHashNode)) {
		return NULL;
	}
	const quorvexHashNode *node = (const quorvexHashNode *)(state->nodeBytes + o);
	const int32_t hashCount = node->hashCount;
	const uint64_t needed = sizeof(quorvexHashNode) +
		(hashCount > 0 ? sizeof(quorvexHashNodeHash) * (uint64_t)hashCount : 0u);
	return needed <= size - o ? node : NULL;
}

/* Most scans match nothing and move to the node's fallback: its header, and the slot
 * of its filter, are asked for while the scan runs, so that moving there seldom waits
 * for memory. A prefetch reads nothing; an offset outside the nodes asks for nothing. */
inline void prefetchNode(const quorvexHashWalkState *state, const quorvexHashNodeFilters *filters, int32_t offset) {
	if (offset > 0 && (uint32_t)offset < state->nodeBytesSize) {
		__builtin_prefetch(state->nodeBytes + offset);
		if (filters != NULL) {
			quorvexHashNodeFiltersPrefetch(filters, (uint32_t)offset);
		}
	}
}

inline int32_t textLength(const quorvexHashWalkState *state) {
	size_t n = state->result->targetUserAgent == NULL ? 0 : state->result->targetUserAgentLength;
	return n > INT32_MAX ? INT32_MAX : (int32_t)n;
}

/* Keeps positions inside a range where adding a 16-bit delta or a drift cannot
 * overflow; only a malformed file gets near it. */
inline int32_t clampPosition(int64_t p) {
	if (p > INT32_MAX / 2) return INT32_MAX / 2;
	if (p < INT32_MIN / 2) return INT32_MIN / 2;
	return (int32_t)p;
}

#ifdef QUORVEX_HASH_VECTOR_SCAN
/* The prefix hashes of the first covered characters of the text, sixteen a step and
 * the last few one at a time. Within a step the sixteen sums are a scan of
 * x[k] = x[k-1] * 997 + c[k] in four doublings, and the hash before the step joins
 * each lane times 997 to the power of its distance: modulo 2^32 the same sums as one
 * character at a time. */
QUORVEX_AVX512 void widePrefix(const char *text, int32_t covered, uint32_t *prefix) {
	const __m512i lanePowers = _mm512_loadu_si512((const void *)(quorvexHashPowers + 1));
	const __m512i p1 = _mm512_set1_epi32((int32_t)quorvexHashPowers[1]);
	const __m512i p2 = _mm512_set1_epi32((int32_t)quorvexHashPowers[2]);
	const __m512i p4 = _mm512_set1_epi32((int32_t)quorvexHashPowers[4]);
	const __m512i p8 = _mm512_set1_epi32((int32_t)quorvexHashPowers[8]);
	const __m512i zero = _mm512_setzero_si512();
	const __m512i last = _mm512_set1_epi32(15);
	__m512i before = _mm512_setzero_si512();
	prefix[0] = 0;
	int32_t i = 0;
	for (; i + 16 <= covered; i += 16) {
		/* Sign-extended, as charValue reads them. */
		__m512i x = _mm512_cvtepi8_epi32(_mm_loadu_si128((const __m128i *)(text + i)));
		x = _mm512_add_epi32(x, _mm512_mullo_epi32(_mm512_alignr_epi32(x, zero, 15), p1));
		x = _mm512_add_epi32(x, _mm512_mullo_epi32(_mm512_alignr_epi32(x, zero, 14), p2));
		x = _mm512_add_epi32(x, _mm512_mullo_epi32(_mm512_alignr_epi32(x, zero, 12), p4));
		x = _mm512_add_epi32(x, _mm512_mullo_epi32(_mm512_alignr_epi32(x, zero, 8), p8));
		const __m512i hashes = _mm512_add_epi32(x, _mm512_mullo_epi32(before, lanePowers));
		_mm512_storeu_si512((void *)(prefix + i + 1), hashes);
		before = _mm512_permutexvar_epi32(last, hashes);
	}
	uint32_t hash = (uint32_t)_mm_cvtsi128_si32(_mm512_castsi512_si128(before));
	for (; i < covered; i++) {
		hash = hash * HASH_MULTIPLIER + charValue(text, i);
		prefix[i + 1] = hash;
	}
}

/* widePrefix eight characters a step, with 256-bit vectors: a lane moves up by a
 * permute and a blend of zeros where the shorter registers have no shift across
 * their halves. */
QUORVEX_AVX2 void vectorPrefix(const char *text, int32_t covered, uint32_t *prefix) {
	const __m256i lanePowers = _mm256_loadu_si256((const __m256i *)(quorvexHashPowers + 1));
	const __m256i p1 = _mm256_set1_epi32((int32_t)quorvexHashPowers[1]);
	const __m256i p2 = _mm256_set1_epi32((int32_t)quorvexHashPowers[2]);
	const __m256i p4 = _mm256_set1_epi32((int32_t)quorvexHashPowers[4]);
	const __m256i up1 = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
	const __m256i up2 = _mm256_setr_epi32(0, 0, 0, 1, 2, 3, 4, 5);
	const __m256i up4 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 3);
	const __m256i last = _mm256_set1_epi32(7);
	const __m256i zero = _mm256_setzero_si256();
	__m256i before = zero;
	prefix[0] = 0;
	int32_t i = 0;
	for (; i + 8 <= covered; i += 8) {
		__m256i x = _mm256_cvtepi8_epi32(_mm_loadl_epi64((const __m128i *)(text + i)));
		x = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, up1), zero, 0x01), p1));
		x = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, up2), zero, 0x03), p2));
		x = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_blend_epi32(_mm256_permutevar8x32_epi32(x, up4), zero, 0x0F), p4));
		const __m256i hashes = _mm256_add_epi32(x, _mm256_mullo_epi32(before, lanePowers));
		_mm256_storeu_si256((__m256i *)(prefix + i + 1), hashes);
		before = _mm256_permutevar8x32_epi32(hashes, last);
	}
	uint32_t hash = (uint32_t)_mm_cvtsi128_si32(_mm256_castsi256_si128(before));
	for (; i < covered; i++) {
		hash = hash * HASH_MULTIPLIER + charValue(text, i);
		prefix[i + 1] = hash;
	}
}
#endif

/* Builds the prefix hashes of the state's text, up to the characters they cover. */
void buildPrefix(quorvexHashWalkState *state) {
	const char *text = state->result->targetUserAgent;
	const int32_t n = textLength(state);
	const int32_t covered = text == NULL ? 0 : (n < QUORVEX_HASH_PREFIX_CHARS ? n : QUORVEX_HASH_PREFIX_CHARS);
	uint32_t *prefix = state->prefix;
	const uint32_t p1 = quorvexHashPowers[1], p2 = quorvexHashPowers[2], p3 = quorvexHashPowers[3];
	const uint32_t p4 = quorvexHashPowers[4];
	state->prefixLength = covered;
#ifdef QUORVEX_HASH_VECTOR_SCAN
	if (state->graph->wideVectorScan) {
		widePrefix(text, covered, prefix);
		return;
	}
	if (state->graph->vectorScan) {
		vectorPrefix(text, covered, prefix);
		return;
	}
#endif
	uint32_t hash = 0;
	prefix[0] = 0;
	int32_t i = 0;
	/* Four characters a step, each prefix from the one four back: one multiply-add on the
	 * chain per four characters instead of one per character. Modulo 2^32 the sums are
	 * those of one character at a time. */
	for (; i + 4 <= covered; i += 4) {
		const uint32_t c0 = charValue(text, i), c1 = charValue(text, i + 1);
		const uint32_t c2 = charValue(text, i + 2), c3 = charValue(text, i + 3);
		prefix[i + 1] = hash * p1 + c0;
		prefix[i + 2] = hash * p2 + c0 * p1 + c1;
		prefix[i + 3] = hash * p3 + c0 * p2 + c1 * p1 + c2;
		hash = hash * p4 + c0 * p3 + c1 * p2 + c2 * p1 + c3;
		prefix[i + 4] = hash;
	}
	for (; i < covered; i++) {
		hash = hash * HASH_MULTIPLIER + charValue(text, i);
		prefix[i + 1] = hash;
	}
}

/* Tests the windows of [first, last] of the text in order and returns the first
 * position for which test(hash, position) is true, or -1. The window at first is
 * tested whenever it fits, even when first > last; the scan stops after the window
 * at last or at the last window that fits. Windows inside the prefix hashes are
 * taken from them; the rest are rolled. */
template <typename Test>
int32_t scanRange(const quorvexHashWalkState *state, const char *text, int32_t n, uint32_t window,
	int32_t first, int32_t last, Test test) {
	if (text == NULL || first < 0 || (int64_t)first + window > n) {
		return -1;
	}
	const uint32_t power = quorvexHashPowers[window];
	/* The last position to test: the scan stops at last or at the last window that
	 * fits, but always tests first. */
	const int64_t stop = (int64_t)last < (int64_t)n - window ? (int64_t)last : (int64_t)n - window;
	int64_t p = first;
	const int64_t tableStop = (int64_t)state->prefixLength - window;
	if (p <= tableStop) {
		const uint32_t *prefix = state->prefix;
		const int64_t end = stop < tableStop ? stop : tableStop;
		for (;; p++) {
			const uint32_t hash = prefix[p + window] - prefix[p] * power;
			if (test(hash, (int32_t)p)) {
				return (int32_t)p;
			}
			if (p >= end) {
				break;
			}
		}
		if (p >= stop) {
			return -1;
		}
		p++;
	}
	uint32_t hash = 0;
	for (int64_t i = p; i < p + window; i++) {
		hash = hash * HASH_MULTIPLIER + charValue(text, i);
	}
	for (;;) {
		if (test(hash, (int32_t)p)) {
			return (int32_t)p;
		}
		if (p >= stop) {
			return -1;
		}
		hash = hash * HASH_MULTIPLIER + charValue(text, p + window) - charValue(text, p) * power;
		p++;
	}
}

/* Index of the record holding the code, or -1. Every index is checked against the
 * record count, so a malformed table cannot lead outside the node; a count below 1
 * (the node's size counts no records then) finds nothing. */
int32_t findCodeInNode(const quorvexHashNode *node, uint32_t code) {
	const quorvexHashNodeHash *hashes = quorvexHashNodeHashes(node);
	const int32_t hashCount = node->hashCount;
	const int32_t tableSize = node->tableSize;
	if (hashCount <= 0) {
		return -1;
	}
	if (tableSize > 0) {
		uint32_t slot = code % (uint32_t)tableSize;
		if (slot >= (uint32_t)hashCount) {
			return -1;
		}
		uint32_t slotCode = hashes[slot].code;
		if (slotCode == code) {
			return (int32_t)slot;
		}
		if (slotCode != 0) {
			return -1;
		}
		int32_t run = hashes[slot].nextOffset;
		if (run <= 0) {
			return -1;
		}
		for (int32_t i = run; i < hashCount && hashes[i].code != 0; i++) {
			if (hashes[i].code == code) {
				return i;
			}
		}
		return -1;
	}
	int32_t low = 0;
	int32_t high = hashCount - 1;
	while (low <= high) {
		int32_t middle = low + (high - low) / 2;
		uint32_t stored = hashes[middle].code;
		if (stored == code) {
			return middle;
		}
		if (stored < code) {
			low = middle + 1;
		} else {
			high = middle - 1;
		}
	}
	return -1;
}

/* Index of the record holding a code within the state's allowed difference of the
 * hash (h, h+1, h-1, h+2, ... in that order), or -1; the distance used goes to
 * *distance. */
int32_t findCodeWithinDifference(const quorvexHashWalkState *state, const quorvexHashNode *node, uint32_t hash,
	int32_t *distance) {
	for (int64_t d = 0; d <= state->allowedDifference; d++) {
		int32_t hit = findCodeInNode(node, hash + (uint32_t)d);
		if (hit < 0 && d > 0) {
			hit = findCodeInNode(node, hash - (uint32_t)d);
		}
		if (hit >= 0) {
			*distance = (int32_t)d;
			return hit;
		}
	}
	return -1;
}

/* The range [first, last] widened by the drift, kept inside the text. */
void widenRange(const quorvexHashWalkState *state, int32_t n, int32_t *first, int32_t *last) {
	const int32_t r = state->allowedDrift;
	*first = *first < r ? 0 : *first - r;
	int64_t widened = (int64_t)*last + r;
	*last = widened >= n ? n - 1 : (int32_t)widened;
}

/* How far outside [first, last] a match at p lies (0 or less inside). */
inline int32_t driftOf(int32_t p, int32_t first, int32_t last) {
	return p < first ? first - p : p - last;
}

/* The scan of [first, last] widened by the drift. */
template <typename Test>
int32_t scanWithDrift(const quorvexHashWalkState *state, const char *text, int32_t n, uint32_t window,
	int32_t first, int32_t last, Test test) {
	int32_t wideFirst = first;
	int32_t wideLast = last;
	widenRange(state, n, &wideFirst, &wideLast);
	return scanRange(state, text, n, window, wideFirst, wideLast, test);
}

bool isExact(const quorvexHashWalkState *state) {
	return state->nodesInWalk < state->breakDepth ||
		(state->allowedDifference == 0 && state->allowedDrift == 0);
}

/* Fetches the node at the offset into the state's item and checks what the walk
 * relies on. False leaves a failure in the exception. */
bool fetchNode(quorvexHashWalkState *state, int32_t offset) {
	if (state->nodeBytes != NULL) {
		state->current = nodeInMemory(state, offset);
		if (state->current == NULL) {
			QUORVEX_EXCEPTION_SET(state->exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
			return false;
		}
	} else {
		quorvexCollectionKey key = { (uint32_t)offset, &quorvexHashKeyTypeNode };
		const quorvexCollection *nodes = state->graph->nodes;
		if (nodes->get(nodes, &key, &state->node, state->exception) == NULL) {
			if (QUORVEX_EXCEPTION_OKAY(state->exception)) {
				QUORVEX_EXCEPTION_SET(state->exception, STATUS_COLLECTION_ITEM_FAILED);
			}
			return false;
		}
		state->current = (const quorvexHashNode *)state->node.data.ptr;
	}
	uint8_t window = currentNode(state)->windowLength;
	if (window == 0 || window > 128) {
		releaseNode(state);
		QUORVEX_EXCEPTION_SET(state->exception, STATUS_BAD_DATA_FORMAT);
		return false;
	}
	return true;
}

void moveToNode(quorvexHashWalkState *state, int32_t offset) {
	releaseNode(state);
	if (offset > 0) {
		if (fetchNode(state, offset)) {
			const quorvexHashNode *node = currentNode(state);
			state->firstPosition = clampPosition((int64_t)state->firstPosition + node->firstPosition);
			state->lastPosition = clampPosition((int64_t)state->lastPosition + node->lastPosition);
		}
	} else if (offset == INT32_MIN) {
		QUORVEX_EXCEPTION_SET(state->exception, STATUS_BAD_DATA_FORMAT);
	} else {
		state->profileOffset = -offset;
		state->complete = true;
	}
}

/* Records a match at position p and moves on to the next offset. */
void matched(quorvexHashWalkState *state, int32_t p, uint32_t window, int32_t nextOffset) {
	quorvexResultHash *result = state->result;
	if (result->matchedUserAgent != NULL) {
		int64_t end = (int64_t)p + window;
		if (end > (int64_t)result->matchedUserAgentLength) {
			end = (int64_t)result->matchedUserAgentLength;
		}
		if (end > p) {
			memcpy(result->matchedUserAgent + p, result->targetUserAgent + p, (size_t)(end - p));
		}
	}
	state->matchedNodes++;
	moveToNode(state, nextOffset);
}

/* A match of a node with the tolerances in force: the window position, the record
 * followed, the difference it used and how far it drifted. */
typedef struct {
	int32_t position;
	int32_t nextOffset;
	int32_t difference;
	int32_t drift;
} ToleranceMatch;

/* Whether the node matches the text over [first, last] in the state's scan mode
 * (exact, difference, drift, or both, as isExact and the allowed tolerances say).
 * Reads the state and changes nothing, so a node can be tried without walking on;
 * the match is described in *match. */
bool findMatch(const quorvexHashWalkState *state, const quorvexHashNode *node, int32_t first, int32_t last,
	ToleranceMatch *match) {
	const char *text = state->result->targetUserAgent;
	const int32_t n = textLength(state);
	const uint32_t window = node->windowLength;
	const quorvexHashNodeHash *hashes = quorvexHashNodeHashes(node);
	const bool exact = isExact(state);
	const bool drift = !exact && state->allowedDrift > 0 && state->allowedDifference == 0;
	int32_t hit = -1;
	int32_t distance = 0;
	int32_t p;
	if (node->hashCount == 1) {
		const uint32_t code = hashes[0].code;
		if (exact) {
			p = scanRange(state, text, n, window, first, last, [&](uint32_t h, int32_t) { return h == code; });
		} else if (!drift) {
			/* The whole range is scanned for the smallest distance; its window is the
			 * one the match reports. */
			uint32_t best = UINT32_MAX;
			int32_t bestPosition = -1;
			scanRange(state, text, n, window, first, last, [&](uint32_t h, int32_t position) {
				int32_t signedDistance = (int32_t)(h - code);
				uint32_t d = signedDistance < 0 ? 0u - (uint32_t)signedDistance : (uint32_t)signedDistance;
				if (d < best) {
					best = d;
					bestPosition = position;
				}
				return false;
			});
			p = -1;
			if (bestPosition >= 0 && best <= (uint32_t)state->allowedDifference) {
				distance = (int32_t)best;
				p = bestPosition;
			}
		} else {
			p = scanWithDrift(state, text, n, window, first, last, [&](uint32_t h, int32_t) { return h == code; });
		}
		hit = 0;
	} else if (exact) {
		p = scanRange(state, text, n, window, first, last, [&](uint32_t h, int32_t) {
			return (hit = findCodeInNode(node, h)) >= 0;
		});
	} else if (!drift) {
		/* Difference alone, or difference with drift: the range is not widened. */
		p = scanRange(state, text, n, window, first, last, [&](uint32_t h, int32_t) {
			return (hit = findCodeWithinDifference(state, node, h, &distance)) >= 0;
		});
	} else {
		p = scanWithDrift(state, text, n, window, first, last, [&](uint32_t h, int32_t) {
			return (hit = findCodeInNode(node, h)) >= 0;
		});
	}
	if (p < 0) {
		return false;
	}
	match->position = p;
	match->nextOffset = hashes[hit].nextOffset;
	match->difference = distance;
	match->drift = drift ? driftOf(p, first, last) : 0;
	return true;
}

/* Evaluates the current node in the state's scan mode and moves on. */
void evaluateNode(quorvexHashWalkState *state) {
	const quorvexHashNode *node = currentNode(state);
	ToleranceMatch match;
	if (findMatch(state, node, state->firstPosition, state->lastPosition, &match)) {
		state->totalDifference += match.difference;
		if (match.drift > state->maxDrift) {
			state->maxDrift = match.drift;
		}
		matched(state, match.position, node->windowLength, match.nextOffset);
	} else {
		moveToNode(state, node->noMatchOffset);
	}
}

/* scanRange with the windows inside the prefix hashes first offered to
 * block(&p, end), which tests whole blocks of them from p, moving p past those it
 * tested, and returns the first position it found or -1; the windows it leaves are
 * tested one by one, then the rest rolled, as scanRange does. */
template <typename Block, typename Test>
int32_t scanRangeByBlocks(const quorvexHashWalkState *state, const char *text, int32_t n, uint32_t window,
	int32_t first, int32_t last, Block block, Test test) {
	const int64_t tableStop = (int64_t)state->prefixLength - window;
	if (text == NULL || first < 0 || (int64_t)first + window > n || first > tableStop) {
		return scanRange(state, text, n, window, first, last, test);
	}
	const int64_t stop = (int64_t)last < (int64_t)n - window ? (int64_t)last : (int64_t)n - window;
	/* first fits and is inside the table: it is tested even when it lies beyond last. */
	const int64_t end = stop < tableStop ? (stop > first ? stop : first) : tableStop;
	int64_t p = first;
	const int64_t found = block(&p, end);
	if (found >= 0) {
		return (int32_t)found;
	}
	const uint32_t power = quorvexHashPowers[window];
	const uint32_t *prefix = state->prefix;
	for (; p <= end; p++) {
		if (test(prefix[p + window] - prefix[p] * power, (int32_t)p)) {
			return (int32_t)p;
		}
	}
	if (end >= stop) {
		return -1;
	}
	/* The windows that end beyond the prefix hashes are rolled. */
	return scanRange(state, text, n, window, (int32_t)(end + 1), last, test);
}

#ifdef QUORVEX_HASH_VECTOR_SCAN
/* Eight windows' hashes from the prefix hashes at p and p + window. The caller keeps
 * p + 7 <= prefixLength - window, so every entry read is built. */
QUORVEX_AVX2 inline __m256i hashesOfEight(const uint32_t *prefix, int64_t p, uint32_t window, __m256i power) {
	const __m256i head = _mm256_loadu_si256((const __m256i *)(prefix + p));
	const __m256i tail = _mm256_loadu_si256((const __m256i *)(prefix + p + window));
	return _mm256_sub_epi32(tail, _mm256_mullo_epi32(head, power));
}

/* The blocks of a single-code node: eight windows compared at once. */
QUORVEX_AVX2 int64_t singleCodeBlocks(const uint32_t *prefix, uint32_t window, int64_t *position, int64_t end,
	uint32_t code) {
	const __m256i power = _mm256_set1_epi32((int32_t)quorvexHashPowers[window]);
	const __m256i wanted = _mm256_set1_epi32((int32_t)code);
	int64_t p = *position;
	for (; p + 7 <= end; p += 8) {
		const __m256i equal = _mm256_cmpeq_epi32(hashesOfEight(prefix, p, window, power), wanted);
		const int hits = _mm256_movemask_ps(_mm256_castsi256_ps(equal));
		if (hits != 0) {
			*position = p;
			return p + __builtin_ctz((unsigned)hits);
		}
	}
	*position = p;
	return -1;
}

/* How a block reads its eight filter words: a filter of one word (nodes of up to two
 * codes) is one broadcast; one of up to sixteen words (up to 32 codes) sits in two
 * registers, copied there once for the node, and eight words are two permutes and a
 * blend; a larger one takes eight plain loads, faster here than a gather, which waits
 * for all its words. The permutes spare the extracts and inserts of the loads, most of
 * a block's instructions. */
enum FilterReach { FILTER_ONE_WORD, FILTER_IN_REGISTERS, FILTER_IN_MEMORY };

/* The blocks of a filtered node: eight windows' filter probes at once, the same probes
 * as quorvexHashNodeFilterProbeOf (the scramble's 64-bit product put together from
 * 32-bit ones); the windows that pass are then tested in order with test(hash,
 * position). */
template <FilterReach Reach, typename Test>
QUORVEX_AVX2 int64_t filteredBlocks(const uint32_t *prefix, uint32_t window, int64_t *position, int64_t end,
	const uint32_t *bits, uint32_t wordMask, Test test) {
	const __m256i power = _mm256_set1_epi32((int32_t)quorvexHashPowers[window]);
	const __m256i scrambleLow = _mm256_set1_epi64x(INT64_C(0x7F4A7C15));
	const __m256i scrambleHigh = _mm256_set1_epi32((int32_t)UINT32_C(0x9E3779B9));
	const __m256i words = _mm256_set1_epi32((int32_t)wordMask);
	const __m256i fiveBits = _mm256_set1_epi32(31);
	const __m256i one = _mm256_set1_epi32(1);
	const int32_t *base = (const int32_t *)bits;
	__m256i lowWords = _mm256_setzero_si256();
	__m256i highWords = _mm256_setzero_si256();
	if (Reach == FILTER_ONE_WORD) {
		lowWords = _mm256_set1_epi32(base[0]);
	} else if (Reach == FILTER_IN_REGISTERS) {
		/* Sixteen words, the filter's own repeated when it has fewer: a word index is
		 * masked to the filter's size, so the copies are never picked, and nothing is
		 * read beyond the filter. */
		int32_t all[16];
		for (uint32_t i = 0; i < 16; i++) {
			all[i] = base[i & wordMask];
		}
		lowWords = _mm256_loadu_si256((const __m256i *)all);
		highWords = _mm256_loadu_si256((const __m256i *)(all + 8));
	}
	int64_t p = *position;
	for (; p + 7 <= end; p += 8) {
		const __m256i h = hashesOfEight(prefix, p, window, power);
		/* h times the scramble, low and high 32 bits of each 64-bit product. */
		const __m256i even = _mm256_mul_epu32(h, scrambleLow);
		const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(h, 32), scrambleLow);
		const __m256i low = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
		const __m256i mask = _mm256_or_si256(_mm256_or_si256(
			_mm256_sllv_epi32(one, _mm256_and_si256(low, fiveBits)),
			_mm256_sllv_epi32(one, _mm256_and_si256(_mm256_srli_epi32(low, 5), fiveBits))),
			_mm256_sllv_epi32(one, _mm256_and_si256(_mm256_srli_epi32(low, 10), fiveBits)));
		__m256i got;
		if (Reach == FILTER_ONE_WORD) {
			got = lowWords;
		} else {
			const __m256i high = _mm256_add_epi32(_mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA),
				_mm256_mullo_epi32(h, scrambleHigh));
			const __m256i at = _mm256_and_si256(high, words);
			if (Reach == FILTER_IN_REGISTERS) {
				/* Words 8 to 15 where bit 3 of the index is set (it is the sign bit after
				 * the shift, which the blend reads). */
				got = _mm256_castps_si256(_mm256_blendv_ps(
					_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(lowWords, at)),
					_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(highWords, at)),
					_mm256_castsi256_ps(_mm256_slli_epi32(at, 28))));
			} else {
				uint32_t each[8];
				_mm256_storeu_si256((__m256i *)each, at);
				got = _mm256_set_epi32(base[each[7]], base[each[6]], base[each[5]], base[each[4]],
					base[each[3]], base[each[2]], base[each[1]], base[each[0]]);
			}
		}
		unsigned passes = (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(
			_mm256_cmpeq_epi32(_mm256_and_si256(got, mask), mask)));
		if (passes != 0) {
			uint32_t each[8];
			_mm256_storeu_si256((__m256i *)each, h);
			for (; passes != 0; passes &= passes - 1) {
				const int k = __builtin_ctz(passes);
				if (test(each[k], (int32_t)(p + k))) {
					*position = p;
					return p + k;
				}
			}
		}
	}
	*position = p;
	return -1;
}
/* The same blocks sixteen windows wide, where the processor has 512-bit vectors
 * (quorvexHashGraph.wideVectorScan), and every window up to end tested by them: the
 * last block's lanes beyond end are masked off, which spares the one-at-a-time loop
 * and its mispredicted exit at each node. Every entry read is built, as the caller
 * keeps end <= prefixLength - window. */
QUORVEX_AVX512 inline __m512i hashesOfSixteen(const uint32_t *prefix, int64_t p, uint32_t window, __m512i power,
	__mmask16 lanes) {
	const __m512i head = _mm512_maskz_loadu_epi32(lanes, (const void *)(prefix + p));
	const __m512i tail = _mm512_maskz_loadu_epi32(lanes, (const void *)(prefix + p + window));
	return _mm512_sub_epi32(tail, _mm512_mullo_epi32(head, power));
}

/* The lanes of the block at p that lie at or before end: all sixteen but in the last
 * block, whose lanes beyond end are neither read nor tested. */
inline __mmask16 lanesUpTo(int64_t p, int64_t end) {
	return p + 15 <= end ? (__mmask16)0xFFFF : (__mmask16)((1u << (end - p + 1)) - 1);
}

QUORVEX_AVX512 int64_t singleCodeWideBlocks(const uint32_t *prefix, uint32_t window, int64_t *position, int64_t end,
	uint32_t code) {
	const __m512i power = _mm512_set1_epi32((int32_t)quorvexHashPowers[window]);
	const __m512i wanted = _mm512_set1_epi32((int32_t)code);
	int64_t p = *position;
	for (; p <= end; p += 16) {
		const __mmask16 lanes = lanesUpTo(p, end);
		const unsigned hits = (unsigned)_mm512_mask_cmpeq_epi32_mask(lanes, hashesOfSixteen(prefix, p, window, power, lanes),
			wanted);
		if (hits != 0) {
			*position = p;
			return p + __builtin_ctz(hits);
		}
	}
	*position = p;
	return -1;
}

/* A filter of up to 32 words sits in two registers (one permute picks sixteen
 * words); a larger one is gathered. */
enum WideFilterReach { WIDE_ONE_WORD, WIDE_IN_REGISTERS, WIDE_IN_MEMORY };

template <WideFilterReach Reach, typename Test>
QUORVEX_AVX512 int64_t filteredWideBlocks(const uint32_t *prefix, uint32_t window, int64_t *position, int64_t end,
	const uint32_t *bits, uint32_t wordMask, Test test) {
	const __m512i power = _mm512_set1_epi32((int32_t)quorvexHashPowers[window]);
	const __m512i scrambleLow = _mm512_set1_epi64(INT64_C(0x7F4A7C15));
	const __m512i scrambleHigh = _mm512_set1_epi32((int32_t)UINT32_C(0x9E3779B9));
	const __m512i words = _mm512_set1_epi32((int32_t)wordMask);
	const __m512i fiveBits = _mm512_set1_epi32(31);
	const __m512i one = _mm512_set1_epi32(1);
	const int32_t *base = (const int32_t *)bits;
	__m512i lowWords = _mm512_setzero_si512();
	__m512i highWords = _mm512_setzero_si512();
	if (Reach == WIDE_ONE_WORD) {
		lowWords = _mm512_set1_epi32(base[0]);
	} else if (Reach == WIDE_IN_REGISTERS) {
		/* The filter's own words repeated up to 32: an index is masked to the
		 * filter's size, so the copies are never picked. */
		int32_t all[32];
		for (uint32_t i = 0; i < 32; i++) {
			all[i] = base[i & wordMask];
		}
		lowWords = _mm512_loadu_si512((const void *)all);
		highWords = _mm512_loadu_si512((const void *)(all + 16));
	}
	int64_t p = *position;
	for (; p <= end; p += 16) {
		const __mmask16 lanes = lanesUpTo(p, end);
		const __m512i h = hashesOfSixteen(prefix, p, window, power, lanes);
		/* The probe of quorvexHashNodeFilterProbeOf: the low and high 32 bits of the
		 * 64-bit product of h and the scramble, from 32-bit products. */
		const __m512i even = _mm512_mul_epu32(h, scrambleLow);
		const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(h, 32), scrambleLow);
		const __m512i low = _mm512_mask_blend_epi32((__mmask16)0xAAAA, even, _mm512_slli_epi64(odd, 32));
		const __m512i mask = _mm512_ternarylogic_epi32(
			_mm512_sllv_epi32(one, _mm512_and_si512(low, fiveBits)),
			_mm512_sllv_epi32(one, _mm512_and_si512(_mm512_srli_epi32(low, 5), fiveBits)),
			_mm512_sllv_epi32(one, _mm512_and_si512(_mm512_srli_epi32(low, 10), fiveBits)), 0xFE);
		__m512i got;
		if (Reach == WIDE_ONE_WORD) {
			got = lowWords;
		} else {
			const __m512i high = _mm512_add_epi32(
				_mm512_mask_blend_epi32((__mmask16)0xAAAA, _mm512_srli_epi64(even, 32), odd),
				_mm512_mullo_epi32(h, scrambleHigh));
			const __m512i at = _mm512_and_si512(high, words);
			if (Reach == WIDE_IN_REGISTERS) {
				got = _mm512_permutex2var_epi32(lowWords, at, highWords);
			} else {
				got = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, at, (const void *)base, 4);
			}
		}
		unsigned passes = (unsigned)_mm512_mask_cmpeq_epi32_mask(lanes, _mm512_and_si512(got, mask), mask);
		if (passes != 0) {
			uint32_t each[16];
			_mm512_storeu_si512((void *)each, h);
			for (; passes != 0; passes &= passes - 1) {
				const int k = __builtin_ctz(passes);
				if (test(each[k], (int32_t)(p + k))) {
					*position = p;
					return p + k;
				}
			}
		}
	}
	*position = p;
	return -1;
}
#endif

/* The windows of an exact scan of a node of more than one code: the first window
 * whose hash is one of them, with the index of its record in hit, or -1. The
 * lookup is chosen once for the node rather than at each window, with the same
 * bound checks as findCodeInNode. */
int32_t scanNodeExactly(const quorvexHashWalkState *state, const quorvexHashNode *node, const char *text,
	int32_t n, int32_t first, int32_t last, int32_t *hit, const quorvexHashNodeFilter *filter = NULL) {
	const quorvexHashNodeHash *hashes = quorvexHashNodeHashes(node);
	const uint32_t window = node->windowLength;
	const int32_t hashCount = node->hashCount;
	if (hashCount <= 0) {
		return -1;
	}
	if (node->tableSize <= 0) {
		return scanRange(state, text, n, window, first, last, [&](uint32_t h, int32_t) {
			return (*hit = findCodeInNode(node, h)) >= 0;
		});
	}
	const uint32_t tableSize = (uint32_t)node->tableSize;
	if (filter != NULL) {
		/* The filter's fields in locals: the compiler cannot tell that the text and the
		 * hit index do not alias them. */
		const uint32_t *bits = filter->bits;
		const uint32_t wordMask = filter->wordMask;
		auto test = [&, bits, wordMask](uint32_t h, int32_t) {
			const quorvexHashNodeFilterProbe probe = quorvexHashNodeFilterProbeOf(h, wordMask);
			if ((bits[probe.word] & probe.mask) != probe.mask) {
				return false;
			}
			return (*hit = findCodeInNode(node, h)) >= 0;
		};
#ifdef QUORVEX_HASH_VECTOR_SCAN
		if (state->graph->vectorScan) {
			auto confirm = [&](uint32_t h, int32_t) { return (*hit = findCodeInNode(node, h)) >= 0; };
			const bool wide = state->graph->wideVectorScan;
			return scanRangeByBlocks(state, text, n, window, first, last, [&](int64_t *p, int64_t end) {
				if (wide) {
					return wordMask == 0 ?
						filteredWideBlocks<WIDE_ONE_WORD>(state->prefix, window, p, end, bits, wordMask, confirm)
						: wordMask < 32 ? filteredWideBlocks<WIDE_IN_REGISTERS>(state->prefix, window, p, end, bits, wordMask, confirm)
						: filteredWideBlocks<WIDE_IN_MEMORY>(state->prefix, window, p, end, bits, wordMask, confirm);
				}
				if (*p + 7 > end) {
					return (int64_t)-1;
				}
				return wordMask == 0 ? filteredBlocks<FILTER_ONE_WORD>(state->prefix, window, p, end, bits, wordMask, confirm)
					: wordMask < 16 ? filteredBlocks<FILTER_IN_REGISTERS>(state->prefix, window, p, end, bits, wordMask, confirm)
					: filteredBlocks<FILTER_IN_MEMORY>(state->prefix, window, p, end, bits, wordMask, confirm);
			}, test);
		}
#endif
		return scanRange(state, text, n, window, first, last, test);
	}
	return scanRange(state, text, n, window, first, last, [&](uint32_t h, int32_t) {
		const uint32_t slot = h % tableSize;
		if (slot >= (uint32_t)hashCount) {
			return false;
		}
		const uint32_t slotCode = hashes[slot].code;
		if (slotCode == h) {
			*hit = (int32_t)slot;
			return true;
		}
		if (slotCode != 0 || hashes[slot].nextOffset <= 0) {
			return false;
		}
		for (int32_t i = hashes[slot].nextOffset; i < hashCount && hashes[i].code != 0; i++) {
			if (hashes[i].code == h) {
				*hit = i;
				return true;
			}
		}
		return false;
	});
}

/* A node evaluated with no tolerance in force. */
void evaluateExactly(quorvexHashWalkState *state) {
	const quorvexHashNode *node = currentNode(state);
	const quorvexHashNodeHash *hashes = quorvexHashNodeHashes(node);
	const char *text = state->result->targetUserAgent;
	const int32_t n = textLength(state);
	int32_t hit = 0;
	int32_t p;
	if (node->hashCount == 1) {
		const uint32_t code = hashes[0].code;
		p = scanRange(state, text, n, node->windowLength, state->firstPosition, state->lastPosition,
			[&](uint32_t h, int32_t) { return h == code; });
	} else {
		p = scanNodeExactly(state, node, text, n, state->firstPosition, state->lastPosition, &hit);
	}
	if (p >= 0) {
		matched(state, p, node->windowLength, hashes[hit].nextOffset);
	} else {
		moveToNode(state, node->noMatchOffset);
	}
}

/* A whole walk with no tolerance in force over a memory nodes collection, from
 * the current node: evaluateExactly and moveToNode with the walk's positions,
 * counts and text kept in locals, and the same checks, counts and failures. */
void walkExactlyInMemory(quorvexHashWalkState *state) {
	quorvexResultHash *result = state->result;
	const char *text = result->targetUserAgent;
	const int32_t n = textLength(state);
	char *matchedText = result->matchedUserAgent;
	const int64_t matchedCapacity = (int64_t)result->matchedUserAgentLength;
	const uint32_t maxNodes = state->graph->maxNodesInWalk;
	const quorvexHashNodeFilters *filters = state->graph->filters;
	const bool vectorScan = state->graph->vectorScan;
	const bool wideVectorScan = state->graph->wideVectorScan;
	const quorvexHashNode *node = state->current;
	int32_t first = state->firstPosition;
	int32_t last = state->lastPosition;
	int32_t nodes = state->nodesInWalk;
	int32_t matchedCount = 0;
	for (;;) {
		if ((uint32_t)nodes >= maxNodes) {
			/* More nodes than the collection holds: the offsets form a cycle. */
			QUORVEX_EXCEPTION_SET(state->exception, STATUS_BAD_DATA_FORMAT);
			break;
		}
		const quorvexHashNodeHash *hashes = quorvexHashNodeHashes(node);
		const uint32_t window = node->windowLength;
		prefetchNode(state, filters, node->noMatchOffset);
		int32_t hit = 0;
		int32_t p;
		if (node->hashCount == 1) {
			const uint32_t code = hashes[0].code;
			auto test = [code](uint32_t h, int32_t) { return h == code; };
#ifdef QUORVEX_HASH_VECTOR_SCAN
			if (vectorScan) {
				p = scanRangeByBlocks(state, text, n, window, first, last, [&](int64_t *at, int64_t end) {
					return wideVectorScan ? singleCodeWideBlocks(state->prefix, window, at, end, code)
						: singleCodeBlocks(state->prefix, window, at, end, code);
				}, test);
			} else
#endif
			p = scanRange(state, text, n, window, first, last, test);
		} else {
			const quorvexHashNodeFilter *filter = NULL;
			if (filters != NULL && node->hashCount >= QUORVEX_HASH_NODE_FILTER_MIN_CODES) {
				filter = quorvexHashNodeFiltersFind(filters, (uint32_t)((const uint8_t *)node - state->nodeBytes));
			}
			p = scanNodeExactly(state, node, text, n, first, last, &hit, filter);
		}
		int32_t next;
		if (p >= 0) {
			if (matchedText != NULL) {
				const int64_t end = (int64_t)p + window < matchedCapacity ? (int64_t)p + window : matchedCapacity;
				if (end > p) {
					memcpy(matchedText + p, text + p, (size_t)(end - p));
				}
			}
			matchedCount++;
			next = hashes[hit].nextOffset;
			/* The header and the filter slot at once, rather than one read after the other. */
			prefetchNode(state, filters, next);
		} else {
			next = node->noMatchOffset;
		}
		nodes++;
		if (next <= 0) {
			node = NULL;
			if (next == INT32_MIN) {
				QUORVEX_EXCEPTION_SET(state->exception, STATUS_BAD_DATA_FORMAT);
			} else {
				state->profileOffset = -next;
				state->complete = true;
			}
			break;
		}
		node = nodeInMemory(state, next);
		if (node == NULL) {
			QUORVEX_EXCEPTION_SET(state->exception, STATUS_COLLECTION_OFFSET_OUT_OF_RANGE);
			break;
		}
		if (node->windowLength == 0 || node->windowLength > 128) {
			node = NULL;
			QUORVEX_EXCEPTION_SET(state->exception, STATUS_BAD_DATA_FORMAT);
			break;
		}
		first = clampPosition((int64_t)first + node->firstPosition);
		last = clampPosition((int64_t)last + node->lastPosition);
	}
	state->current = node;
	state->firstPosition = first;
	state->lastPosition = last;
	state->iterations += nodes - state->nodesInWalk;
	state->nodesInWalk = nodes;
	state->matchedNodes += matchedCount;
}

/* Walks on from the current node until a leaf, a failure or more nodes than a walk
 * can hold without a cycle. */
void walkOn(quorvexHashWalkState *state, bool exact) {
	for (;;) {
		if ((uint32_t)state->nodesInWalk >= state->graph->maxNodesInWalk) {
			/* More nodes than the collection holds: the offsets form a cycle. */
			QUORVEX_EXCEPTION_SET(state->exception, STATUS_BAD_DATA_FORMAT);
			break;
		}
		if (exact) {
			evaluateExactly(state);
		} else {
			evaluateNode(state);
		}
		state->iterations++;
		state->nodesInWalk++;
		if (state->complete || QUORVEX_EXCEPTION_FAILED(state->exception)) {
			break;
		}
	}
}

/* One walk from the root at the offset. True when it matched at least one node. */
bool processFromRoot(quorvexHashWalkState *state, int32_t rootOffset) {
	const int32_t matchedBefore = state->matchedNodes;
	state->nodesInWalk = 0;
	if (state->prefixLength < 0) {
		buildPrefix(state);
	}
	releaseNode(state);
	if (!fetchNode(state, rootOffset)) {
		return false;
	}
	state->firstPosition = currentNode(state)->firstPosition;
	state->lastPosition = currentNode(state)->lastPosition;
	state->complete = false;
	const bool exact = state->allowedDifference == 0 && state->allowedDrift == 0;
	if (exact && state->nodeBytes != NULL) {
		walkExactlyInMemory(state);
	} else {
		walkOn(state, exact);
	}
	releaseNode(state);
	return QUORVEX_EXCEPTION_OKAY(state->exception) && state->matchedNodes > matchedBefore;
}

/* Adds to the state's iterations, which stop at the largest signed 32-bit value. */
void addIterations(quorvexHashWalkState *state, int64_t count) {
	const int64_t total = (int64_t)state->iterations + count;
	state->iterations = total > INT32_MAX ? INT32_MAX : (int32_t)total;
}

/* The repeats, after an exact walk of depth nodes that matched nothing, of the walk
 * for breakDepth depth, depth-1, ..., 1 with the tolerances given, stopping at the
 * first that matches. Returns true when one matched.
 *
 * The repeat with breakDepth b evaluates the first b nodes exactly, so it retraces
 * the exact walk (no-match branches only) to its node b and applies the tolerances
 * from there on. Where node b does not match with them, the repeat goes on to node
 * b+1 in the state the repeat for b+1 met it in, and fails as that one failed: a
 * node that does not match changes nothing but the counts. So the first repeat to
 * match is the one for the deepest node of the exact walk that matches with the
 * tolerances. One pass along the exact walk finds that node; the walk is then
 * resumed from it as its repeat would have walked, and the iterations of the
 * repeats made before it and of its retraced part are counted as if walked. A
 * detection's work is so linear in the depth of the walk, where a repeat of every
 * depth in turn made a long chain that matches nothing cost its depth squared. */
bool repeatWalks(quorvexHashWalkState *state, int32_t rootOffset, int32_t depth, int32_t difference, int32_t drift) {
	bool found = false;
	state->allowedDifference = difference;
	state->allowedDrift = drift;
	state->breakDepth = 0;
	int32_t deepest = -1;
	int32_t deepestOffset = 0;
	int32_t deepestFirst = 0;
	int32_t deepestLast = 0;
	releaseNode(state);
	if (depth > 0 && fetchNode(state, rootOffset)) {
		int32_t first = currentNode(state)->firstPosition;
		int32_t last = currentNode(state)->lastPosition;
		for (int32_t i = 1; i < depth; i++) {
			const int32_t next = currentNode(state)->noMatchOffset;
			releaseNode(state);
			if (next <= 0 || !fetchNode(state, next)) {
				/* The exact walk went this way, so only a failed read ends it here. */
				if (QUORVEX_EXCEPTION_OKAY(state->exception)) {
					QUORVEX_EXCEPTION_SET(state->exception, STATUS_COLLECTION_ITEM_FAILED);
				}
				break;
			}
			const quorvexHashNode *node = currentNode(state);
			first = clampPosition((int64_t)first + node->firstPosition);
			last = clampPosition((int64_t)last + node->lastPosition);
			ToleranceMatch match;
			if (findMatch(state, node, first, last, &match)) {
				deepest = i;
				deepestOffset = next;
				deepestFirst = first;
				deepestLast = last;
			}
		}
		releaseNode(state);
	}
	if (QUORVEX_EXCEPTION_OKAY(state->exception)) {
		if (deepest < 0) {
			/* depth repeats of depth nodes each, none matching. */
			addIterations(state, (int64_t)depth * depth);
		} else {
			/* The repeats for depth .. deepest+1 failed; the one for deepest retraces
			 * deepest nodes and goes on from its node deepest. */
			addIterations(state, (int64_t)(depth - deepest) * depth + deepest);
			const int32_t matchedBefore = state->matchedNodes;
			state->breakDepth = deepest;
			state->nodesInWalk = deepest;
			if (fetchNode(state, deepestOffset)) {
				state->firstPosition = deepestFirst;
				state->lastPosition = deepestLast;
				state->complete = false;
				walkOn(state, false);
			}
			releaseNode(state);
			found = QUORVEX_EXCEPTION_OKAY(state->exception) && state->matchedNodes > matchedBefore;
		}
	}
	state->allowedDifference = 0;
	state->allowedDrift = 0;
	state->breakDepth = INT32_MAX;
	return found;
}

bool walkWithTolerances(quorvexHashWalkState *state, int32_t rootOffset) {
	if (processFromRoot(state, rootOffset)) {
		return true;
	}
	if (QUORVEX_EXCEPTION_FAILED(state->exception)) {
		return false;
	}
	const int32_t depth = state->nodesInWalk;
	const int32_t difference = state->graph->difference;
	const int32_t drift = state->graph->drift;
	if (difference > 0 && repeatWalks(state, rootOffset, depth, difference, 0)) {
		return true;
	}
	if (drift > 0 && QUORVEX_EXCEPTION_OKAY(state->exception) &&
		repeatWalks(state, rootOffset, depth, 0, drift)) {
		return true;
	}
	if (difference > 0 && drift > 0 && QUORVEX_EXCEPTION_OKAY(state->exception)) {
		return repeatWalks(state, rootOffset, depth, difference, drift);
	}
	return false;
}

} // namespace


bool quorvexHashVectorScanAvailable(void) {
#ifdef QUORVEX_HASH_VECTOR_SCAN
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2");
#else
	return false;
#endif
}

bool quorvexHashWideVectorScanAvailable(void) {
#ifdef QUORVEX_HASH_VECTOR_SCAN
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
		__builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
#else
	return false;
#endif
}

uint32_t quorvexHashWindow(const char *text, uint32_t length) {
	uint32_t hash = 0;
	for (uint32_t i = 0; i < length; i++) {
		hash = hash * HASH_MULTIPLIER + charValue(text, i);
	}
	return hash;
}

void quorvexHashWalkStateInit(
	quorvexHashWalkState *state,
	const quorvexHashGraph *graph,
	quorvexResultHash *result,
	quorvexException *exception) {
	memset(state, 0, offsetof(quorvexHashWalkState, prefixLength));
	state->prefixLength = -1;
	state->result = result;
	state->graph = graph;
	state->breakDepth = INT32_MAX;
	quorvexCollectionItemInit(&state->node);
	state->nodeBytes = quorvexCollectionMemoryVariableBytes(graph->nodes);
	state->nodeBytesSize = state->nodeBytes == NULL ? 0 : graph->nodes->size;
	QUORVEX_EXCEPTION_CLEAR(&state->localException);
	state->exception = exception != NULL ? exception : &state->localException;
}

bool quorvexHashGraphEvaluateRoots(
	quorvexHashWalkState *state,
	uint32_t componentIndex,
	const quorvexComponent *component,
	const quorvexHashRootNodes *roots) {
	const quorvexHashGraph *graph = state->graph;
	if (graph->usePerformanceGraph && walkWithTolerances(state, roots->performanceRoot)) {
		state->performanceMatches++;
		return true;
	}
	if (QUORVEX_EXCEPTION_FAILED(state->exception)) {
		return false;
	}
	if (graph->usePredictiveGraph && walkWithTolerances(state, roots->predictiveRoot)) {
		state->predictiveMatches++;
		return true;
	}
	if (QUORVEX_EXCEPTION_OKAY(state->exception) && graph->allowUnmatched) {
		state->result->profileOffsets[componentIndex] = component->defaultProfileOffset;
	}
	return false;
}

void quorvexHashGraphCompleteResult(quorvexHashWalkState *state) {
	quorvexResultHash *result = state->result;
	result->iterations = state->iterations;
	result->difference = state->totalDifference;
	result->drift = state->maxDrift;
	result->matchedNodes = state->matchedNodes;
	if (result->matchedUserAgent != NULL) {
		size_t n = result->targetUserAgent == NULL ? 0 : result->targetUserAgentLength;
		result->matchedUserAgent[n < result->matchedUserAgentLength ? n : result->matchedUserAgentLength] = '\0';
	}
	if (state->matchedNodes == 0) {
		result->method = MATCH_METHOD_NONE;
	} else if (state->predictiveMatches == 0) {
		result->method = MATCH_METHOD_PERFORMANCE;
	} else if (state->performanceMatches == 0) {
		result->method = MATCH_METHOD_PREDICTIVE;
	} else {
		result->method = MATCH_METHOD_COMBINED;
	}
}
