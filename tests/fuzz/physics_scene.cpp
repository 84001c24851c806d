// Scene files holding colliders and bodies, read with the physics component types known and
// then stepped: every collider pair goes through the broad and narrow phases, rays are cast
// through the result and a character moves among it. Everything built is dropped after each
// input.
#include "engine/base/component_registry.h"
#include "engine/base/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/serial/scene_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  engine::RegisterBaseComponents();
  engine::RegisterPhysicsComponents();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  engine::SceneFileOptions options;
  options.layerNames = {"Default", "Worker", "Zones"};
  engine::PhysicsLayers::SetNames(options.layerNames);
  const engine::LoadResult result = engine::LoadSceneText(text, "fuzz.json", options);
  for (int i = 0; i < 3; ++i) {
    engine::PhysicsWorld::Step();
  }
  (void)engine::Physics::RaycastAll({{0, 0, -50}, {0, 0, 1}});
  for (const engine::Ref<engine::SceneObject>& root : result.roots) {
    if (engine::SceneObject* o = root.get()) {
      if (auto* cc = o->GetComponent<engine::CharacterController>()) {
        cc->Move({1, -1, 0.5f});
      }
    }
  }
  engine::SceneManager::Reset();
  return 0;
}
