/*
 * Pushes the Lua value for whatever type the std::any holds, trying the supported types one by
 * one; an empty any ends as nil.
 */
#include "engine/lua/any_value.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "engine/lua/ref.h"

namespace engine {

void PushAnyValue(lua_State* L, const std::any& value) {
  // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches the
  // exact type only: an unsigned int ends as nil.
  if (const auto* r = std::any_cast<LuaRef>(&value)) {
    r->Push(L);
  } else if (const auto* s = std::any_cast<std::string>(&value)) {
    // The explicit length keeps zero bytes inside the string.
    lua_pushlstring(L, s->data(), s->size());
  } else if (const auto* c = std::any_cast<const char*>(&value)) {
    lua_pushstring(L, *c);
  } else if (const auto* b = std::any_cast<bool>(&value)) {
    lua_pushboolean(L, *b ? 1 : 0);
  } else if (const auto* i = std::any_cast<int>(&value)) {
    lua_pushinteger(L, *i);
  } else if (const auto* l = std::any_cast<std::int64_t>(&value)) {
    lua_pushinteger(L, static_cast<lua_Integer>(*l));
  } else if (const auto* f = std::any_cast<float>(&value)) {
    lua_pushnumber(L, *f);
  } else if (const auto* d = std::any_cast<double>(&value)) {
    lua_pushnumber(L, *d);
  } else {
    lua_pushnil(L);
  }
}

}  // namespace engine
