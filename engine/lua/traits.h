// LuaTraits<T>: how a C++ type crosses into Lua and back. Every specialisation offers
//   static bool Is(lua_State*, int idx) noexcept;  // could Get succeed? (overload choice)
//   static T Get(lua_State*, int idx);             // throws ConversionError on a mismatch
//   static void Push(lua_State*, const T&);        // pushes exactly one value
//   static std::string Name();                     // the type as docs and stubs print it
// and, for types that may be left out by the caller, `static constexpr bool kOptional = true`.
//
// Other folders add specialisations for their own types. Class types without one are bound
// objects (see Class<T>): by value they are copies, by pointer or reference the object itself.
// Conversions are strict: a string is not a number, a float with a fraction is not an integer.
#pragma once

#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/common/enum_names.h"
#include "engine/handle/handle.h"
#include "engine/lua/object_stack.h"
#include "engine/lua/ordered_string_map.h"
#include "engine/lua/script_error.h"

namespace engine {

template <class H>
concept LuaHandleType = requires(const H& h, Handle raw) {
  typename HandleTraits<H>::Object;
  { HandleTraits<H>::ToHandle(h) } -> std::same_as<Handle>;
  { HandleTraits<H>::FromHandle(raw) } -> std::same_as<H>;
};

// Bound classes (the default for class types).
template <class T>
struct LuaTraits {
  static_assert(std::is_class_v<T>,
                "no Lua conversion for this type: specialise engine::LuaTraits for it");
  static_assert(
      !requires { typename HandleTraits<T>::Object; },
      "HandleTraits<T> is declared but lacks ToHandle/FromHandle as handle.h describes");
  static constexpr bool kIsObject = true;

  static bool Is(lua_State* L, int idx) noexcept {
    return lua_detail::IsObjectOf(L, idx, lua_detail::RecordOf<T>());
  }
  static T Get(lua_State* L, int idx) { return *lua_detail::ObjectAt<T>(L, idx); }
  static void Push(lua_State* L, const T& value) { lua_detail::PushObjectValue<T>(L, value); }
  static void Push(lua_State* L, T&& value) { lua_detail::PushObjectValue<T>(L, std::move(value)); }
  static std::string Name() { return lua_detail::QualifiedName(lua_detail::RecordOf<T>()); }
};

// The traits a C++ argument is pushed with: arrays of characters (string literals) are strings.
template <class A>
using PushType = std::conditional_t<
    std::is_array_v<std::remove_cvref_t<A>> &&
        std::is_same_v<std::remove_cv_t<std::remove_extent_t<std::remove_cvref_t<A>>>, char>,
    const char*, std::decay_t<A>>;

// True for types converted as bound objects.
template <class T>
constexpr bool IsLuaObject() {
  if constexpr (requires { LuaTraits<T>::kIsObject; }) {
    return LuaTraits<T>::kIsObject;
  } else {
    return false;
  }
}
template <class T>
concept LuaObject = IsLuaObject<T>();

// True for types a caller may leave out.
template <class T>
constexpr bool IsLuaOptional() {
  if constexpr (requires { LuaTraits<T>::kOptional; }) {
    return LuaTraits<T>::kOptional;
  } else {
    return false;
  }
}
template <class T>
concept LuaOptional = IsLuaOptional<T>();

// ---- pointers to bound objects: nil <-> nullptr ------------------------------------------------

template <class T>
  requires std::is_class_v<T>
struct LuaTraits<T*> {
  using U = std::remove_const_t<T>;
  static constexpr bool kOptional = true;

  static bool Is(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) || LuaTraits<U>::Is(L, idx);
  }
  static T* Get(lua_State* L, int idx) {
    return lua_isnoneornil(L, idx) ? nullptr : lua_detail::ObjectAt<U>(L, idx);
  }
  static void Push(lua_State* L, T* p) { lua_detail::PushObjectPointer<T>(L, p); }
  static std::string Name() { return LuaTraits<U>::Name() + "?"; }
};

