/* The evidence reader of the direct addon: from what a server holds for one request
 * to the texts of the evidence keys the data set reads.
 *
 * An EvidenceTable lists those keys (lower-case "prefix.field") with a slot each; it
 * belongs to one data set and never changes. RequestTexts holds one request's text per
 * slot and belongs to one call. readRequest fills the texts from a headers or evidence
 * object: the object's properties (which may run getters or Proxy traps, and so any
 * JavaScript, a nested detection too) are only ever written into the call's own
 * texts, never into anything shared.
 *
 * The rules, which lib/evidence.js follows for the object interface as well:
 * - names in any letter case (ASCII folding only); unprefixed names are headers;
 * - a header value is a string or an array of strings joined with ", " (the Cookie
 *   header with "; "); of two spellings of one key the later wins;
 * - cookies come from the Cookie header as RFC 6265 sends them: pairs split on ';',
 *   name and value split at the first '=' and trimmed of spaces and tabs, quotes and
 *   percent signs kept, pairs without '=' or without a name skipped;
 * - a query string is read as URLSearchParams reads it: pairs split on '&', '+' as a
 *   space, percent-escapes as bytes, and the bytes as UTF-8 with each invalid sequence
 *   one U+FFFD;
 * - of repeated cookies or query parameters the first wins, and an explicit
 *   "cookie."/"query." key wins over both;
 * - every text is cut at its first zero character, as the engine reads texts. */
#ifndef QVX_DIRECT_EVIDENCE_READER_HPP
#define QVX_DIRECT_EVIDENCE_READER_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <node_api.h>

#include "evidence.h"

namespace qvx_direct {

// No evidence key the engine reads is longer; longer names are skipped unread.
constexpr size_t maxKeyBytes = 256;

struct EvidenceSlot {
	quorvexEvidencePrefix prefix;
	std::string field;   // the key without its prefix, lower case
	std::string key;     // "prefix.field"
	uint32_t hintBit;    // the hint's bit in the mask of hints present, 0 for no hint
};

// Hashes texts and views of texts alike, so a key is looked up without a copy.
struct TextHash {
	using is_transparent = void;
	size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct EvidenceTable {
	std::vector<EvidenceSlot> slots;
	std::unordered_map<std::string, int, TextHash, std::equal_to<>> byKey;
	int cookieSlot = -1;  // "header.cookie" when the engine reads the header itself

	// Adds a lower-case "prefix.field" key; keys of other prefixes and repeats are left out.
	void add(const std::string &key, uint32_t hintBit);
	int find(std::string_view key) const {
		auto found = byKey.find(key);
		return found == byKey.end() ? -1 : found->second;
	}
};

struct RequestTexts {
	std::vector<std::string> values;  // per slot
	std::vector<uint8_t> filled;      // per slot
	std::vector<int> filledList;      // the filled slots, in filling order

	void reset(size_t slots);
	void clear();
	// The slot's text for writing; marks it filled.
	std::string &fill(int slot);
	bool isFilled(int slot) const { return filled[(size_t)slot] != 0; }
	// Cuts the slot's text at its first zero character.
	void cutAtZero(int slot);
};

// Adds the cookies of a Cookie header value to the texts' unfilled cookie slots.
void addCookies(const EvidenceTable &table, std::string_view header, RequestTexts &texts);

// Adds the parameters of a query string (without '?') to the texts' unfilled query slots.
void addQuery(const EvidenceTable &table, std::string_view query, RequestTexts &texts);

// Decodes one name or value of a query string into `out` (see above).
void decodeQueryPart(std::string_view part, std::string &out);

// Reads the input (a headers, request-headers or evidence object; `keys` its own
// enumerable keys when the caller has them, else null; `query` a query string, or
// null or undefined) into the texts. With keys the caller vouches that the input is an
// object and not an array; without, the input is checked. False with a JavaScript
// exception pending on failure.
bool readRequest(napi_env env, const EvidenceTable &table, napi_value input, napi_value keys, napi_value query,
	RequestTexts &texts);

// Reads `count` napi values, name then value in turn, as readRequest reads those keys
// of an object: for a caller that has read the values of the keys it kept already (a
// name that is not a string is skipped). False with a JavaScript exception pending.
bool readPairs(napi_env env, const EvidenceTable &table, const napi_value *pairs, size_t count, napi_value query,
	RequestTexts &texts);

}  // namespace qvx_direct

#endif
