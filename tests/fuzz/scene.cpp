// Scene and template files, read with the component types of the engine's UI and renderers
// known, so that component fields are read too. Everything built is dropped after each input.
#include "engine/base/scene.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/layout_rebuilder.h"
#include "tests/fuzz/engine_components.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUpEngineComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  engine::SceneFileOptions options;
  options.layerNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
  (void)engine::LoadSceneText(text, "fuzz.json", options);
  (void)engine::LoadTemplateText(text, "fuzz.template.json", options);
  engine::LayoutRebuilder::Clear();
  engine::SceneManager::Reset();
  return 0;
}
