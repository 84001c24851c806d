// One call that makes every engine component type known by name, so that scene and template
// files can name them ("type": "CanvasScaler"). Transform needs no entry in a file: every object
// has one, and the "transform" block sets it.
#pragma once

namespace engine {

// Registers the component types of engine/base and engine/ui. Calling it again is harmless.
void RegisterEngineComponents();

}  // namespace engine
