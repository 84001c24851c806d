// Scene files holding particle systems and UI particle graphics: the file is read, then a few
// frames run, so that whatever settings it gave are simulated and drawn into UI meshes.
// Everything built is dropped after each input.
#include "engine/base/scene.h"
#include "engine/loop/runtime.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_rebuilder.h"
#include "host/ui/particle_registration.h"
#include "tests/fuzz/engine_components.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUpEngineComponents();
  host::RegisterUiParticleComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  (void)engine::LoadSceneText(text, "fuzz.json");
  for (double dt : {0.0, 0.02, 0.5, 1e6}) {
    engine::Runtime::Step(dt);
  }
  engine::Canvas::ForceUpdateCanvases();
  engine::Runtime::Reset();
  engine::LayoutRebuilder::Clear();
  return 0;
}
