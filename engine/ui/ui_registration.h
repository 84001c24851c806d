// The one call that makes the component types of engine/ui known by name, so that scene files
// and AddComponent("Button") can make them.
#pragma once

namespace engine {

// Registers every UI component type (canvas, scaler, rectangles, graphics, controls, layout,
// event system). Calling it again is harmless.
void RegisterUiComponents();

}  // namespace engine
