// Boxes on the Lua stack: recognising them, reading the object behind one, and pushing new
// ones. Pointer and handle boxes go through the environment's identity table (weak values), so
// the same C++ object always comes back to scripts as the same Lua value.
//
// Everything here may throw C++ exceptions (ConversionError and friends); it never raises a Lua
// error, so it is safe in frames that own resources.
#pragma once

#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/handle/handle.h"
#include "engine/lua/script_error.h"
#include "engine/lua/type_record.h"

namespace engine::lua_detail {

// The box at `idx`, or nullptr when the value is not one of ours.
inline Box* ToBox(lua_State* L, int idx) noexcept {
  if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) < sizeof(Box)) {
    return nullptr;
  }
  Box* box = static_cast<Box*>(lua_touserdata(L, idx));
  return box->magic == kBoxMagic ? box : nullptr;
}

// The record of a class registered in L's environment with this exact C++ type, or nullptr.
const TypeRecord* FindRecord(lua_State* L, const std::type_info& type) noexcept;

// "number", "nil", "no value", or the class name of a box.
std::string TypeNameAt(lua_State* L, int idx);
// Throws ConversionError("<expected> expected, got <what is there>").
[[noreturn]] void ThrowExpected(lua_State* L, int idx, std::string_view expected);
[[noreturn]] void ThrowUnregistered(const TypeRecord* record);

// The object behind the box at `idx` as a `want`, for the cases the inline fast path does not
// take (a derived class, a value that is not a box). Throws on a mismatch or a stale handle.
void* ObjectAtSlow(lua_State* L, int idx, Box* box, const TypeRecord* want);
// True for a box whose class is `want` or derives from it (stale handles included).
bool IsObjectOf(lua_State* L, int idx, const TypeRecord* want) noexcept;

bool HasMetatable(lua_State* L, const TypeRecord* record);
// Pushes the cached box for `key` if there is one that can stand for a `want` (and, when
// `needShared`, keeps its object alive). Returns whether it pushed.
bool PushCached(lua_State* L, const void* key, const TypeRecord* want, bool needShared);
bool PushCached(lua_State* L, Handle key, const TypeRecord* want);
// New boxes, recorded in the identity table under `key`.
void PushBorrowedBox(lua_State* L, const void* key, const TypeRecord* record, void* object);
void PushSharedBox(lua_State* L, const void* key, const TypeRecord* record, void* object,
                   std::shared_ptr<void> owner);
void PushHandleBox(lua_State* L, Handle handle, const TypeRecord* record);
// A value box: reserves room for the payload and returns it; the caller constructs the object
// there and then calls SealValueBox (which sets the metatable). Throws for unregistered types.
void* NewValueBox(lua_State* L, const TypeRecord* record, std::size_t size);
void SealValueBox(lua_State* L, const TypeRecord* record);

// ---- typed helpers -----------------------------------------------------------------------------

// The object behind the value at `idx`; never null (throws instead).
template <class T>
T* ObjectAt(lua_State* L, int idx) {
  const TypeRecord* want = RecordOf<T>();
  Box* box = ToBox(L, idx);
  if (box != nullptr && box->type == want) [[likely]] {
    if (box->kind != BoxKind::Handle) {
      if (box->ptr != nullptr) [[likely]] {
        return static_cast<T*>(box->ptr);
      }
      throw ObjectDestroyedError();
    }
    if (void* p = want->resolve(box->handleValue())) {
      return static_cast<T*>(p);
    }
    throw ObjectDestroyedError();
  }
  return static_cast<T*>(ObjectAtSlow(L, idx, box, want));
}

// The identity key of an object: the address of its most-derived object.
template <class T>
const void* IdentityKey(const T* p) {
  if constexpr (std::is_polymorphic_v<T>) {
    return dynamic_cast<const void*>(p);
  } else {
    return p;
  }
}

// The record to box `p` under: its dynamic class when that class is registered in this
// environment, otherwise T. `object` is adjusted to match.
template <class T>
const TypeRecord* SpecificRecord(lua_State* L, T*& p, void*& object) {
  object = const_cast<std::remove_const_t<T>*>(p);
  if constexpr (std::is_polymorphic_v<T>) {
    const std::type_info& dynamic = typeid(*p);
    if (dynamic != typeid(T)) {
      const TypeRecord* d = FindRecord(L, dynamic);
      if (d != nullptr && HasMetatable(L, d)) {
        object = const_cast<void*>(dynamic_cast<const void*>(p));
        return d;
      }
    }
  }
  return RecordOf<T>();
}

template <class T>
void PushHandleObject(lua_State* L, Handle h) {
  using U = std::remove_const_t<T>;
  const TypeRecord* rec = RecordOf<U>();
  if (h.empty()) {
    lua_pushnil(L);
    return;
  }
  if (PushCached(L, h, rec)) {
    return;
  }
  if (rec->resolve == nullptr) {
    ThrowUnregistered(rec);
  }
  U* p = static_cast<U*>(rec->resolve(h));
  if (p == nullptr) {
    lua_pushnil(L);  // a stale handle reads as nothing
    return;
  }
  void* object = nullptr;
  const TypeRecord* specific = SpecificRecord(L, p, object);
  PushHandleBox(L, h, specific->resolve != nullptr ? specific : rec);
}

template <class T>
void PushObjectPointer(lua_State* L, T* p) {
  using U = std::remove_const_t<T>;
  if (p == nullptr) {
    lua_pushnil(L);
    return;
  }
  const TypeRecord* rec = RecordOf<U>();
  if (rec->handleOf != nullptr) {
    PushHandleObject<U>(L, rec->handleOf(p));
    return;
  }
  const void* key = IdentityKey(p);
  if (PushCached(L, key, rec, false)) {
    return;
  }
  void* object = nullptr;
  const TypeRecord* specific = SpecificRecord(L, p, object);
  if (specific->handleOf != nullptr) {
    PushHandleBox(L, specific->handleOf(object), specific);
    return;
  }
  PushBorrowedBox(L, key, specific, object);
}

template <class T>
void PushSharedObject(lua_State* L, std::shared_ptr<T> sp) {
  using U = std::remove_const_t<T>;
  if (!sp) {
    lua_pushnil(L);
    return;
  }
  const TypeRecord* rec = RecordOf<U>();
  T* p = sp.get();
  const void* key = IdentityKey(p);
  if (PushCached(L, key, rec, true)) {
    return;
  }
  void* object = nullptr;
  const TypeRecord* specific = SpecificRecord(L, p, object);
  PushSharedBox(L, key, specific, object, std::shared_ptr<void>(std::move(sp), object));
}

template <class T, class V>
void PushObjectValue(lua_State* L, V&& value) {
  const TypeRecord* rec = RecordOf<T>();
  static_assert(alignof(T) <= kBoxAlign, "over-aligned types cannot live in a Lua value");
  void* mem = NewValueBox(L, rec, sizeof(T));
  new (mem) T(std::forward<V>(value));
  SealValueBox(L, rec);
}

// A reference result: value classes are copied, others pushed by address (or by handle).
template <class T>
void PushObjectRef(lua_State* L, T& ref) {
  using U = std::remove_const_t<T>;
  if constexpr (std::is_copy_constructible_v<U>) {
    if (RecordOf<U>()->isValue) {
      PushObjectValue<U>(L, ref);
      return;
    }
  }
  PushObjectPointer<T>(L, &ref);
}

}  // namespace engine::lua_detail
