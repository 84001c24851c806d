// What scripts reach of physics: a ray cast answering a hit with its collider, layer masks,
// collider properties, bounds and rays.
#include <gtest/gtest.h>

#include <memory>

#include "engine/bindings/engine_types.h"
#include "engine/lua/binding.h"
#include "engine/physics/layers.h"
#include "engine/physics/lua_physics.h"
#include "engine/physics/physics_registration.h"
#include "tests/support/physics_fixture.h"

namespace engine {
namespace {

class LuaPhysicsTest : public morna_test::PhysicsTest {
 protected:
  void SetUp() override {
    RegisterPhysicsComponents();
    // The position in the list is the layer's number, so "Walls" is layer 1 and its mask is 1 << 1
    // = 2.
    PhysicsLayers::SetNames({"Default", "Walls"});
    env = std::make_unique<LuaEnv>();
    BindEngineTypes(*env);
    BindPhysics(*env);
    // Level 2 makes the error point at the script line that called check, not at check itself.
    env->DoString("function check(cond, what) if not cond then error(what, 2) end end");
  }
  // The script environment is destroyed here, while the base fixture's members still exist.
  void TearDown() override { env.reset(); }
  std::unique_ptr<LuaEnv> env;
};

TEST_F(LuaPhysicsTest, ScriptsCastRaysAndReadColliders) {
  // The wall spans x from -2 to 2 and z from 3.5 to 4.5. That gives the script its numbers: the
  // hit at 3.5, and 1.9 inside the bounds but 2.1 outside.
  Box("wall", {0, 0, 4}, {4, 4, 1}, false).setLayer(1);
  // Mask -1 has all bits set, so the wall is still hit after it becomes a trigger. The 2D ray is
  // given direction (3, 0); since GetPoint(2) answers x = 2 and not 6, the direction must have
  // been normalised.
  env->DoString(R"lua(
    local V3 = engine.Vector3.new
    local mask = engine.LayerMask.GetMask("Walls")
    check(mask == 2, "mask of Walls")
    check(engine.LayerMask.NameToLayer("Walls") == 1, "NameToLayer")
    local hit = engine.Physics.Raycast(V3(0, 0, 0), V3(0, 0, 1), 100, mask)
    check(hit ~= nil, "the wall is hit")
    check(math.abs(hit.distance - 3.5) < 1e-5, "distance " .. hit.distance)
    check(hit.collider.size.x == 4, "the hit collider is the box")
    check(hit.transform.sceneObject.name == "wall", "the hit transform")
    check(engine.Physics.Raycast(engine.Ray.new(V3(0, 0, 0), V3(0, 0, -1))) == nil, "behind")
    local b = hit.collider.bounds
    check(b:Contains(V3(1.9, 0, 4)) and not b:Contains(V3(2.1, 0, 4)), "bounds")
    hit.collider.isTrigger = true
    check(engine.Physics.Raycast(V3(0, 0, 0), V3(0, 0, 1), 100, -1) ~= nil, "triggers hit")
    local r2 = engine.Ray2D.new(engine.Vector2.new(0, 0), engine.Vector2.new(3, 0))
    check(r2:GetPoint(2).x == 2, "2D ray points along its unit direction")

    local o = engine.SceneObject.new("ball")
    local s = o:AddComponent("SphereCollider")
    s.radius = 2
    check(s.radius == 2 and s.isTrigger == false, "sphere fields")
  )lua");
}

}  // namespace
}  // namespace engine
