// One call that registers every engine type with a Lua environment.
#pragma once

namespace engine {

class LuaEnv;

// The math types, the scene graph, the frame (time and routines), the application, stored
// preferences, the log, and engine.StringMap / engine.IntList, all under the global table
// `engine`.
void BindEngineTypes(LuaEnv& env);

}  // namespace engine
