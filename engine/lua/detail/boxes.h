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

void AddKnownRecord(TypeRecord* record);

}  // namespace engine::lua_detail
