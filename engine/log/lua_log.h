// Lua binding of the engine log: engine.Log.Info/Warning/Error/Exception/Assert.
#pragma once

namespace engine {

class LuaEnv;

void BindLog(LuaEnv& env);

}  // namespace engine
