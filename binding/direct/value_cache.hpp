/* The value cache of the direct addon: JavaScript values made once and given again
 * while the data set they come from serves.
 *
 * - Result arrays, keyed by the profile offsets that answer for each component of a
 *   detection without overrides: those alone decide the values. The key is held in
 *   the entry itself, so a lookup compares it without following another pointer.
 * - Component arrays: the values of the result properties of one component, keyed by
 *   the component and the offset of the profile that answers for it. A new result
 *   array is put together from them (by an assembling function made for the data set's
 *   layout), so on a long tail, where whole devices seldom repeat but platforms,
 *   browsers and crawlers do, most values of a new device are not read again.
 *
 * A result array is held by JavaScript, in an array of the detector's, and the cache
 * gives its position there (PositionCache): a hit costs the caller one load. A
 * component array is held by a Node-API reference (GenerationCache), since it is
 * wanted inside the addon. Such a reference holds objects only (up to Node-API 9, and
 * for an addon built for it on every later Node), so single texts are not cached: a
 * reference to a string fails, and keeping texts in a JavaScript array read back with
 * napi_get_element costs more per lookup than making the string anew.
 *
 * The cache is bounded: two generations of at most `capacity` entries each, each an
 * open-addressed table that holds its keys in its slots. A value found in the older
 * generation moves into the newer; when the newer one is full, the older one is
 * dropped and the newer becomes the older. Popular values stay, and a long tail of
 * distinct requests cannot fill the cache for good.
 *
 * A cache belongs to one data set: when the data set is replaced, `retire` drops
 * everything it holds, so no profile offset of a retired data set can answer for the
 * new one. Used only on the JavaScript thread of its environment. */
#ifndef QVX_DIRECT_VALUE_CACHE_HPP
#define QVX_DIRECT_VALUE_CACHE_HPP

#include <cstdint>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include <node_api.h>

namespace qvx_direct {

// One generation of a cache: an open-addressed table at most half full, the keys in
// its slots with what they hold (`Payload`, whose value-initialised form marks a free
// slot), so a lookup touches one slot (or a few neighbours) and no node elsewhere.
// Entries are never removed one by one, only all at once.
template <typename Key, typename Payload>
class OpenTable {
public:
	size_t size() const { return used; }

	// Starts the load of the key's first slot, for a find soon after.
	void prefetch(size_t h) const {
		if (!slots.empty()) __builtin_prefetch(&slots[spread(h)]);
	}

	// The payload of the key; null when the key is not there.
	const Payload *find(const Key &key, size_t h) const {
		if (slots.empty()) return nullptr;
		for (size_t i = spread(h);; i = (i + 1) & mask) {
			const Slot &s = slots[i];
			if (s.payload == Payload{}) return nullptr;
			if (s.key == key) return &s.payload;
		}
	}

	// False (nothing kept) when the key is there already, the table holds its capacity
	// (it stays at most half full, so a probe always ends) or memory is short.
	bool insert(const Key &key, size_t h, Payload payload, size_t capacity) {
		if (used >= capacity) return false;
		if (slots.empty()) {
			size_t n = 16;
			while (n < capacity * 2) n *= 2;
			try {
				slots.resize(n);
			}
			catch (const std::bad_alloc &) {
				return false;
			}
			mask = n - 1;
		}
		for (size_t i = spread(h);; i = (i + 1) & mask) {
			Slot &s = slots[i];
			if (s.payload == Payload{}) {
				s.key = key;
				s.payload = payload;
				used++;
				return true;
			}
			if (s.key == key) return false;
		}
	}

	// Calls each(payload) for every entry, then frees them all; the slots stay for the
	// next generation.
	template <typename Each>
	void clear(Each each) {
		if (used == 0) return;
		for (Slot &s : slots) {
			if (!(s.payload == Payload{})) each(s.payload);
			s = Slot();
		}
		used = 0;
	}

private:
	struct Slot {
		Key key{};
		Payload payload{};
	};

