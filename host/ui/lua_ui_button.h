// Exposes the game button to scripts as the global class CUIButton (an engine.Button):
// AddClick(ua, enabledMultiTouch), AddClickTouch(ua), AddDoubleClick(ua, enabledMultiTouch),
// AddLongPress(ua, enabledMultiTouch) with parameterless Lua functions, SetInteractable,
// SetShowState, GoAnimation, the pointer handlers (OnPointerDown, OnPointerUp, OnPointerExit,
// OnPointerClick with an engine.PointerEvent) and OnSubmit, the events onLongPress and
// OnDoubleClick (engine.UIEvent values) and targetImage, target, m_NormalSize, m_TargetSize,
// buttonStateGroup, stateIndex. Needs the engine UI classes (engine.Button, engine.UIEvent) bound
// first.
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindUiButton(engine::LuaEnv& env);

}  // namespace host
