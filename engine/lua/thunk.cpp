#include "engine/lua/thunk.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "engine/lua/detail/class_tables.h"
#include "engine/lua/detail/env_state.h"

namespace engine::lua_detail {

namespace {

thread_local std::string t_PendingError;
thread_local bool t_PendingLocated = false;

}  // namespace

void SetPendingError(const char* message, bool located) noexcept {
  t_PendingLocated = located;
  try {
    t_PendingError = message;
  } catch (...) {
    t_PendingError.clear();  // out of memory: raise without the text
  }
}

void RaisePendingError(lua_State* L) {
  // Only an error that starts here gets this call's file:line; one passed on from script code
  // further down keeps the one it has, so it does not gain a prefix per binding level.
  if (!t_PendingLocated) {
    luaL_where(L, 1);
  }
  lua_pushlstring(L, t_PendingError.data(), t_PendingError.size());
  t_PendingError.clear();
  if (!t_PendingLocated) {
    lua_concat(L, 2);
  }
  t_PendingLocated = false;
  lua_error(L);
  __builtin_unreachable();  // lua_error does not return
}

void BindingUnbalanced(lua_State* L, lua_CFunction binding, int expected, int actual) {
  const EnvState* env = EnvState::From(L);
  const std::string_view name = env != nullptr ? env->names().BindingName(binding) : "?";
  luaL_where(L, 1);
  std::fprintf(stderr,
               "%sbinding '%.*s': Lua stack left unbalanced (expected depth %d, found %d)\n",
               lua_tostring(L, -1), static_cast<int>(name.size()), name.data(), expected, actual);
  std::abort();
}

void ThrowBadArgument(lua_State* L, CallKind kind, int position, lua_CFunction binding,
                      const ConversionError& error) {
  const EnvState* env = EnvState::From(L);
  ThrowBadArgument(kind, position, env != nullptr ? env->names().BindingName(binding) : "?", error);
}

void ThrowBadArgument(CallKind kind, int position, std::string_view name,
                      const ConversionError& error) {
  const bool destroyed = dynamic_cast<const ObjectDestroyedError*>(&error) != nullptr;
  switch (kind) {
    case CallKind::Setter:
    case CallKind::StaticSetter:
      if (position != 0 || kind == CallKind::StaticSetter) {
        throw std::runtime_error(
            fmt::format("bad value for property '{}' ({})", name, error.what()));
      }
      break;
    case CallKind::Method:
    case CallKind::Getter:
    case CallKind::Static:
    case CallKind::StaticGetter:
      break;
  }
  if (position == 0 && kind != CallKind::Static && kind != CallKind::StaticGetter) {
    if (destroyed) {
      throw std::runtime_error(error.what());  // "object destroyed"
    }
    throw std::runtime_error(fmt::format("calling '{}' on bad self ({})", name, error.what()));
  }
  throw std::runtime_error(
      fmt::format("bad argument #{} to '{}' ({})", position, name, error.what()));
}

namespace {

// Builds the no-match message (C++ objects live only here) and leaves it pending.
void SetNoOverloadError(lua_State* L, const OverloadSet& set) noexcept {
  try {
    std::string given;
    for (int i = 1; i <= lua_gettop(L); ++i) {
      given += (i > 1 ? ", " : "") + TypeNameAt(L, i);
    }
    std::string expected;
    for (const OverloadCandidate& c : set.candidates) {
      expected += "\n\t" + c.describe(set.name);
    }
    std::string message =
        fmt::format("no overload of '{}' takes ({}); candidates:{}", set.name, given, expected);
    SetPendingError(message.c_str());
  } catch (...) {
    SetPendingError("no overload matches the arguments");
  }
}

}  // namespace

int OverloadDispatch(lua_State* L) {
  // The upvalue is reachable through debug.setupvalue: only a set of this environment is used.
  const EnvState* env = EnvState::From(L);
  const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_type(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA || env == nullptr ||
      !env->OwnsOverloads(set)) {
    return luaL_error(L, "the overload set of this function was replaced");
  }
  for (const OverloadCandidate& c : set->candidates) {
    if (c.matches(L)) {
      return c.call(L);
    }
  }
  SetNoOverloadError(L, *set);
  RaisePendingError(L);
}

}  // namespace engine::lua_detail
