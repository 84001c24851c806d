// Pushing a value the host keeps type-erased (a std::any from an event payload or a callback
// argument) as the Lua value scripts expect.
#pragma once

#include <any>

struct lua_State;

namespace engine {

// A LuaRef pushes what it refers to; strings (std::string, const char*), booleans, integers
// (int, int64) and numbers (float, double) push as themselves; anything else is nil, since a
// script cannot hold it.
void PushAnyValue(lua_State* L, const std::any& value);

}  // namespace engine
