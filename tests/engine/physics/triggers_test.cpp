// Trigger events from colliders that really move at the fixed step: enter, stay and exit in
// order, the layer matrix, colliders disabled or destroyed inside a trigger, and a random
// scene whose touching pairs match a test of all pairs.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/base/scene_object.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "tests/support/physics_fixture.h"

namespace engine {
namespace {

using morna_test::TriggerLog;

class TriggersTest : public morna_test::PhysicsTest {
 protected:
  // A 2 x 2 x 2 trigger at the origin with a log, and a mover starting 2 to its left that
  // crosses it at 4 units per second (half a unit per step).
  void SetUp() override {
    SceneObject& gate = Box("gate", {0, 0, 0}, {2, 2, 2}, true);
    gateLog = &gate.AddComponent<TriggerLog>();
    SceneObject& unit = Mover("unit", {-2, 0, 0}, {4, 0, 0});
    unitLog = &unit.AddComponent<TriggerLog>();
    mover = &unit;
  }
  TriggerLog* gateLog = nullptr;
  TriggerLog* unitLog = nullptr;
  SceneObject* mover = nullptr;
};

TEST_F(TriggersTest, AMoverCrossingATriggerEntersStaysAndExitsOnBothSides) {
  // Step 1: x = -1.5 (edge at -1.25, apart); step 2: -1.0 (touching): enter.
  Steps(1);
  EXPECT_TRUE(gateLog->events.empty());
  Steps(1);
  EXPECT_EQ(gateLog->events, (std::vector<std::string>{"enter unit"}));
  EXPECT_EQ(unitLog->events, (std::vector<std::string>{"enter gate"}));
  // It stays at x = -0.5, 0, 0.5 and 1.0 (its left edge at 0.75, still inside).
  Steps(4);
  EXPECT_EQ(gateLog->Count("stay unit"), 4);
  // x = 1.5: the sphere's left edge is at 1.25 > 1: exit, then nothing more.
  Steps(1);
  EXPECT_EQ(gateLog->events.back(), "exit unit");
  EXPECT_EQ(unitLog->events.back(), "exit gate");
  Steps(3);
  EXPECT_EQ(gateLog->events.size(), 6u);
  EXPECT_EQ(gateLog->Count("enter unit"), 1);
  EXPECT_EQ(gateLog->Count("exit unit"), 1);
}

TEST_F(TriggersTest, AKinematicMoverCountsAtTheStepItIsMovedIn) {
  mover->GetComponent<Rigidbody>()->setIsKinematic(true);
  Steps(3);
  EXPECT_TRUE(gateLog->events.empty()) << "a kinematic body ignores its velocity";
  mover->GetComponent<Rigidbody>()->MovePosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(gateLog->events, (std::vector<std::string>{"enter unit"}));
}

TEST_F(TriggersTest, LayersThatDoNotCollideNeverTouch) {
  PhysicsLayers::SetNames({"Default", "Worker", "Ghost"});
  mover->setLayer(PhysicsLayers::NameToLayer("Ghost"));
  PhysicsLayers::IgnoreCollision(0, 2);
  EXPECT_TRUE(PhysicsLayers::IgnoresCollision(2, 0));
  Steps(10);
  EXPECT_TRUE(gateLog->events.empty());
  // Turned back on while inside: the next step enters.
  mover->GetComponent<Rigidbody>()->setVelocity({});
  mover->transform().setPosition({0, 0, 0});
  PhysicsLayers::IgnoreCollision(2, 0, false);
  Steps(1);
  EXPECT_EQ(gateLog->events, (std::vector<std::string>{"enter unit"}));
}

TEST_F(TriggersTest, TwoSolidsNeverTriggerAndOneObjectDoesNotPairWithItself) {
  gateLog->sceneObject().GetComponent<BoxCollider>()->setIsTrigger(false);
  auto& inner = gateLog->sceneObject().AddComponent<SphereCollider>();
  inner.setIsTrigger(true);
  Steps(4);
  // The unit touches the inner trigger sphere (radius 0.5) only once it is near the centre.
  for (const std::string& e : gateLog->events) {
    EXPECT_EQ(e.rfind(" unit"), e.size() - 5) << e;
  }
  EXPECT_EQ(gateLog->Count("enter unit"), 1);
  EXPECT_EQ(gateLog->Count("enter gate"), 0);
}

TEST_F(TriggersTest, DisabledOrDestroyedInsideLeavesWithoutAnExitAndReEnteringCountsAgain) {
  Steps(3);  // inside
  mover->GetComponent<Rigidbody>()->setVelocity({});
  ASSERT_EQ(gateLog->Count("enter unit"), 1);

  mover->GetComponent<SphereCollider>()->setEnabled(false);
  Steps(2);
  EXPECT_EQ(gateLog->Count("exit unit"), 0);
  EXPECT_EQ(PhysicsWorld::touchingPairCount(), 0u);

  mover->GetComponent<SphereCollider>()->setEnabled(true);
  Steps(1);
  EXPECT_EQ(gateLog->Count("enter unit"), 2);

  mover->SetActive(false);
  Steps(1);
  mover->SetActive(true);
  Steps(1);
  EXPECT_EQ(gateLog->Count("enter unit"), 3);
  EXPECT_EQ(gateLog->Count("exit unit"), 0);

  Destroy(*mover);
  Steps(3);
  EXPECT_EQ(gateLog->Count("exit unit"), 0);
  EXPECT_EQ(PhysicsWorld::touchingPairCount(), 0u);
}

TEST_F(TriggersTest, AReceiverThatThrowsIsLoggedAndOthersStillHear) {
  struct Thrower : Component, TriggerReceiver {
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("door jammed"); }
  };
  gateLog->sceneObject().AddComponent<Thrower>();
  auto& second = gateLog->sceneObject().AddComponent<TriggerLog>();
  Steps(2);
  EXPECT_TRUE(m_Log.Contains("door jammed"));
  EXPECT_EQ(second.events, (std::vector<std::string>{"enter unit"}));
}

// Random spheres and boxes moving about; after every step the pairs physics reports touching
// are those an all-pairs test of the shapes finds.
TEST(TriggerSceneTest, TouchingPairsMatchTestingAllPairs) {
  morna_test::LogCapture log;
  Context context;
  Time::setFixedDeltaTime(0.125);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> where(-10.0f, 10.0f);
  std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
  std::uniform_real_distribution<float> size(0.2f, 1.5f);
  std::vector<TriggerLog*> logs;
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = SceneObject::Create("o" + std::to_string(i));
    o.transform().setPosition({where(rng), where(rng) * 0.2f, where(rng)});
    o.transform().setEulerAngles({0, where(rng) * 18, 0});
    Collider* c = nullptr;
    if (i % 2 == 0) {
      auto& box = o.AddComponent<BoxCollider>();
      box.setSize({size(rng), size(rng), size(rng)});
      c = &box;
    } else {
      auto& sphere = o.AddComponent<SphereCollider>();
      sphere.setRadius(size(rng) * 0.5f);
      c = &sphere;
    }
    c->setIsTrigger(i % 3 != 0);
    auto& body = o.AddComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setVelocity({speed(rng), 0, speed(rng)});
    logs.push_back(&o.AddComponent<TriggerLog>());
  }
  for (int step = 0; step < 8; ++step) {
    Runtime::Step(0.125);
    std::size_t expected = 0;
    const auto colliders = PhysicsWorld::colliders();
    for (std::size_t i = 0; i < colliders.size(); ++i) {
      for (std::size_t j = i + 1; j < colliders.size(); ++j) {
        const Collider& a = *colliders[i];
        const Collider& b = *colliders[j];
        if ((a.isTrigger() || b.isTrigger()) && ShapesOverlap(a.worldShape(), b.worldShape())) {
          ++expected;
        }
      }
    }
    EXPECT_EQ(PhysicsWorld::touchingPairCount(), expected) << "step " << step;
  }
  std::size_t events = 0;
  for (const TriggerLog* l : logs) {
    events += l->events.size();
  }
  EXPECT_GT(events, 0u) << "the scene is dense enough to touch";
}

}  // namespace
}  // namespace engine
