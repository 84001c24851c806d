// Type tests for the UI's hot paths (raycasts over thousands of graphics, layouts of hundreds
// of children). A dynamic_cast walks the class hierarchy comparing type names; here its answer
// for one dynamic type — "not a T", or "a T at this offset from the pointer given" — is
// remembered, so the walk happens once per type instead of once per object. The offset of a
// base subobject is fixed for a given most-derived type (the ABI lays every object of a type
// out alike), which is what makes the remembered offset valid for every object of that type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "engine/base/scene_object.h"

namespace engine::detail {

template <class T, class From>
struct CastCache {
  struct Slot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool is = false;
  };
  // Direct-mapped: a collision only costs a fresh dynamic_cast.
  static inline Slot slots[128];
};

// dynamic_cast<T*>(p) for a polymorphic From; p may be null.
template <class T, class From>
T* As(From* p) {
  if (p == nullptr) {
    return nullptr;
  }
  const std::type_info* type = &typeid(*p);
  auto& slot = CastCache<T, From>::slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 127];
  if (slot.type != type) {
    T* t = dynamic_cast<T*>(p);
    slot.type = type;
    slot.is = t != nullptr;
    slot.offset =
        t != nullptr ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(p) : 0;
    return t;
  }
  if (!slot.is) {
    return nullptr;
  }
  return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(p)) + slot.offset);
}

template <class T, class From>
const T* As(const From* p) {
  return As<T, From>(const_cast<From*>(p));
}

// The first live component of `object` that is a T (SceneObject::GetComponent, through As).
template <class T>
T* FirstComponent(const SceneObject& object) {
  for (const auto& c : object.components()) {
    if (c->isDestroyed()) {
      continue;
    }
    if (T* t = As<T>(c.get())) {
      return t;
    }
  }
  return nullptr;
}

}  // namespace engine::detail
