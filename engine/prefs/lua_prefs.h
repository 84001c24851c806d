// Lua binding of the stored preferences: engine.Prefs.
#pragma once

namespace engine {

class LuaEnv;

void BindPrefs(LuaEnv& env);

}  // namespace engine