	// The slot a hash starts at: the high bits of a multiplicative mix, so that hashes
	// that differ only in their low bits (addresses) spread over the table.
	size_t spread(size_t h) const { return (size_t)(((uint64_t)h * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

	std::vector<Slot> slots;
	size_t mask = 0;
	size_t used = 0;
};

// Values held by Node-API references.
template <typename Key, typename Hash = std::hash<Key>>
class GenerationCache {
public:
	explicit GenerationCache(size_t capacity) : capacity(capacity) {}
	GenerationCache(const GenerationCache &) = delete;
	GenerationCache &operator=(const GenerationCache &) = delete;
	~GenerationCache() { replaced(); }

	// The cached value of the key into *out; false when there is none.
	bool find(napi_env env, const Key &key, napi_value *out) {
		const size_t h = Hash()(key);
		const napi_ref *ref = newer.find(key, h);
		if (ref != nullptr) return napi_get_reference_value(env, *ref, out) == napi_ok && *out != nullptr;
		if ((ref = older.find(key, h)) == nullptr ||
			napi_get_reference_value(env, *ref, out) != napi_ok || *out == nullptr) {
			return false;
		}
		add(env, key, *out);
		return true;
	}

	// Caches the value under the key (which find did not have).
	void add(napi_env env, const Key &key, napi_value value) {
		if (newer.size() >= capacity) {
			drop(older);
			std::swap(older, newer);
		}
		napi_ref ref = nullptr;
		if (napi_create_reference(env, value, 1, &ref) != napi_ok) return;
		this->env = env;
		if (!newer.insert(key, Hash()(key), ref, capacity)) napi_delete_reference(env, ref);
	}

	// Drops every value: the data set they come from is replaced or goes.
	void replaced() {
		drop(newer);
		drop(older);
	}

	size_t size() const { return newer.size() + older.size(); }

private:
	void drop(OpenTable<Key, napi_ref> &table) {
		table.clear([this](napi_ref ref) {
			if (env != nullptr) napi_delete_reference(env, ref);
		});
	}

	size_t capacity;
	napi_env env = nullptr;
	OpenTable<Key, napi_ref> newer, older;
};

// Values held by the caller, in a JavaScript array the cache gives positions of: a
// position comes back to JavaScript as a small integer, and reading the array there
// costs one load, where a reference costs a handle made and a chain of loads behind it.
// The older generation holds the positions [0, capacity), the newer [capacity,
// 2 capacity), or the other way round: they swap as the references' generations do,
// and a generation made anew hands out its positions again from its first, in order,
// so the caller's array grows by appending and never holds more than 2 capacity
// values. A value found in the older generation moves to the newer: its new position
// goes with the old one, and the caller copies it there.
//
// The caller writes the value at a position as soon as `add` gives it, before any
// other call can run, so a position the cache finds always holds the value of its key.
// A retired cache (its data set no longer served) finds nothing and gives no position
// again, so a call still running on the old data set cannot write over a position of
// the new one's cache, which starts again from the first.
template <typename Key, typename Hash = std::hash<Key>>
class PositionCache {
public:
	explicit PositionCache(size_t capacity) : capacity(capacity) { older.base = (uint32_t)capacity; }
	PositionCache(const PositionCache &) = delete;
	PositionCache &operator=(const PositionCache &) = delete;

	// The position of the key's value into *at; where the caller must copy it to into
	// *copyTo, plus one (0: stay). False when the key has none.
	bool find(const Key &key, uint32_t *at, uint32_t *copyTo) {
		const size_t h = Hash()(key);
		// Both generations' slots are most often cold: their loads overlap.
		older.table.prefetch(h);
		const uint32_t *held = newer.table.find(key, h);
		if (held != nullptr) {
			*at = *held - 1;
			*copyTo = 0;
			return true;
		}
		if ((held = older.table.find(key, h)) == nullptr) return false;
		*at = *held - 1;
		*copyTo = add(key);
		return true;
	}

	// A position for the value of the key (which find did not have), plus one; 0 when
	// none is given (retired, or memory short): the caller keeps nothing.
	uint32_t add(const Key &key) {
		if (retiredAlready) return 0;
		if (newer.table.size() >= capacity) {
			older.clear();
			std::swap(older, newer);
		}
		const uint32_t held = newer.base + (uint32_t)newer.table.size() + 1;
		return newer.table.insert(key, Hash()(key), held, capacity) ? held : 0;
	}

	// Forgets every position, which are given again from the first.
	void replaced() {
		newer.clear();
		older.clear();
		newer.base = 0;
		older.base = (uint32_t)capacity;
	}

	// Forgets every position and gives none again.
	void retire() {
		replaced();
		retiredAlready = true;
	}

	size_t size() const { return newer.table.size() + older.table.size(); }

private:
	struct Generation {
		OpenTable<Key, uint32_t> table;  // position plus one
		uint32_t base = 0;
		void clear() { table.clear([](uint32_t) {}); }
	};

	size_t capacity;
	bool retiredAlready = false;
	Generation newer, older;
};

// How a string record becomes a value.
enum class TextForm : uint8_t { Plain, HardwareProfileSnippet };

// The profile offsets that answer for each component of a detection, in component
// order (-2 where none does). Data sets have a handful of components; a detection of
// one with more than `most` is not cached.
struct ResultKey {
	static constexpr uint32_t most = 8;
	int32_t offsets[most] = {};
	uint8_t count = 0;
	bool operator==(const ResultKey &other) const {
		if (count != other.count) return false;
		for (uint32_t i = 0; i < count; i++) {
			if (offsets[i] != other.offsets[i]) return false;
		}
		return true;
	}
};

struct ResultKeyHash {
	size_t operator()(const ResultKey &k) const {
		uint64_t h = k.count;
		for (uint32_t i = 0; i < k.count; i++) h = (h ^ (uint32_t)k.offsets[i]) * 0x9E3779B97F4A7C15ull;
		return (size_t)(h ^ (h >> 29));
	}
};

// A component and the offset of the profile that answers for it (negative: none).
struct ComponentKey {
	uint32_t component = 0;
	int32_t offset = 0;
	bool operator==(const ComponentKey &other) const { return component == other.component && offset == other.offset; }
};

struct ComponentKeyHash {
	size_t operator()(const ComponentKey &k) const {
		return (size_t)((((uint64_t)k.component << 32) | (uint32_t)k.offset) * 0x9E3779B97F4A7C15ull);
	}
};

// Where the result properties of the detector stand among the data set's components:
// per result property its component (-1 for a property the data lacks, always null)
// and its position in that component's array; per component its result properties.
struct ComponentLayout {
	std::vector<int> componentOf;
	std::vector<uint32_t> positionOf;
	std::vector<std::vector<uint32_t>> members;
	bool ready = false;
};

// Entries per generation.
constexpr size_t cachedResultsPerGeneration = 4096;
constexpr size_t cachedComponentsPerGeneration = 4096;

struct ValueCache {
	ValueCache() = default;
	ValueCache(const ValueCache &) = delete;
	ValueCache &operator=(const ValueCache &) = delete;
	~ValueCache() { dropAssembler(); }

	PositionCache<ResultKey, ResultKeyHash> results{ cachedResultsPerGeneration };
	GenerationCache<ComponentKey, ComponentKeyHash> components{ cachedComponentsPerGeneration };
	ComponentLayout layout;
	// The function that makes a result array of component arrays for this layout.
	napi_ref assembler = nullptr;
	napi_env assemblerEnv = nullptr;

	// The data set replaced, or its result properties mapped anew: nothing cached may
	// answer any more.
	void replaced() {
		results.replaced();
		components.replaced();
		layout = ComponentLayout();
		dropAssembler();
	}

	// The data set is no longer served: its cache drops everything and keeps nothing
	// more (a call still running on it must not take a position of the new one).
	void retire() {
		replaced();
		results.retire();
	}

private:
	void dropAssembler() {
		if (assembler != nullptr && assemblerEnv != nullptr) napi_delete_reference(assemblerEnv, assembler);
		assembler = nullptr;
	}
};

}  // namespace qvx_direct

#endif
