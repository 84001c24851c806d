// Lua bindings of the math value types: engine.Vector2, Vector3, Vector4, Quaternion, Color
// and Rect, each with .new(...), its fields, operators, __tostring and the common helpers.
#pragma once

namespace engine {

class LuaEnv;

// Registers the math types under the global table `engine` of `env`.
void RegisterMathBindings(LuaEnv& env);

}  // namespace engine
