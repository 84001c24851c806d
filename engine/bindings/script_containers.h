// The two container types scripts create for host operations: engine.StringMap, a string to
// string dictionary that keeps its keys in the order they were added (request headers), and
// engine.IntList, a list of 32-bit integers. A host operation that takes an OrderedStringMap
// (or a list of string pairs) accepts a StringMap, keeping its order, as well as a plain
// table (keys then in sorted order); one that takes a std::vector<std::int32_t> accepts an
// IntList or a plain sequence.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/lua/ordered_string_map.h"

namespace engine {

class LuaEnv;

class StringMap : public OrderedStringMap {
 public:
  using OrderedStringMap::OrderedStringMap;
  explicit StringMap(OrderedStringMap map) : OrderedStringMap(std::move(map)) {}
};

class IntList : public std::vector<std::int32_t> {
 public:
  using std::vector<std::int32_t>::vector;
  explicit IntList(std::vector<std::int32_t> items) : std::vector<std::int32_t>(std::move(items)) {}
};

// Registers engine.StringMap and engine.IntList.
void BindContainers(LuaEnv& env);

}  // namespace engine
