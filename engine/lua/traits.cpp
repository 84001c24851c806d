/*
 * Copies string-to-string tables between Lua and C++ pair vectors; reading refuses keys or values
 * that are not already strings.
 */
#include "engine/lua/traits.h"

namespace engine::lua_detail {

std::vector<std::pair<std::string, std::string>> ReadStringMap(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TTABLE) {
    ThrowExpected(L, idx, "table<string, string>");
  }
  // A relative index such as -1 would name the nil key once that is pushed.
  int table = lua_absindex(L, idx);
  std::vector<std::pair<std::string, std::string>> out;
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    // key at -2, value at -1; neither is converted in place, so lua_next stays valid.
    if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TSTRING) {
      std::string what = lua_type(L, -2) != LUA_TSTRING
                             ? fmt::format("key of type {}", TypeNameAt(L, -2))
                             : fmt::format("value of type {}", TypeNameAt(L, -1));
      // Popped only now, since the message above reads these slots.
      lua_pop(L, 2);
      throw ConversionError(fmt::format("table<string, string> expected, got a {}", what));
    }
    std::size_t klen = 0;
    std::size_t vlen = 0;
    const char* k = lua_tolstring(L, -2, &klen);
    const char* v = lua_tolstring(L, -1, &vlen);
    out.emplace_back(std::string(k, klen), std::string(v, vlen));
    // The key stays on top for the next lua_next.
    lua_pop(L, 1);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void PushStringMap(lua_State* L, const std::vector<std::pair<std::string, std::string>>& entries) {
  // A size hint only, capped to fit an int; larger maps still grow.
  lua_createtable(L, 0, static_cast<int>(std::min<std::size_t>(entries.size(), 1 << 30)));
  for (const auto& [key, value] : entries) {
    lua_pushlstring(L, key.data(), key.size());
    lua_pushlstring(L, value.data(), value.size());
    // With duplicate keys the last entry wins.
    lua_rawset(L, -3);
  }
}

}  // namespace engine::lua_detail
