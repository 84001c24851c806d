// For the targets that build scene objects: the log made quiet and the component types of the
// engine's base, UI and renderers made known, so that component entries of scenes and templates
// are read field by field rather than refused as unknown types.
#pragma once

#include "engine/base/component_registry.h"
#include "engine/render/render_registration.h"
#include "engine/ui/ui_registration.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline void SetUpEngineComponents() {
  QuietLog();
  engine::RegisterBaseComponents();
  engine::RegisterUiComponents();
  engine::RegisterRenderComponents();
}

}  // namespace fuzz
