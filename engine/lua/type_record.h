// The per-C++-type record behind every bound class, and the layout of the Lua value (a "box")
// that carries an object into scripts.
//
// A TypeRecord holds what is true of a C++ type in every environment: its bases with their
// pointer casts, whether it has value semantics, how to destroy a copy held by value, and how
// to resolve a handle. Per-environment things (the names scripts see, the metatable, the member
// tables) live in that environment.
// A type check is a compare of record pointers, or a walk over the few base links.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/handle/handle.h"

namespace engine::lua_detail {

struct TypeRecord;

struct BaseLink {
  const TypeRecord* base;
  void* (*upcast)(void*);  // derived address -> base address
};

template <class T>
struct TypeTag {};

template <class T>
void DestroyValue(void* p);
template <class T>
const std::type_info& DynamicTypeOf(const void* p);
template <class T>
const void* MostDerivedOf(const void* p);

struct TypeRecord {
  template <class T>
  constexpr explicit TypeRecord(TypeTag<T>) : cppType(&typeid(T)) {
    if constexpr (std::is_destructible_v<T> && !std::is_trivially_destructible_v<T>) {
      destroyValue = &DestroyValue<T>;
    }
    if constexpr (std::is_polymorphic_v<T>) {
      dynamicType = &DynamicTypeOf<T>;
      mostDerived = &MostDerivedOf<T>;
    }
  }
  TypeRecord(const TypeRecord&) = delete;
  TypeRecord& operator=(const TypeRecord&) = delete;

  const std::type_info* cppType = nullptr;
  std::vector<BaseLink> bases;
  bool isValue = false;  // results by reference are copied; constructors build the value in place
  // Runs the destructor of a copy held inside a box.
  void (*destroyValue)(void*) = nullptr;
  // Handle support (both null when the type is not held by handle).
  void* (*resolve)(Handle) = nullptr;
  Handle (*handleOf)(const void*) = nullptr;
  // Polymorphic types: the dynamic type and the address of the most-derived object.
  const std::type_info& (*dynamicType)(const void*) = nullptr;
  const void* (*mostDerived)(const void*) = nullptr;
};

// How a box holds its object.
enum class BoxKind : std::uint8_t {
  Value,      // a copy of the object lives in the box after the header
  Shared,     // a std::shared_ptr<void> lives in the box after the header
  Borrowed,   // a plain pointer to an object that outlives the script's use of it
  Handle,     // an engine::Handle resolved through the type's resolver on every use
  Finalised,  // its finaliser has run (a resurrected box, or __gc called by hand): reads as
              // destroyed; ptr is null
};

inline constexpr std::uint32_t kBoxMagic = 0x6e726f6d;  // "morn"

// The block of every full userdata made by the binding layer. The payload (a value or a
// shared_ptr) follows at kPayloadOffset.
struct Box {
  struct HandleBits {
    std::uint32_t slot;
    std::uint32_t generation;
  };
  union {
    void* ptr;  // the object's address (for value boxes, the payload)
    HandleBits handle;
  };
  const TypeRecord* type;
  std::uint32_t magic;
  BoxKind kind;

  Handle handleValue() const { return Handle{handle.slot, handle.generation}; }
};

// Lua aligns userdata blocks for its largest scalar, 8 bytes on the platforms we build for.
inline constexpr std::size_t kBoxAlign = 8;
inline constexpr std::size_t kPayloadOffset = (sizeof(Box) + kBoxAlign - 1) & ~(kBoxAlign - 1);

inline void* PayloadOf(Box* box) {
  return reinterpret_cast<unsigned char*>(box) + kPayloadOffset;
}

template <class T>
void DestroyValue(void* p) {
  static_cast<T*>(p)->~T();
}

template <class T>
const std::type_info& DynamicTypeOf(const void* p) {
  return typeid(*static_cast<const T*>(p));
}

template <class T>
const void* MostDerivedOf(const void* p) {
  return dynamic_cast<const void*>(static_cast<const T*>(p));
}

template <class T>
struct RecordHolder {
  static constinit inline TypeRecord record{TypeTag<T>{}};
  // The typed resolver and handle getter given at registration; see Class<T>::Handles.
  static inline T* (*resolver)(Handle) = nullptr;
  static inline Handle (*handleGetter)(const T&) = nullptr;
};

template <class T>
inline TypeRecord* RecordOf() {
  return &RecordHolder<std::remove_cv_t<T>>::record;
}

template <class T>
void* ResolveThunk(Handle h) {
  return RecordHolder<T>::resolver(h);
}

template <class T>
Handle HandleOfThunk(const void* p) {
  return RecordHolder<T>::handleGetter(*static_cast<const T*>(p));
}

// True when `from` is `to` or derives from it.
bool IsA(const TypeRecord* from, const TypeRecord* to) noexcept;
// `p`, an object of type `from`, seen as a `to`; nullptr when the types are unrelated.
void* CastTo(const TypeRecord* from, const TypeRecord* to, void* p) noexcept;
// Names as the environment whose call is running names them (see t_ActiveNames): the script
// name, or the C++ name for a type it has not registered.
std::string DisplayName(const TypeRecord* record);
std::string QualifiedName(const TypeRecord* record);
// An enumeration's qualified name, or "integer" when it has not been registered.
std::string EnumName(const TypeRecord* record);

}  // namespace engine::lua_detail