// ---- handle types: weak references whose Lua value is the object they refer to ------------------
//
// Any H with HandleTraits<H> (engine/handle/handle.h) whose Object is a bound class held by
// handle (Class<T>::Handles). Pushing one gives the object's one Lua value (nil when empty or
// stale); reading one accepts nil (an empty handle) or any object of Object or a derived class,
// stale ones included, so scripts can hand a destroyed object back to be tested. Calling a
// member through a stale handle raises the script error "object destroyed". These live here,
// with the other conversions, so no translation unit converts a handle type as a plain object.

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

// ---- shared objects ----------------------------------------------------------------------------

template <class T>
struct LuaTraits<std::shared_ptr<T>> {
  using U = std::remove_const_t<T>;
  static constexpr bool kOptional = true;

  static bool Is(lua_State* L, int idx) noexcept {
    if (lua_isnoneornil(L, idx)) {
      return true;
    }
    lua_detail::Box* box = lua_detail::ToBox(L, idx);
    return box != nullptr && box->kind == lua_detail::BoxKind::Shared &&
           lua_detail::IsA(box->type, lua_detail::RecordOf<U>());
  }
  static std::shared_ptr<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return nullptr;
    }
    lua_detail::Box* box = lua_detail::ToBox(L, idx);
    const lua_detail::TypeRecord* want = lua_detail::RecordOf<U>();
    if (box == nullptr || !lua_detail::IsA(box->type, want)) {
      lua_detail::ThrowExpected(L, idx, LuaTraits<U>::Name());
    }
    if (box->kind == lua_detail::BoxKind::Finalised) {
      throw ObjectDestroyedError();
    }
    if (box->kind != lua_detail::BoxKind::Shared) {
      throw ConversionError(fmt::format("shared {} expected, got an object the script does not own",
                                        LuaTraits<U>::Name()));
    }
    const auto& owner = *static_cast<std::shared_ptr<void>*>(lua_detail::PayloadOf(box));
    return std::shared_ptr<T>(owner,
                              static_cast<T*>(lua_detail::CastTo(box->type, want, box->ptr)));
  }
  static void Push(lua_State* L, std::shared_ptr<T> p) {
    lua_detail::PushSharedObject<T>(L, std::move(p));
  }
  // nil reads and pushes as an empty pointer, so the type is optional.
  static std::string Name() { return LuaTraits<U>::Name() + "?"; }
};

// ---- numbers and booleans ----------------------------------------------------------------------

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct LuaTraits<T> {
  static bool Is(lua_State* L, int idx) noexcept {
    if (lua_type(L, idx) != LUA_TNUMBER) {
      return false;
    }
    int exact = 0;
    lua_Integer v = lua_tointegerx(L, idx, &exact);
    return exact != 0 && InRange(v);
  }
  static T Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) {
      lua_detail::ThrowExpected(L, idx, "number");
    }
    int exact = 0;
    lua_Integer v = lua_tointegerx(L, idx, &exact);
    if (exact == 0) {
      throw ConversionError("number has no integer representation");
    }
    if (!InRange(v)) {
      throw ConversionError(fmt::format("integer {} out of range [{}, {}]", v,
                                        std::numeric_limits<T>::min(),
                                        std::numeric_limits<T>::max()));
    }
    return static_cast<T>(v);
  }
  static void Push(lua_State* L, T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
      if (value > static_cast<T>(std::numeric_limits<lua_Integer>::max())) {
        lua_pushnumber(L, static_cast<lua_Number>(value));  // too big for a Lua integer
        return;
      }
    }
    lua_pushinteger(L, static_cast<lua_Integer>(value));
  }
  static std::string Name() { return "integer"; }

 private:
  static bool InRange(lua_Integer v) {
    if constexpr (std::is_signed_v<T>) {
      return v >= static_cast<lua_Integer>(std::numeric_limits<T>::min()) &&
             v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
    } else if constexpr (sizeof(T) >= sizeof(lua_Integer)) {
      return v >= 0;
    } else {
      return v >= 0 && v <= static_cast<lua_Integer>(std::numeric_limits<T>::max());
    }
  }
};

template <class T>
  requires std::is_floating_point_v<T>
struct LuaTraits<T> {
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TNUMBER; }
  static T Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) {
      lua_detail::ThrowExpected(L, idx, "number");
    }
    return static_cast<T>(lua_tonumber(L, idx));
  }
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
  static std::string Name() { return "number"; }
};

