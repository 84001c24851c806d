// The parts of box handling that only the layer's own .cpp files need: the metamethods every
// class metatable shares, the identity table, and the record lookup by dynamic C++ type.
#pragma once

#include <lua.hpp>

#include "engine/lua/type_record.h"

namespace engine::lua_detail {

// The metamethods shared by every class metatable.
int BoxGc(lua_State* L);
int BoxToString(lua_State* L);

// Installs the identity table in a new state.
void InstallIdentityTable(lua_State* L);

// The name L's environment gives `record` ("object" when it gives none); the text lives as
// long as the environment, so Lua-raising code may use it with nothing to destroy.
const char* NameIn(lua_State* L, const TypeRecord* record) noexcept;

}  // namespace engine::lua_detail
