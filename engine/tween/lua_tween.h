// Lua bindings of the tween engine, in the global table `engine`:
//   engine.Tween      a tween or sequence handle (settings chain: t:SetEase(...):SetDelay(...))
//   engine.Tweens     the static entry points: sequences, virtual tweens, the shortcuts on
//                     transforms, UI elements and cameras, the engine-wide operations and
//                     settings
//   engine.Easing     the ease factory: Evaluate(ease, t) and Function(ease) -> function(t)
//   the enumerations  engine.AutoPlay, AxisConstraint, EaseType, LogBehaviour, LoopMode,
//                     PathMode, PathType, RotateMode, ScrambleMode, TweenType, UpdateType
// A script's tween value is a handle: once its tween is killed or completed (and auto-killed)
// it reads as inactive (t:IsActive() == false) and its calls do nothing, even after the engine
// has reused the tween's memory for another one.
//
// The scene graph, the math types, BindRender and BindUi must be bound first.
#pragma once

namespace engine {

class LuaEnv;

void BindTween(LuaEnv& env);

}  // namespace engine
