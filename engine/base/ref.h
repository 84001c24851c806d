// Ref<T>: a weak reference to an engine object. It holds only a Handle, so it never keeps its
// target alive and never dangles: once the target has really been destroyed, get() is nullptr.
// Use it for every reference that is not ownership (a scene object owns its components and its
// children; everything else refers to them through Ref).
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/base/object.h"
#include "engine/handle/handle.h"

namespace engine {

template <class T>
class Ref {
 public:
  using element_type = T;

  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}
  Ref(T* object) : m_Handle(object != nullptr ? object->handle() : Handle{}) {}
  Ref(T& object) : m_Handle(object.handle()) {}
  // A reference to a derived type converts to one to its base.
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& other) : m_Handle(other.handle()) {}

  // The target, or nullptr once it has been destroyed.
  T* get() const {
    // Checked here rather than on the class, so that a class may hold a Ref to itself
    // (a static `Ref<Self> s_Instance`) while it is still incomplete.
    static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from engine::Object");
    return static_cast<T*>(ResolveHandle(m_Handle));
  }
  T* operator->() const {
    T* p = get();
    assert(p != nullptr && "dereferencing an empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }

  // The target exists and nobody has asked for it to be destroyed.
  bool alive() const {
    T* p = get();
    return p != nullptr && !p->isDestroyed();
  }

  Handle handle() const { return m_Handle; }
  void reset() { m_Handle = {}; }

  // Two refs are equal when they were made from the same object (or are both empty).
  friend bool operator==(const Ref& a, const Ref& b) { return a.m_Handle == b.m_Handle; }
  friend bool operator==(const Ref& a, const T* b) {
    return b == nullptr ? a.get() == nullptr : a.m_Handle == b->handle();
  }

 private:
  template <class U>
  friend Ref<U> RefFromHandle(Handle h);
  Handle m_Handle;
};

// A Ref to the object behind `h` if it is alive and a T; otherwise an empty Ref.
template <class T>
Ref<T> RefFromHandle(Handle h) {
  Ref<T> r;
  if (dynamic_cast<T*>(ResolveHandle(h)) != nullptr) {
    r.m_Handle = h;
  }
  return r;
}

// A Ref is its handle wherever handles travel (scripts see the object); declared here, beside
// Ref, so no translation unit can convert a Ref any other way.
template <class T>
struct HandleTraits<Ref<T>> {
  using Object = T;
  static Handle ToHandle(const Ref<T>& ref) { return ref.handle(); }
  // A stale handle (a destroyed object handed back by a script) reads as an empty Ref.
  static Ref<T> FromHandle(Handle h) { return RefFromHandle<T>(h); }
};

// The same target seen as a To, or an empty Ref when it is gone or not a To.
template <class To, class From>
Ref<To> DynamicCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace engine

template <>
struct std::hash<engine::Handle> {
  std::size_t operator()(engine::Handle h) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{h.slot} << 32) | h.generation);
  }
};

template <class T>
struct std::hash<engine::Ref<T>> {
  std::size_t operator()(const engine::Ref<T>& r) const noexcept {
    return std::hash<engine::Handle>{}(r.handle());
  }
};
