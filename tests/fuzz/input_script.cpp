// Input scripts (--input): loaded over a small scene with a button and played for a few frames,
// so that events at object paths are looked up and delivered.
#include "engine/ui/input_script.h"
#include "engine/app/application.h"
#include "engine/base/scene.h"
#include "engine/input/input.h"
#include "engine/loop/runtime.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/layout_rebuilder.h"
#include "tests/fuzz/engine_components.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kScene = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}],
   "children": [
     {"name": "Popup", "components": [{"type": "UIRect", "sizeDelta": [400, 300]}],
      "children": [
        {"name": "btn_ok",
         "components": [{"type": "UIRect", "sizeDelta": [120, 60]}, {"type": "Image"},
                        {"type": "Button"}]}]}]}]})";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUpEngineComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)engine::LoadSceneText(kScene, "scene.json");
  if (engine::LoadInputScriptText(fuzz::AsText(data, size), "fuzz.json")) {
    for (int frame = 0; frame < 8; ++frame) {
      engine::Runtime::Step(1.0 / 60.0);
    }
  }
  engine::Runtime::Reset();
  engine::Input::Reset();
  engine::LayoutRebuilder::Clear();
  engine::SceneManager::Reset();
  return 0;
}
