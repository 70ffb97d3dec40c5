/* The type table: one descriptor per native pointer type the module hands to
 * JavaScript or takes from it, each with the list of types whose pointers may stand in
 * for it and the converter that adjusts such a pointer. The table is process-wide and
 * read-only once linked; every context that loads the module shares it. Registries of
 * modules built the same way find each other through a private key on the global
 * object and share descriptors by mangled name. */
#pragma once

#include <cstddef>
#include <string_view>

#include <v8.h>

namespace Quorvex::Binding {

struct TypeInfo;
using Converter = void *(*)(void *);

struct CastInfo {
	TypeInfo *type;      // a type whose pointers convert to the owning descriptor's type
	Converter converter; // null: the pointer is used unchanged
	CastInfo *next;
	CastInfo *prev;
};

// What the module knows about a class it exposes: its position in the export order,
// which indexes the per-context templates, and how an owned object of it is deleted.
struct ClassRecord {
	int index;
	void (*destroy)(void *);
};

struct TypeInfo {
	const char *name;    // mangled: "_p_" and the type
	const char *str;     // readable names, alternatives separated by '|'
	void *dcast;         // always null here
	CastInfo *cast;      // head of the cast list
	ClassRecord *clientdata;
	int owndata;
};

struct ModuleInfo {
	TypeInfo **types;
	std::size_t size;
	ModuleInfo *next;
	TypeInfo **typeInitial;
	CastInfo **castInitial;
	void *clientdata;
};

// Descriptor positions, in the byte order of their mangled names.
enum TypeId : int {
	T_CollectionConfig,
	T_CollectionValueMetaData,
	T_CollectionComponentMetaData,
	T_CollectionPropertyMetaData,
	T_CollectionProfileMetaData,
	T_ComponentMetaData,
	T_ConfigBase,
	T_ConfigDeviceDetection,
	T_ConfigHash,
	T_Date,
	T_EngineBase,
	T_EngineDeviceDetection,
	T_EngineHash,
	T_EvidenceBase,
	T_EvidenceDeviceDetection,
	T_MetaData,
	T_ProfileMetaData,
	T_PropertyMetaData,
	T_RequiredPropertiesConfig,
	T_ResultsBase,
	T_ResultsDeviceDetection,
	T_ResultsHash,
	T_ResultsHashSerializer,
	T_Transform,
	T_ValueMetaData,
	T_ValueMetaDataKey,
	T_ValueBool,
	T_ValueDouble,
	T_ValueInt,
	T_ValueString,
	T_ValueVectorString,
	T_byte,
	T_char,
	T_difference_type,
	T_int,
	T_key_type,
	T_long_long,
	T_mapped_type,
	T_short,
	T_signed_char,
	T_size_type,
	T_MapStringString,
	T_VectorString,
	T_VectorUInt8,
	T_unsigned_char,
	T_unsigned_int,
	T_unsigned_long_long,
	T_unsigned_short,
	T_value_type,
	TypeCount
};

// The descriptor chosen for a type by the first link.
TypeInfo *typeOf(TypeId id);

// This module's registry.
ModuleInfo *moduleInfo();

// Links this module's registry into the circle found on the context's global object
// under the private key "swig_module_info_data" (or starts a circle there), and on the
// first call in the process chooses the descriptors. Thread-safe: workers link at once.
void linkTypeTable(v8::Isolate *isolate, v8::Local<v8::Context> context);

// Points each listed descriptor that has no class record yet at the given record.
void attachClassRecord(TypeId id, ClassRecord *record);

// Searches every registry of the circle by mangled name, then by readable name
// (ignoring blanks); null when no descriptor matches.
TypeInfo *typeQuery(std::string_view name);

// The cast entry of `to` that accepts pointers of type `from`, moved to the front of
// the list; null when `from` does not convert to `to`.
CastInfo *typeCheck(TypeInfo *from, TypeInfo *to);

// Applies a cast entry's converter.
inline void *typeCast(const CastInfo *cast, void *ptr) {
	return cast->converter != nullptr ? cast->converter(ptr) : ptr;
}

} // namespace Quorvex::Binding
