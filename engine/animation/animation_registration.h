// The one call that makes the component types of engine/animation known by name, so that scene
// files and AddComponent("Animator") can make them.
#pragma once

namespace engine {

// Registers Animator and SplineController. Calling it again is harmless.
void RegisterAnimationComponents();

}  // namespace engine
