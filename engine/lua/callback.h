// std::function callbacks across the boundary. A Lua function (or nil) read as a
// std::function<R(A...)> becomes a C++ callable that calls it (a Lua error comes back as
// ScriptError); a std::function pushed to Lua becomes a Lua function that calls it.
#pragma once

#include <lua.hpp>

#include <functional>
#include <string>
#include <utility>

#include "engine/lua/ref.h"
#include "engine/lua/thunk.h"
#include "engine/lua/traits.h"

namespace engine {

namespace lua_detail {

// A userdata that keeps a pushed std::function alive: NewFunctionBox pushes it and returns the
// room for the function; once the function is constructed there, SealFunctionBox records its
// destructor for the finaliser.
void* NewFunctionBox(lua_State* L, std::size_t size);
void SealFunctionBox(lua_State* L, void (*destroy)(void*));
// The function in the box at `idx`, checked to be a live box made for `destroy`'s type;
// throws ScriptError otherwise.
void* FunctionAt(lua_State* L, int idx, void (*destroy)(void*));

template <class R, class... A>
struct FunctionCall {
  using Fn = std::function<R(A...)>;

  static int Body(lua_State* L) {
    Fn* fn = static_cast<Fn*>(FunctionAt(L, lua_upvalueindex(1), &DestroyValue<Fn>));
    return Invoke(L, fn, std::index_sequence_for<A...>{});
  }
  template <std::size_t... I>
  static int Invoke(lua_State* L, Fn* fn, std::index_sequence<I...>) {
    std::tuple<typename Param<A>::Storage...> args{ReadOne<A>(L, I)...};
    if constexpr (std::is_void_v<R>) {
      (*fn)(Param<A>::Pass(std::get<I>(args))...);
      return 0;
    } else {
      return PushReturn<R>(L, (*fn)(Param<A>::Pass(std::get<I>(args))...));
    }
  }
  template <class P>
  static typename Param<P>::Storage ReadOne(lua_State* L, std::size_t i) {
    static_assert(Param<P>::kLuaArgs == 1, "callbacks take plain arguments");
    try {
      return Param<P>::Read(L, static_cast<int>(i) + 1);
    } catch (const ConversionError& e) {
      ThrowBadArgument(CallKind::Static, static_cast<int>(i) + 1, "callback", e);
    }
  }
};

}  // namespace lua_detail

template <class R, class... A>
struct LuaTraits<std::function<R(A...)>> {
  using Fn = std::function<R(A...)>;
  static constexpr bool kOptional = true;

  static bool Is(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) || lua_detail::IsCallable(L, idx);
  }
  static Fn Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return nullptr;
    }
    LuaFunction f = LuaFunction::FromStack(L, idx);
    return [f = std::move(f)](A... args) -> R {
      if constexpr (std::is_void_v<R>) {
        f.Call<void>(std::forward<A>(args)...);
      } else {
        return f.Call<R>(std::forward<A>(args)...);
      }
    };
  }
  static void Push(lua_State* L, const Fn& fn) {
    if (!fn) {
      lua_pushnil(L);
      return;
    }
    void* mem = lua_detail::NewFunctionBox(L, sizeof(Fn));
    new (mem) Fn(fn);
    lua_detail::SealFunctionBox(L, &lua_detail::DestroyValue<Fn>);
    lua_pushcclosure(L, &lua_detail::Trampoline<&lua_detail::FunctionCall<R, A...>::Body>, 1);
  }
  static std::string Name() {
    std::string s = "fun(";
    int i = 0;
    ((s += (i > 0 ? ", " : "") + std::string("p") + std::to_string(i + 1) + ": " +
           LuaTraits<std::remove_cvref_t<A>>::Name(),
      ++i),
     ...);
    s += ")";
    if constexpr (!std::is_void_v<R>) {
      s += ": " + LuaTraits<std::remove_cvref_t<R>>::Name();
    }
    return s;
  }
};

}  // namespace engine
