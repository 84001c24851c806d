// Scripts' view of engine/animation: engine.AnimationState, engine.Animator, engine.Spline,
// engine.SplineController (with engine.SplineLoopMode) and engine.SplineManager. Curves, key
// frames, clips and controllers are asset data, bound with the assets (BindAssets).
#pragma once

namespace engine {

class LuaEnv;

void BindAnimation(LuaEnv& env);

}  // namespace engine
