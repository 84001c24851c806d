// Handle types: a C++ type whose Lua value is an engine::Handle to an object of a bound class
// (a weak reference such as engine's Ref<T>). Specialise HandleTraits for the type:
//
//   template <class T> struct HandleTraits<Ref<T>> {
//     using Object = T;
//     static Handle ToHandle(const Ref<T>& r) { return r.handle(); }
//     static Ref<T> FromHandle(Handle h) { return RefFromHandle<T>(h); }
//   };
//
// and register the class with Class<T>::Handles(resolve, handleOf). Pushing a handle type
// gives the object's one Lua value (nil when empty or stale); reading one accepts nil (an
// empty handle) or any object of T or a derived class, stale ones included, so scripts can
// hand a destroyed object back to be tested. Calling a member through a stale handle raises
// the script error "object destroyed".
#pragma once

#include <lua.hpp>

#include <string>

#include "engine/handle/handle.h"
#include "engine/lua/object_stack.h"
#include "engine/lua/traits.h"

namespace engine {

template <class H>
struct HandleTraits;  // specialised per handle type

template <class H>
concept LuaHandleType = requires(const H& h, Handle raw) {
  typename HandleTraits<H>::Object;
  { HandleTraits<H>::ToHandle(h) } -> std::same_as<Handle>;
  { HandleTraits<H>::FromHandle(raw) } -> std::same_as<H>;
};

namespace lua_detail {
// The handle behind the value at `idx` for an object of `want`: nil gives an empty handle;
// pointer boxes of handle classes give their object's handle.
Handle HandleAt(lua_State* L, int idx, const TypeRecord* want);
}  // namespace lua_detail

template <class H>
  requires LuaHandleType<H>
struct LuaTraits<H> {
  using Object = typename HandleTraits<H>::Object;
  static constexpr bool kOptional = true;

  static bool Is(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) || LuaTraits<Object>::Is(L, idx);
  }
  static H Get(lua_State* L, int idx) {
    return HandleTraits<H>::FromHandle(
        lua_detail::HandleAt(L, idx, lua_detail::RecordOf<Object>()));
  }
  static void Push(lua_State* L, const H& value) {
    lua_detail::PushHandleObject<Object>(L, HandleTraits<H>::ToHandle(value));
  }
  static std::string Name() { return LuaTraits<Object>::Name() + "?"; }
};

}  // namespace engine
