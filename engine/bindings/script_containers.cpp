// engine.StringMap and engine.IntList as scripts use them. Both are shared objects (a script
// and a host operation see the same one; the operation reads a copy). IntList positions are
// 1-based, as in a Lua sequence, so list:Get(i) is ToTable()[i] and pairs(list) runs from 1.
#include "engine/bindings/script_containers.h"

#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/lua/binding.h"

namespace engine {

namespace {

// ---- iteration --------------------------------------------------------------------------------

// What Pairs returns: a Lua iterator over the container as it is at each step. It is a plain
// C closure (upvalues: the container's Lua value and the next 0-based position), so a loop
// costs no C++ call per step.
template <class C>
struct Iteration {
  std::shared_ptr<C> target;
};

template <class C>
const C* IteratedContainer(lua_State* L) {
  // The upvalue is the box Push made for a C, so its object is a C.
  return static_cast<const C*>(lua_detail::ToBox(L, lua_upvalueindex(1))->ptr);
}

// Pushes the entry at `i` (key and value, or index and value); false past the end.
bool PushEntry(lua_State* L, const StringMap& map, std::size_t i) {
  if (i >= map.size()) {
    return false;
  }
  const auto& [key, value] = map.entries()[i];
  lua_pushlstring(L, key.data(), key.size());
  lua_pushlstring(L, value.data(), value.size());
  return true;
}
bool PushEntry(lua_State* L, const IntList& list, std::size_t i) {
  if (i >= list.size()) {
    return false;
  }
  lua_pushinteger(L, static_cast<lua_Integer>(i) + 1);
  lua_pushinteger(L, list[i]);
  return true;
}

template <class C>
int NextEntry(lua_State* L) {
  const auto i = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(2)));
  if (!PushEntry(L, *IteratedContainer<C>(L), i)) {
    return 0;
  }
  lua_pushinteger(L, static_cast<lua_Integer>(i) + 1);
  lua_replace(L, lua_upvalueindex(2));
  return 2;
}

// ---- StringMap ----------------------------------------------------------------------------------

std::shared_ptr<StringMap> NewStringMap(std::optional<OrderedStringMap> from) {
  return std::make_shared<StringMap>(from ? std::move(*from) : OrderedStringMap());
}

void AddEntry(StringMap& map, std::string key, std::string value) {
  if (map.Contains(key)) {
    throw std::invalid_argument(fmt::format("the map already has the key '{}'", key));
  }
  map.Set(std::move(key), std::move(value));
}
void SetEntry(StringMap& map, std::string key, std::string value) {
  map.Set(std::move(key), std::move(value));
}
std::optional<std::string> GetEntry(const StringMap& map, std::string_view key) {
  return map.Get(key);
}
bool ContainsKey(const StringMap& map, std::string_view key) {
  return map.Contains(key);
}
bool RemoveEntry(StringMap& map, std::string_view key) {
  return map.Remove(key);
}
void ClearMap(StringMap& map) {
  map.Clear();
}
std::size_t MapCount(const StringMap& map) {
  return map.size();
}
std::vector<std::string> Keys(const StringMap& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) {
    keys.push_back(entry.first);
  }
  return keys;
}
std::vector<std::string> Values(const StringMap& map) {
  std::vector<std::string> values;
  values.reserve(map.size());
  for (const auto& entry : map) {
    values.push_back(entry.second);
  }
  return values;
}
OrderedStringMap MapToTable(const StringMap& map) {
  return map;
}

// for key, value in map:Pairs() (or pairs(map)): the entries in insertion order.
Iteration<StringMap> MapPairs(std::shared_ptr<StringMap> map) {
  return {std::move(map)};
}

// ---- IntList ------------------------------------------------------------------------------------

// The 0-based position of a 1-based index; `past` allows the place just after the last item.
std::size_t Position(const IntList& list, std::int64_t index, bool past = false) {
  const auto last = static_cast<std::int64_t>(list.size()) + (past ? 1 : 0);
  if (index < 1 || index > last) {
    if (last == 0) {
      throw std::out_of_range(fmt::format("index {} out of range (the list is empty)", index));
    }
    throw std::out_of_range(fmt::format("index {} out of range [1, {}]", index, last));
  }
  return static_cast<std::size_t>(index - 1);
}

