// Ray casts against the world (nearest hit, reach, layer masks, triggers), layer names and
// masks, the character controller sliding along solids, and colliders read from scene files.
#include <gtest/gtest.h>

#include "engine/base/scene_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_registration.h"
#include "engine/serial/scene_file.h"
#include "tests/support/physics_fixture.h"

namespace engine {
namespace {

class QueriesTest : public morna_test::PhysicsTest {
 protected:
  // The names take the numbers 0, 1 and 2 in this order, which the setLayer calls and masks below
  // rely on.
  void SetUp() override { PhysicsLayers::SetNames({"Default", "Walls", "Zones"}); }
};

TEST_F(QueriesTest, RaycastFindsTheNearestHitWithinReachOnTheAskedLayers) {
  // Along the ray the zone begins at x = 0.5, this box at 2.5 and the sphere at 5.5. They are
  // created in another order, so a result in creation order would be noticed.
  Box("near", {3, 0, 0}, {1, 1, 1}, false).setLayer(1);
  Sphere("far", {6, 0, 0}, 0.5f, false);
  Box("zone", {1, 0, 0}, {1, 4, 4}, true).setLayer(2);
  const Ray ray{{0, 0, 0}, {2, 0, 0}};  // not unit length: it is normalised

  const auto hit = Physics::Raycast(ray, 100, Physics::kAllLayers, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->name(), "near");
  // Measured in world units. If the direction of length 2 were used as it stands, the answer would
  // be 1.25.
  EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-5f);

  EXPECT_EQ(Physics::Raycast(ray)->collider->name(), "zone") << "triggers count by default";
  // The face is at 2.5, just beyond a reach of 2.4.
  EXPECT_FALSE(Physics::Raycast(ray, 2.4f, Physics::kAllLayers, false)) << "out of reach";
  // The mask is 1, layer 0 alone. The box and the zone in front are on other layers, so the ray
  // passes them and reaches the sphere.
  const std::int32_t defaultOnly = PhysicsLayers::GetMask(std::vector<std::string>{"Default"});
  EXPECT_EQ(Physics::Raycast(ray, 100, defaultOnly)->collider->name(), "far");
  EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}})) << "a ray with no direction";

  const std::vector<RayHit> all = Physics::RaycastAll(ray);
  ASSERT_EQ(all.size(), 3u);
  // Hits come sorted by distance, with the trigger included.
  EXPECT_EQ(all[0].collider->name(), "zone");
  EXPECT_EQ(all[1].collider->name(), "near");
  EXPECT_EQ(all[2].collider->name(), "far");
}

TEST_F(QueriesTest, LayerNamesAndMasks) {
  EXPECT_EQ(PhysicsLayers::NameToLayer("Zones"), 2);
  EXPECT_EQ(PhysicsLayers::NameToLayer("Worker"), -1);
  EXPECT_EQ(PhysicsLayers::NameToLayer(""), -1);
  EXPECT_EQ(PhysicsLayers::LayerToName(1), "Walls");
  // Layer 31 is valid but has no name and -1 is no layer at all; both answer with an empty name.
  EXPECT_EQ(PhysicsLayers::LayerToName(31), "");
  EXPECT_EQ(PhysicsLayers::LayerToName(-1), "");
  // Walls gives 1 << 1 and Zones 1 << 2, together 6; the unknown name adds no bit.
  EXPECT_EQ(PhysicsLayers::GetMask(std::vector<std::string>{"Walls", "Zones", "Nope"}), 0b110);
  // Layers run from 0 to 31, so 32 collides with nothing.
  EXPECT_FALSE(PhysicsLayers::Collide(0, 32));
  // A layer may be set to ignore itself; the pair of 1 and 2 keeps colliding.
  PhysicsLayers::IgnoreCollision(1, 1);
  EXPECT_FALSE(PhysicsLayers::Collide(1, 1));
  EXPECT_TRUE(PhysicsLayers::Collide(1, 2));
}

TEST_F(QueriesTest, ACharacterSlidesAlongAWallAndStandsOnTheFloor) {
  // The top of the floor is at y = 0, so a character of height 2 stands on it with its centre at
  // 1.
  Box("floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  Box("wall", {2, 1, 0}, {1, 2, 20}, false);
  Box("zone", {0, 1, 5}, {20, 2, 1}, true);  // a trigger never stops it
  SceneObject& hero = SceneObject::Create("hero");
  hero.transform().setPosition({0, 1, 0});
  auto& cc = hero.AddComponent<CharacterController>();  // radius 0.5, height 2

  // Straight into the wall and forward: the part into the wall is lost, the rest slides.
  for (int i = 0; i < 10; ++i) {
    // The ten moves ask for 5 along x, -1 along y and 5 along z. The wall stops x at 1.5 - 0.5 = 1
    // and the floor holds y at 1, while z gets its full 5 and ends inside the trigger zone.
    cc.Move({0.5f, -0.1f, 0.5f});
  }
  const Vector3 p = hero.transform().position();
  EXPECT_NEAR(p.x, 1.0f, 1e-3f) << "stopped by the wall (its face at 1.5, radius 0.5)";
  EXPECT_NEAR(p.z, 5.0f, 1e-3f) << "slid the whole way along it, through the trigger";
  EXPECT_NEAR(p.y, 1.0f, 1e-3f) << "stood on the floor";
  EXPECT_TRUE(cc.isGrounded());
  EXPECT_NE(cc.collisionFlags() & static_cast<std::int32_t>(CollisionFlags::Sides), 0);

  // A motion that is not a number leaves it where it is.
  cc.Move({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  // A position that had become NaN would fail this check too, because no comparison with NaN
  // holds.
  EXPECT_NEAR(hero.transform().position().x, 1.0f, 1e-3f);
}

TEST_F(QueriesTest, SceneFilesHoldCollidersAndANegativeSizeIsOneWarning) {
  // Component types are registered before loading, so the loader can find the type names used in
  // the file.
  RegisterBaseComponents();
  RegisterPhysicsComponents();
  SceneFileOptions options;
  // The loader turns "Zones" into a layer number with these names, which gives 2 for the door.
  options.layerNames = PhysicsLayers::names();
  const LoadResult result = LoadSceneText(R"json({"objects": [
      {"name": "door", "layer": "Zones", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, -3, 1], "center": [0, 1, 0]}]},
      {"name": "ball", "transform": {"position": [0, 5, 0]}, "components": [
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "Rigidbody", "isKinematic": true}]}
    ]})json",
                                          "doors.json", options);
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.errors.empty());
  // The size of -3 is a warning and not a load error: the file still loads, and the box gets 3.
  EXPECT_EQ(m_Log.Count("is negative"), 1u);
  SceneObject* door = SceneObject::Find("door");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->layer(), 2);
  const BoxCollider* box = door->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size(), Vector3(2, 3, 1));
  EXPECT_TRUE(box->isTrigger());
  EXPECT_TRUE(SceneObject::Find("ball")->GetComponent<Rigidbody>()->isKinematic());
  Steps(2);  // the frame runs with them
}

}  // namespace
}  // namespace engine
