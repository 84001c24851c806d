// A luacheck configuration made from the binding registry: the host's globals as read-only
// globals with their fields (statics, constants, enums, constructors), so that a misspelt
// `CResourceMgr.Instanc` is flagged, and the script's own globals `luaMain` and `configMgr`.
#pragma once

#include <string>
#include <vector>

#include "engine/lua/binding_registry.h"

namespace app {

// The text of a .luacheckrc (Lua source).
std::string ApiLuacheckConfig(const std::vector<engine::ClassInfo>& classes);

}  // namespace app
