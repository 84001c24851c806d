// The tables of bound classes inside one environment, and the walk that publishes a table at
// a dotted path. Only the layer's own .cpp files use these.
#pragma once

#include <lua.hpp>

#include <string_view>

#include "engine/lua/detail/env_state.h"
#include "engine/lua/type_record.h"

namespace engine::lua_detail {

// The tables of `record` in `env`, created (empty, unnamed) when missing.
ClassTables& EnsureClassTables(EnvState& env, const TypeRecord* record);

// Pushes the table at the dotted `path` below the globals, creating the missing ones on the
// way; "" is the globals themselves. An empty name ("a..b", ".a", "a.") and a value in the way
// that is not a table are errors: ScriptError naming the path and the part, with the stack
// left as it was.
void PushNamespace(lua_State* L, std::string_view path);

// Publishes a standalone table (an enumeration) at `nameSpace`.`name`; pops it.
void PublishTable(EnvState& env, std::string_view nameSpace, std::string_view name);

// The dispatcher of an overloaded name: the first candidate whose arguments fit runs.
// Upvalue 1: the OverloadSet (light userdata).
int OverloadDispatch(lua_State* L);

}  // namespace engine::lua_detail
