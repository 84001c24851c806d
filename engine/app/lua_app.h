// Lua bindings of the application: engine.Application, engine.Screen and the enumerations
// engine.RuntimePlatform, engine.SystemLanguage and engine.NetworkReachability.
#pragma once

namespace engine {

class LuaEnv;

void BindApp(LuaEnv& env);

}  // namespace engine
