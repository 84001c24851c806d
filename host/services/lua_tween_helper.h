// Exposes CTweenHelper to scripts as the global class CTweenHelper (CTweenHelper.new(), then
// helper:MoveXYZ(go, ...)). Object callbacks are Lua functions called with the scene object;
// a refused operation raises its error in the script. ChineseText on an object without
// CUIText returns nil. Needs the engine, UI, render and tween bindings (engine::BindTween).
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindTweenHelper(engine::LuaEnv& env);

}  // namespace host
