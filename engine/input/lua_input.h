// Lua bindings of the input state, in the global table `engine`: engine.Input (mouse-button
// calls for the primary pointer, touches, keys) and engine.Touch / engine.TouchPhase.
// The math types must be bound in the same environment first.
#pragma once

namespace engine {

class LuaEnv;

void BindInput(LuaEnv& env);

}  // namespace engine
