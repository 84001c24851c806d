// The one call that makes the component types of engine/render known by name, so that scene
// files and AddComponent("Camera") can make them.
#pragma once

namespace engine {

// Registers Camera and the renderer kinds. Calling it again is harmless.
void RegisterRenderComponents();

}  // namespace engine