template <>
struct LuaTraits<bool> {
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TBOOLEAN; }
  static bool Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TBOOLEAN) {
      lua_detail::ThrowExpected(L, idx, "boolean");
    }
    return lua_toboolean(L, idx) != 0;
  }
  static void Push(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
  static std::string Name() { return "boolean"; }
};

// Enumerations travel as their integer values; out-of-range integers are refused, and so
// is, for an enum that declares its names, any value outside the declared set.
template <class E>
  requires std::is_enum_v<E>
struct LuaTraits<E> {
  using Under = std::underlying_type_t<E>;
  static bool Is(lua_State* L, int idx) noexcept {
    return LuaTraits<Under>::Is(L, idx) && Declared(static_cast<E>(lua_tointeger(L, idx)));
  }
  static E Get(lua_State* L, int idx) {
    const E value = static_cast<E>(LuaTraits<Under>::Get(L, idx));
    if (!Declared(value)) {
      throw ConversionError(fmt::format("{} expected, got {}", Name(),
                                        static_cast<long long>(static_cast<Under>(value))));
    }
    return value;
  }
  static void Push(lua_State* L, E value) { LuaTraits<Under>::Push(L, static_cast<Under>(value)); }
  static std::string Name() { return lua_detail::EnumName(lua_detail::RecordOf<E>()); }

 private:
  static bool Declared(E value) noexcept {
    if constexpr (EnumNames<E>::declared) {
      for (const auto& entry : EnumNames<E>::values) {
        if (entry.first == value) {
          return true;
        }
      }
      return false;
    } else {
      return true;
    }
  }
};

template <>
struct LuaTraits<std::nullptr_t> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int idx) noexcept { return lua_isnoneornil(L, idx); }
  static std::nullptr_t Get(lua_State* L, int idx) {
    if (!lua_isnoneornil(L, idx)) {
      lua_detail::ThrowExpected(L, idx, "nil");
    }
    return nullptr;
  }
  static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
  static std::string Name() { return "nil"; }
};

// ---- strings (UTF-8 or any bytes; embedded NULs are kept) --------------------------------------

namespace lua_detail {
inline std::string_view StringAt(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TSTRING) {
    ThrowExpected(L, idx, "string");
  }
  std::size_t len = 0;
  const char* s = lua_tolstring(L, idx, &len);
  return {s, len};
}
}  // namespace lua_detail

template <>
struct LuaTraits<std::string> {
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TSTRING; }
  static std::string Get(lua_State* L, int idx) {
    return std::string(lua_detail::StringAt(L, idx));
  }
  static void Push(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
  static std::string Name() { return "string"; }
};

// A view into the Lua string: valid while that value stays on the stack (a bound function's
// arguments do), so read parameters the callee does not keep this way.
template <>
struct LuaTraits<std::string_view> {
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TSTRING; }
  static std::string_view Get(lua_State* L, int idx) { return lua_detail::StringAt(L, idx); }
  static void Push(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
  static std::string Name() { return "string"; }
};

template <>
struct LuaTraits<const char*> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TSTRING || lua_isnoneornil(L, idx);
  }
  static const char* Get(lua_State* L, int idx) {
    return lua_isnoneornil(L, idx) ? nullptr : lua_detail::StringAt(L, idx).data();
  }
  static void Push(lua_State* L, const char* s) {
    if (s == nullptr) {
      lua_pushnil(L);
    } else {
      lua_pushstring(L, s);
    }
  }
  static std::string Name() { return "string?"; }
};

