/* The standard containers as JavaScript classes: the ordered text map (also the base of
 * the evidence classes), the text list and the byte list. */
#include <stdexcept>

#include "classes.hpp"
#include "native.hpp"

namespace Quorvex::Binding {
namespace {

// These spellings are passed on to the error messages and play no part in the conversion, which
// goes by the type id. The const and non-const forms therefore accept the same receivers.
constexpr const char *mapSelf = "std::map< std::string,std::string > *";
constexpr const char *mapConstSelf = "std::map< std::string,std::string > const *";
constexpr const char *keyRef = "std::string const &";
constexpr const char *vecSelf = "std::vector< std::string > *";
constexpr const char *vecConstSelf = "std::vector< std::string > const *";
constexpr const char *vecSize = "std::vector< std::string >::size_type";
constexpr const char *vecValue = "std::vector< std::string >::value_type const &";
constexpr const char *bytesSelf = "std::vector< uint8_t > *";
constexpr const char *bytesConstSelf = "std::vector< uint8_t > const *";
constexpr const char *bytesSize = "std::vector< unsigned char >::size_type";
constexpr const char *bytesValue = "std::vector< unsigned char >::value_type";

// Shared index check of both list classes. It returns a reference, so the set wrappers can assign
// through it, and the reference is valid until the list reallocates or shrinks.
template <class V>
typename V::reference at(V &v, int32_t i) {
	// With three elements 0 to 2 pass while -1 and 3 throw; on an empty list every index throws.
	// The sign is tested before the cast, which would turn -1 into a huge unsigned number.
	if (i < 0 || static_cast<std::size_t>(i) >= v.size()) {
		throw std::out_of_range("vector index out of range");
	}
	return v[static_cast<std::size_t>(i)];
}

ClassDef mapClass() {
	return ClassDef{"MapStringStringSwig", T_MapStringString, &deleteAs<StringMap>, nullptr, true,
		{
			{0, [](Call &c) { c.construct(new StringMap(), T_MapStringString); }},
			{1, [](Call &c) {
				StringMap *other;
				// Null is refused because the source map is dereferenced for the copy. The new map
				// shares nothing with it afterwards.
				if (!c.object(0, T_MapStringString, "std::map< std::string,std::string > const &",
						other, false)) return;
				c.construct(new StringMap(*other), T_MapStringString);
			}},
		},
		{
			{"size", {{0, [](Call &c) {
				StringMap *m;
				if (c.self(T_MapStringString, mapConstSelf, m)) c.retUint(static_cast<uint32_t>(m->size()));
			}}}},
			{"empty", {{0, [](Call &c) {
				StringMap *m;
				if (c.self(T_MapStringString, mapConstSelf, m)) c.retBool(m->empty());
			}}}},
			{"clear", {{0, [](Call &c) {
				StringMap *m;
				if (c.self(T_MapStringString, mapSelf, m)) m->clear();
			}}}},
			{"get", {{1, [](Call &c) {
				StringMap *m;
				std::string key;
				if (!c.self(T_MapStringString, mapSelf, m) || !c.textRef(0, keyRef, key)) return;
				// find is used instead of the index operator, which would insert an empty text
				// under a missing key. A missing key throws and the map stays unchanged.
				auto it = m->find(key);
				if (it == m->end()) throw std::out_of_range("key not found");
				c.retText(it->second);
			}}}},
			{"set", {{2, [](Call &c) {
				StringMap *m;
				std::string key, value;
				// Both texts are converted before the map is touched, so a bad value does not
				// leave an empty entry behind. An existing key has its value replaced.
				if (!c.self(T_MapStringString, mapSelf, m) || !c.textRef(0, keyRef, key) ||
					!c.textRef(1, keyRef, value)) return;
				(*m)[key] = value;
			}}}},
			{"del", {{1, [](Call &c) {
				StringMap *m;
				std::string key;
				if (!c.self(T_MapStringString, mapSelf, m) || !c.textRef(0, keyRef, key)) return;
				auto it = m->find(key);
				// Deleting an absent key is an error, not a no-op; script can ask has_key first.
				if (it == m->end()) throw std::out_of_range("key not found");
				m->erase(it);
			}}}},
			{"has_key", {{1, [](Call &c) {
				StringMap *m;
				std::string key;
				if (!c.self(T_MapStringString, mapSelf, m) || !c.textRef(0, keyRef, key)) return;
				c.retBool(m->find(key) != m->end());
			}}}},
		}};
}

// Elements can be appended, replaced or cleared together, but no wrapper removes a single one.
// Sizes are converted with size, indexes as signed int.
ClassDef vectorClass() {
	return ClassDef{"VectorStringSwig", T_VectorString, &deleteAs<StringVector>, nullptr, true,
		{
			{0, [](Call &c) { c.construct(new StringVector(), T_VectorString); }},
			{1, [](Call &c) {
				std::size_t n;
				if (!c.size(0, vecSize, n)) return;
				// The number is a length, not a capacity: 3 gives three empty texts, and the next
				// add becomes the fourth element. For room without elements there is reserve.
				c.construct(new StringVector(n), T_VectorString);
			}},
		},
		{
			{"size", {{0, [](Call &c) {
				StringVector *v;
				if (c.self(T_VectorString, vecConstSelf, v)) c.retSize(v->size());
			}}}},
			{"capacity", {{0, [](Call &c) {
				StringVector *v;
				if (c.self(T_VectorString, vecConstSelf, v)) c.retSize(v->capacity());
			}}}},
			{"reserve", {{1, [](Call &c) {
				StringVector *v;
				std::size_t n;
				if (c.self(T_VectorString, vecSelf, v) && c.size(0, vecSize, n)) v->reserve(n);
			}}}},
			{"isEmpty", {{0, [](Call &c) {
				StringVector *v;
				if (c.self(T_VectorString, vecConstSelf, v)) c.retBool(v->empty());
			}}}},
			{"clear", {{0, [](Call &c) {
				StringVector *v;
				if (c.self(T_VectorString, vecSelf, v)) v->clear();
			}}}},
			{"add", {{1, [](Call &c) {
				StringVector *v;
				std::string s;
				// s is a local copy of the script's text, so it can be moved into the list.
				if (c.self(T_VectorString, vecSelf, v) && c.textRef(0, vecValue, s)) v->push_back(std::move(s));
			}}}},
			{"get", {{1, [](Call &c) {
				StringVector *v;
				int32_t i;
				if (c.self(T_VectorString, vecSelf, v) && c.int32(0, "int", i)) c.retText(at(*v, i));
			}}}},
			{"set", {{2, [](Call &c) {
				StringVector *v;
				int32_t i;
				std::string s;
				// Index and text are both converted before at checks the range, so any failure
				// leaves the element as it was. Setting at index size() throws; it does not
				// append.
				if (c.self(T_VectorString, vecSelf, v) && c.int32(0, "int", i) && c.textRef(1, vecValue, s)) {
					at(*v, i) = std::move(s);
				}
			}}}},
		}};
}

// Same shape as the text list, with elements passed to and from script as numbers from 0 to 255.
ClassDef bytesClass() {
	return ClassDef{"UTF8StringSwig", T_VectorUInt8, &deleteAs<ByteVector>, nullptr, true,
		{
			{0, [](Call &c) { c.construct(new ByteVector(), T_VectorUInt8); }},
			{1, [](Call &c) {
				std::size_t n;
				if (!c.size(0, bytesSize, n)) return;
				// Creates n zero bytes, so size() is n from the start.
				c.construct(new ByteVector(n), T_VectorUInt8);
			}},
		},
		{
			{"size", {{0, [](Call &c) {
				ByteVector *v;
				if (c.self(T_VectorUInt8, bytesConstSelf, v)) c.retSize(v->size());
			}}}},
			{"capacity", {{0, [](Call &c) {
				ByteVector *v;
				if (c.self(T_VectorUInt8, bytesConstSelf, v)) c.retSize(v->capacity());
			}}}},
			{"reserve", {{1, [](Call &c) {
				ByteVector *v;
				std::size_t n;
				if (c.self(T_VectorUInt8, bytesSelf, v) && c.size(0, bytesSize, n)) v->reserve(n);
			}}}},
			{"isEmpty", {{0, [](Call &c) {
				ByteVector *v;
				if (c.self(T_VectorUInt8, bytesConstSelf, v)) c.retBool(v->empty());
			}}}},
			{"clear", {{0, [](Call &c) {
				ByteVector *v;
				if (c.self(T_VectorUInt8, bytesSelf, v)) v->clear();
			}}}},
			{"add", {{1, [](Call &c) {
				ByteVector *v;
				uint32_t b;
				// The limit of 255 protects the cast below, which would store 256 as 0.
				if (c.self(T_VectorUInt8, bytesSelf, v) && c.uint32(0, bytesValue, b, 255)) {
					v->push_back(static_cast<uint8_t>(b));
				}
			}}}},
			{"get", {{1, [](Call &c) {
				ByteVector *v;
				int32_t i;
				// The byte comes back as a number, not as a character.
				if (c.self(T_VectorUInt8, bytesSelf, v) && c.int32(0, "int", i)) c.retUint(at(*v, i));
			}}}},
			{"set", {{2, [](Call &c) {
				ByteVector *v;
				int32_t i;
				uint32_t b;
				if (c.self(T_VectorUInt8, bytesSelf, v) && c.int32(0, "int", i) &&
					c.uint32(1, bytesValue, b, 255)) {
					at(*v, i) = static_cast<uint8_t>(b);
				}
			}}}},
		}};
}

} // namespace

// Added without a build switch, unlike the configuration classes, some of which return their lists
// as T_VectorString proxies.
void addContainerClasses([[maybe_unused]] std::vector<ClassDef> &out) {
	out.push_back(mapClass());
	out.push_back(vectorClass());
	out.push_back(bytesClass());
}

} // namespace Quorvex::Binding
