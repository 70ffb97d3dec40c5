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
 * Each value is held by a Node-API reference, the quickest way back to it. Such a
 * reference holds objects only (up to Node-API 9, and for an addon built for it on
 * every later Node), so single texts are not cached: a reference to a string fails,
 * and keeping texts in a JavaScript array instead costs more per lookup
 * (napi_get_element) than making the string anew.
 *
 * The cache is bounded: two generations of at most `capacity` entries each, each an
 * open-addressed table that holds its keys in its slots. A value found in the older
 * generation moves into the newer; when the newer one is full, the older one is
 * dropped and the newer becomes the older. Popular values stay, and a long tail of
 * distinct requests cannot fill the cache for good.
 *
 * A cache belongs to one data set: when the data set is replaced, `replaced` drops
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
		if (newer.find(env, key, h, out)) return true;
		if (!older.find(env, key, h, out)) return false;
		add(env, key, *out);
		return true;
	}

	// Caches the value under the key (which find did not have).
	void add(napi_env env, const Key &key, napi_value value) {
		if (newer.size() >= capacity) {
			older.clear(env);
			std::swap(older, newer);
		}
		napi_ref ref = nullptr;
		if (napi_create_reference(env, value, 1, &ref) != napi_ok) return;
		this->env = env;
		if (!newer.insert(key, Hash()(key), ref, capacity)) napi_delete_reference(env, ref);
	}

	// Drops every value: the data set they come from is replaced or goes.
	void replaced() {
		newer.clear(env);
		older.clear(env);
	}

	size_t size() const { return newer.size() + older.size(); }

private:
	// One generation: an open-addressed table at most half full, the keys in its
	// slots, so a lookup touches one slot (or a few neighbours) and no node elsewhere.
	// Entries are never removed one by one, only all at once.
	class Generation {
	public:
		size_t size() const { return used; }

		bool find(napi_env env, const Key &key, size_t h, napi_value *out) const {
			if (slots.empty()) return false;
			for (size_t i = spread(h);; i = (i + 1) & mask) {
				const Slot &s = slots[i];
				if (s.ref == nullptr) return false;
				if (s.key == key) return napi_get_reference_value(env, s.ref, out) == napi_ok && *out != nullptr;
			}
		}

		// False (nothing kept) when the key is there already, the generation holds its
		// capacity (the table stays at most half full, so a probe always ends) or
		// memory is short.
		bool insert(const Key &key, size_t h, napi_ref ref, size_t capacity) {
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
				if (s.ref == nullptr) {
					s.key = key;
					s.ref = ref;
					used++;
					return true;
				}
				if (s.key == key) return false;
			}
		}

		// Gives back every reference; the slots stay for the next generation.
		void clear(napi_env env) {
			if (used == 0) return;
			for (Slot &s : slots) {
				if (s.ref != nullptr && env != nullptr) napi_delete_reference(env, s.ref);
				s = Slot();
			}
			used = 0;
		}

	private:
		struct Slot {
			Key key{};
			napi_ref ref = nullptr;  // null: the slot is free
		};

		// The slot a hash starts at: the high bits of a multiplicative mix, so that
		// hashes that differ only in their low bits (addresses) spread over the table.
		size_t spread(size_t h) const { return (size_t)(((uint64_t)h * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

		std::vector<Slot> slots;
		size_t mask = 0;
		size_t used = 0;
	};

	size_t capacity;
	napi_env env = nullptr;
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

	GenerationCache<ResultKey, ResultKeyHash> results{ cachedResultsPerGeneration };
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

private:
	void dropAssembler() {
		if (assembler != nullptr && assemblerEnv != nullptr) napi_delete_reference(assemblerEnv, assembler);
		assembler = nullptr;
	}
};

}  // namespace qvx_direct

#endif