std::shared_ptr<IntList> NewIntList(std::optional<std::vector<std::int32_t>> from) {
  return std::make_shared<IntList>(from ? std::move(*from) : std::vector<std::int32_t>());
}

void AddItem(IntList& list, std::int32_t value) {
  list.push_back(value);
}
void InsertItem(IntList& list, std::int64_t index, std::int32_t value) {
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(Position(list, index, true)), value);
}
std::int32_t GetItem(const IntList& list, std::int64_t index) {
  return list[Position(list, index)];
}
// list[i]: the item, or nil outside the list (so ipairs(list) ends after the last one).
std::optional<std::int32_t> ItemOrNil(const IntList& list, std::int64_t index) {
  if (index < 1 || index > static_cast<std::int64_t>(list.size())) {
    return std::nullopt;
  }
  return list[static_cast<std::size_t>(index - 1)];
}
void SetItem(IntList& list, std::int64_t index, std::int32_t value) {
  list[Position(list, index)] = value;
}
void RemoveAt(IntList& list, std::int64_t index) {
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(Position(list, index)));
}
// Removes the first item equal to `value`; false when there is none.
bool RemoveItem(IntList& list, std::int32_t value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it == list.end()) {
    return false;
  }
  list.erase(it);
  return true;
}
bool ContainsItem(const IntList& list, std::int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
// The 1-based index of the first item equal to `value`, or nil.
std::optional<std::int64_t> IndexOf(const IntList& list, std::int32_t value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it == list.end()) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(it - list.begin()) + 1;
}
void ClearList(IntList& list) {
  list.clear();
}
std::size_t ListCount(const IntList& list) {
  return list.size();
}
std::vector<std::int32_t> ListToTable(const IntList& list) {
  return list;
}

// for i, value in list:Pairs() (or pairs(list)): the items from index 1.
Iteration<IntList> ListPairs(std::shared_ptr<IntList> list) {
  return {std::move(list)};
}

}  // namespace

template <class C>
struct LuaTraits<Iteration<C>> {
  static bool Is(lua_State*, int) noexcept { return false; }
  static Iteration<C> Get(lua_State* L, int idx) { lua_detail::ThrowExpected(L, idx, Name()); }
  static void Push(lua_State* L, const Iteration<C>& it) {
    LuaTraits<std::shared_ptr<C>>::Push(L, it.target);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &NextEntry<C>, 2);
  }
  static std::string Name() {
    return std::is_same_v<C, StringMap> ? "fun(): string?, string?" : "fun(): integer?, integer?";
  }
};

void BindContainers(LuaEnv& env) {
  Class<StringMap>(env, "engine", "StringMap")
      .Base<OrderedStringMap>()
      .Factory<&NewStringMap>({"from"})
      .Method<&AddEntry>("Add", {"key", "value"})
      .Method<&SetEntry>("Set", {"key", "value"})
      .Method<&GetEntry>("Get", {"key"})
      .Method<&ContainsKey>("ContainsKey", {"key"})
      .Method<&RemoveEntry>("Remove", {"key"})
      .Method<&ClearMap>("Clear")
      .Method<&MapCount>("Count")
      .Property<&MapCount>("count")
      .Method<&Keys>("Keys")
      .Method<&Values>("Values")
      .Method<&MapToTable>("ToTable")
      .Method<&MapPairs>("Pairs")
      .Meta<&MapPairs>("__pairs")
      .Meta<&MapCount>("__len");

  Class<IntList>(env, "engine", "IntList")
      .Base<std::vector<std::int32_t>>()
      .Factory<&NewIntList>({"from"})
      .Method<&AddItem>("Add", {"value"})
      .Method<&InsertItem>("Insert", {"index", "value"})
      .Method<&GetItem>("Get", {"index"})
      .Method<&SetItem>("Set", {"index", "value"})
      .Method<&RemoveAt>("RemoveAt", {"index"})
      .Method<&RemoveItem>("Remove", {"value"})
      .Method<&ContainsItem>("Contains", {"value"})
      .Method<&IndexOf>("IndexOf", {"value"})
      .Method<&ClearList>("Clear")
      .Method<&ListCount>("Count")
      .Property<&ListCount>("count")
      .Method<&ListToTable>("ToTable")
      .Method<&ListPairs>("Pairs")
      .Meta<&ListPairs>("__pairs")
      .Meta<&ListCount>("__len")
      .Meta<&ItemOrNil>("__item");
}

}  // namespace engine