// Byte arrays are Lua strings.
template <>
struct LuaTraits<std::vector<std::uint8_t>> {
  static bool Is(lua_State* L, int idx) noexcept { return lua_type(L, idx) == LUA_TSTRING; }
  static std::vector<std::uint8_t> Get(lua_State* L, int idx) {
    std::string_view s = lua_detail::StringAt(L, idx);
    return std::vector<std::uint8_t>(s.begin(), s.end());
  }
  static void Push(lua_State* L, const std::vector<std::uint8_t>& bytes) {
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static std::string Name() { return "string"; }
};

// ---- optional values: nothing <-> nil ----------------------------------------------------------

template <class T>
struct LuaTraits<std::optional<T>> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) || LuaTraits<T>::Is(L, idx);
  }
  static std::optional<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return std::nullopt;
    }
    return LuaTraits<T>::Get(L, idx);
  }
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) {
      LuaTraits<T>::Push(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
  static std::string Name() { return LuaTraits<T>::Name() + "?"; }
};

// ---- bound containers ------------------------------------------------------------------------

namespace lua_detail {
// A bound object of a class derived from T (a script-side container such as a list class
// deriving from std::vector<int>) standing for a T; nullptr for anything else.
template <class T>
const T* BoundAs(lua_State* L, int idx) {
  return IsObjectOf(L, idx, RecordOf<T>()) ? ObjectAt<T>(L, idx) : nullptr;
}
}  // namespace lua_detail

// ---- sequences ---------------------------------------------------------------------------------

template <class T>
struct LuaTraits<std::vector<T>> {
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TTABLE ||
           lua_detail::IsObjectOf(L, idx, lua_detail::RecordOf<std::vector<T>>());
  }
  static std::vector<T> Get(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TTABLE) {
      if (const auto* bound = lua_detail::BoundAs<std::vector<T>>(L, idx)) {
        return *bound;
      }
      lua_detail::ThrowExpected(L, idx, Name());
    }
    int table = lua_absindex(L, idx);
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, table));
    std::vector<T> out;
    out.reserve(static_cast<std::size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, table, i);
      try {
        out.push_back(LuaTraits<T>::Get(L, -1));
      } catch (const ConversionError& e) {
        lua_pop(L, 1);
        throw ConversionError(fmt::format("element #{}: {}", i, e.what()));
      }
      lua_pop(L, 1);
    }
    return out;
  }
  static void Push(lua_State* L, const std::vector<T>& items) {
    lua_createtable(L, static_cast<int>(std::min<std::size_t>(items.size(), 1 << 30)), 0);
    lua_Integer i = 1;
    for (const T& item : items) {
      LuaTraits<T>::Push(L, item);
      lua_rawseti(L, -2, i++);
    }
  }
  static std::string Name() { return LuaTraits<T>::Name() + "[]"; }
};

// ---- string maps: string keys to string values -------------------------------------------------

namespace lua_detail {
// Reads a table of string keys and string values, sorted by key (Lua tables have no order).
std::vector<std::pair<std::string, std::string>> ReadStringMap(lua_State* L, int idx);
void PushStringMap(lua_State* L, const std::vector<std::pair<std::string, std::string>>& entries);
}  // namespace lua_detail

template <>
struct LuaTraits<std::vector<std::pair<std::string, std::string>>> {
  using Map = std::vector<std::pair<std::string, std::string>>;
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TTABLE ||
           lua_detail::IsObjectOf(L, idx, lua_detail::RecordOf<OrderedStringMap>());
  }
  static Map Get(lua_State* L, int idx) {
    if (const auto* bound = lua_detail::BoundAs<OrderedStringMap>(L, idx)) {
      return bound->entries();  // a bound map keeps its order
    }
    return lua_detail::ReadStringMap(L, idx);
  }
  static void Push(lua_State* L, const Map& m) { lua_detail::PushStringMap(L, m); }
  static std::string Name() { return "table<string, string>"; }
};

template <>
struct LuaTraits<OrderedStringMap> {
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_type(L, idx) == LUA_TTABLE ||
           lua_detail::IsObjectOf(L, idx, lua_detail::RecordOf<OrderedStringMap>());
  }
  static OrderedStringMap Get(lua_State* L, int idx) {
    if (const auto* bound = lua_detail::BoundAs<OrderedStringMap>(L, idx)) {
      return *bound;
    }
    return OrderedStringMap(lua_detail::ReadStringMap(L, idx));
  }
  static void Push(lua_State* L, const OrderedStringMap& m) {
    lua_detail::PushStringMap(L, m.entries());
  }
  static std::string Name() { return "table<string, string>"; }
};

}  // namespace engine
