/*
 * Registers the base component types first and then those of the UI.
 */
#include "engine/serial/registration.h"

#include "engine/base/component_registry.h"
#include "engine/ui/canvas_scaler.h"

namespace engine {

void RegisterEngineComponents() {
  RegisterBaseComponents();
  RegisterUiComponents();
}

}  // namespace engine
