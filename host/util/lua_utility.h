// Exposes CUtility to scripts as the global class CUtility (every operation as a static; byte
// arrays are Lua strings; TryGetIntersectPoint returns the flag and the point).
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindUtility(engine::LuaEnv& env);

}  // namespace host
