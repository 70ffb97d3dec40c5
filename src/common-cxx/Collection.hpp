/* The metadata collection interface: items addressed by index or by key, each
 * returned as a new object the caller owns, or null when there is none. Engines
 * implement it over their data sets; a collection that reads a data set keeps it in
 * use until the collection is destroyed. */
#ifndef QUORVEX_COLLECTION_HPP
#define QUORVEX_COLLECTION_HPP

#include <cstdint>
#include <memory>

namespace Quorvex::Common {

template <typename K, typename V>
class Collection {
public:
	virtual ~Collection() = default;
	virtual std::unique_ptr<V> getByIndex(uint32_t index) = 0;
	virtual std::unique_ptr<V> getByKey(K key) = 0;
	virtual uint32_t getSize() = 0;
};

}

#endif
