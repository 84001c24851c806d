// The physics world keeps each collider's placed shape between steps and places it again only
// when something changed: every way a still collider can change (its transform, its parent,
// its settings, a field written as scene files do, a replaced transform) must reach the next
// step, and colliders leaving and joining must not mix up what is kept for the others.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/field_value.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/physics/physics_world.h"
#include "tests/support/physics_fixture.h"

namespace engine {
namespace {

using morna_test::TriggerLog;

struct MarkedTransform : Transform {};

// One way of changing a still collider. `build` makes the scene (the collider named "far"
// apart from a trigger) and returns the change that brings them together.
struct Change {
  const char* name;
  std::function<std::function<void()>()> build;
};

void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

class TriggerChangesTest : public morna_test::PhysicsTest,
                           public ::testing::WithParamInterface<Change> {};

SceneObject& Box(const char* name, Vector3 position, Vector3 size, bool trigger) {
  SceneObject& o = SceneObject::Create(name);
  o.transform().setPosition(position);
  auto& box = o.AddComponent<BoxCollider>();
  box.setSize(size);
  box.setIsTrigger(trigger);
  return o;
}

// The trigger: a 2 x 2 x 2 box at the origin that logs what it hears.
TriggerLog& Gate() {
  return Box("gate", {0, 0, 0}, {2, 2, 2}, true).AddComponent<TriggerLog>();
}

// A solid sphere named "far".
SceneObject& Far(Vector3 position) {
  SceneObject& o = SceneObject::Create("far");
  o.transform().setPosition(position);
  o.AddComponent<SphereCollider>().setRadius(0.5f);
  return o;
}

SceneObject& ChildOf(SceneObject& parent) {
  SceneObject& far = Far({0, 0, 0});
  far.transform().SetParent(&parent.transform(), false);
  return far;
}

TEST_P(TriggerChangesTest, AStillColliderChangedToReachATriggerEntersAtTheNextStep) {
  TriggerLog& gate = Gate();
  const std::function<void()> change = GetParam().build();
  Steps(2);
  ASSERT_TRUE(gate.events.empty()) << "apart before the change";
  change();
  Steps(1);
  EXPECT_EQ(gate.events, (std::vector<std::string>{"enter far"}));
  Steps(1);
  EXPECT_EQ(gate.events.back(), "stay far");
}

const Change kChanges[] = {
    {"its transform moves",
     [] {
       SceneObject& far = Far({5, 0, 0});
       return [&far] { far.transform().setPosition({0, 0, 0}); };
     }},
    {"its parent moves",
     [] {
       SceneObject& parent = SceneObject::Create("parent");
       parent.transform().setPosition({5, 0, 0});
       ChildOf(parent);
       return [&parent] { parent.transform().setPosition({0, 0, 0}); };
     }},
    {"it leaves its parent, keeping its local placement",
     [] {
       SceneObject& parent = SceneObject::Create("parent");
       parent.transform().setPosition({5, 0, 0});
       SceneObject& far = ChildOf(parent);
       return [&far] { far.transform().SetParent(nullptr, false); };
     }},
    {"it gets a parent, keeping its local placement",
     [] {
       SceneObject& parent = SceneObject::Create("parent");
       parent.transform().setPosition({-5, 0, 0});
       SceneObject& far = Far({5, 0, 0});
       return [&far, &parent] { far.transform().SetParent(&parent.transform(), false); };
     }},
    {"it is scaled up",
     [] {
       SceneObject& far = Far({2.5f, 0, 0});
       return [&far] { far.transform().setLocalScale({4, 4, 4}); };
     }},
    {"a long box turns towards the trigger",
     [] {
       SceneObject& far = Box("far", {2.5f, 0, 0}, {0.2f, 0.2f, 6}, false);
       return [&far] { far.transform().setEulerAngles({0, 90, 0}); };
     }},
    {"its radius grows",
     [] {
       SceneObject& far = Far({2.5f, 0, 0});
       return [&far] { far.GetComponent<SphereCollider>()->setRadius(2); };
     }},
    {"its box grows",
     [] {
       SceneObject& far = Box("far", {2.5f, 0, 0}, {1, 1, 1}, false);
       return [&far] { far.GetComponent<BoxCollider>()->setSize({4, 1, 1}); };
     }},
    {"its centre moves",
     [] {
       SceneObject& far = Far({2.5f, 0, 0});
       return [&far] { far.GetComponent<SphereCollider>()->setCenter({-2.5f, 0, 0}); };
     }},
    {"its centre is written as a field",
     [] {
       SceneObject& far = Far({2.5f, 0, 0});
       return [&far] {
         FieldRecord fields;
         fields.fields.push_back({"center", FieldValue(Vector3{-2.5f, 0, 0})});
         EXPECT_TRUE(WriteFields(*far.GetComponent<SphereCollider>(), fields).empty());
       };
     }},
    {"its transform is replaced and then moved",
     [] {
       SceneObject& far = Far({5, 0, 0});
       return [&far] {
         ASSERT_NE(far.SetTransformType<MarkedTransform>(), nullptr);
         far.transform().setPosition({0, 0, 0});
       };
     }},
    {"the trigger it overlaps as a solid becomes a trigger",
     [] {
       // The gate is made solid and the far collider sits inside it: two solids never touch
       // until one of them becomes a trigger.
       SceneObject& gate = *SceneObject::Find("gate");
       gate.GetComponent<BoxCollider>()->setIsTrigger(false);
       Far({0, 0, 0});
       return [&gate] { gate.GetComponent<BoxCollider>()->setIsTrigger(true); };
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, TriggerChangesTest, ::testing::ValuesIn(kChanges));

// A receiver that, on entering, adds a log to its object.
struct Recruiter : Component, TriggerReceiver {
  void OnTriggerEnter(Collider&) override { added = &sceneObject().AddComponent<TriggerLog>(); }
  TriggerLog* added = nullptr;
};

// Who hears an event follows the object's components as they are when it is delivered:
// receivers added or removed between steps, and one added by a receiver while the event is
// being delivered (it hears that same event).
TEST_F(TriggerChangesTest, ReceiversAddedOrRemovedHearEventsFromThenOn) {
  TriggerLog& gate = Gate();
  SceneObject& unit = Far({0, 0, 0});
  auto& recruiter = unit.AddComponent<Recruiter>();
  Steps(1);
  ASSERT_NE(recruiter.added, nullptr);
  EXPECT_EQ(recruiter.added->events, (std::vector<std::string>{"enter gate"}));

  Steps(1);
  TriggerLog& late = gate.sceneObject().AddComponent<TriggerLog>();
  Steps(1);
  EXPECT_EQ(late.events, (std::vector<std::string>{"stay far"}));

  Destroy(gate);
  Steps(2);  // the first frame ends with the log gone
  EXPECT_EQ(late.events, (std::vector<std::string>{"stay far", "stay far", "stay far"}));
  EXPECT_EQ(recruiter.added->events.size(), 5u);
}

// A scene of still and moving colliders where, at every step, colliders leave and join the
// world, still ones are moved by hand and resized: the pairs reported touching stay those an
// all-pairs test of the colliders in the world finds.
TEST(TriggerChurnTest, TouchingPairsMatchTestingAllPairsWhileCollidersComeAndGo) {
  morna_test::LogCapture log;
  Context context;
  Time::setFixedDeltaTime(0.125);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> where(-8.0f, 8.0f);
  std::uniform_real_distribution<float> size(0.3f, 2.0f);
  std::vector<SphereCollider*> spheres;
  for (int i = 0; i < 200; ++i) {
    SceneObject& o = SceneObject::Create("o" + std::to_string(i));
    o.transform().setPosition({where(rng), 0, where(rng)});
    auto& sphere = o.AddComponent<SphereCollider>();
    sphere.setRadius(size(rng) * 0.5f);
    sphere.setIsTrigger(i % 2 == 0);
    if (i % 3 == 0) {
      auto& body = o.AddComponent<Rigidbody>();
      body.setUseGravity(false);
      body.setVelocity({where(rng) * 0.3f, 0, where(rng) * 0.3f});
    }
    spheres.push_back(&sphere);
  }
  std::uniform_int_distribution<std::size_t> pick(0, spheres.size() - 1);
  for (int step = 0; step < 30; ++step) {
    for (int k = 0; k < 10; ++k) {
      SphereCollider& s = *spheres[pick(rng)];
      switch (k % 4) {
        case 0:
          s.setEnabled(!s.enabled());
          break;
        case 1:
          s.transform().setPosition({where(rng), 0, where(rng)});
          break;
        case 2:
          s.setRadius(size(rng) * 0.5f);
          break;
        default:
          s.setIsTrigger(!s.isTrigger());
          break;
      }
    }
    Runtime::Step(0.125);
    std::size_t expected = 0;
    for (std::size_t i = 0; i < spheres.size(); ++i) {
      for (std::size_t j = i + 1; j < spheres.size(); ++j) {
        const SphereCollider& a = *spheres[i];
        const SphereCollider& b = *spheres[j];
        if (a.enabled() && b.enabled() && (a.isTrigger() || b.isTrigger()) &&
            ShapesOverlap(a.worldShape(), b.worldShape())) {
          ++expected;
        }
      }
    }
    EXPECT_EQ(PhysicsWorld::touchingPairCount(), expected) << "step " << step;
  }
}

}  // namespace
}  // namespace engine
