// Doors counting the units that really move through their trigger at the fixed step: the
// three unit kinds and another layer, two units, a unit disabled or destroyed inside, an exit
// without its enter, the slide and turn tweens, and a door read from a scene file.
#include "host/scene/door_controller.h"

#include <gtest/gtest.h>

#include "engine/base/scene_object.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_registration.h"
#include "engine/serial/scene_file.h"
#include "host/scene/enter_the_door_controller.h"
#include "host/scene/trigger_registration.h"
#include "tests/support/physics_fixture.h"

namespace host {
namespace {

using engine::SceneObject;
using engine::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR((actual - expected).Magnitude(), 0.0f, 1e-3f)
      << actual.ToString() << " vs " << expected.ToString();
}

class DoorTest : public morna_test::PhysicsTest {
 protected:
  void SetUp() override {
    engine::PhysicsLayers::SetNames({"Default", "Worker", "CollectCar", "CleanCar", "Ghost"});
    SceneObject& door = Box("door", {0, 0, 0}, {2, 2, 2}, true);
    leaf = &SceneObject::Create("leaf", &door.transform());
    leaf->transform().setLocalPosition({0, 1, 0});
    ctl = &door.AddComponent<CDoorController>();
    ctl->m_transform = &leaf->transform();
    ctl->m_targetV3 = {0, 4, 0};
  }

  // A unit that starts 2 left of the door and crosses it at half a unit per step: it enters
  // at step 2 and leaves at step 7.
  SceneObject& Unit(const std::string& name, const char* layer, float startX = -2.0f) {
    SceneObject& u = Mover(name, {startX, 0, 0}, {4, 0, 0});
    u.setLayer(engine::PhysicsLayers::NameToLayer(layer));
    u.AddComponent<CEnterTheDoorController>();
    return u;
  }
  static void Halt(SceneObject& unit) { unit.GetComponent<engine::Rigidbody>()->setVelocity({}); }

  SceneObject* leaf = nullptr;
  CDoorController* ctl = nullptr;
};

TEST_F(DoorTest, EachUnitKindOpensTheDoorWhileInsideAndOtherLayersDoNot) {
  struct Case {
    const char* layer;
    bool opens;
  };
  for (const Case& c : {Case{"Worker", true}, Case{"CollectCar", true}, Case{"CleanCar", true},
                        Case{"Ghost", false}, Case{"Default", false}}) {
    SCOPED_TRACE(c.layer);
    SceneObject& unit = Unit(std::string("unit-") + c.layer, c.layer);
    auto* entering = unit.GetComponent<CEnterTheDoorController>();
    Steps(2);
    EXPECT_EQ(ctl->isOpen(), c.opens);
    EXPECT_EQ(ctl->enterNum(), c.opens ? 1 : 0);
    EXPECT_EQ(entering->doorController(), c.opens ? ctl : nullptr);
    Steps(4);  // staying changes nothing
    EXPECT_EQ(ctl->enterNum(), c.opens ? 1 : 0);
    Steps(1);
    EXPECT_FALSE(ctl->isOpen());
    EXPECT_EQ(ctl->enterNum(), 0);
    EXPECT_EQ(entering->doorController(), nullptr);
    engine::Destroy(unit);
    Steps(1);
  }
}

TEST_F(DoorTest, TheDoorSlidesOpenAndBackToThePoseItHadBeforeTheFirstFrame) {
  Unit("worker", "Worker");
  Steps(1);
  ExpectNear(ctl->originV3(), {0, 1, 0});
  Steps(1);  // enters: the open tween starts
  Steps(4);  // half a second later the door is open
  ExpectNear(leaf->transform().localPosition(), {0, 4, 0});
  Steps(1 + 4);  // leaves: the close tween runs its half second
  ExpectNear(leaf->transform().localPosition(), {0, 1, 0});
}

TEST_F(DoorTest, ARotatingDoorTurnsToItsAnglesTheShortWay) {
  ctl->isRotate = true;
  ctl->m_targetV3 = {0, 270, 0};
  SceneObject& w = Unit("worker", "Worker");
  Steps(3);
  Halt(w);
  // On its way the door faces left of forward: it turns the short way (-90), not through +180.
  EXPECT_LT((leaf->transform().localRotation() * Vector3::Forward()).x, -0.1f);
  Steps(4);
  ExpectNear(leaf->transform().localRotation() * Vector3::Forward(), Vector3::Left());
}

TEST_F(DoorTest, TwoWorkersEnterAndTheDoorClosesOnlyWhenBothHaveLeft) {
  SceneObject& first = Unit("first", "Worker");
  SceneObject& second = Unit("second", "Worker", -3.0f);  // two steps behind
  Steps(2);
  EXPECT_EQ(ctl->enterNum(), 1);
  Steps(2);
  EXPECT_EQ(ctl->enterNum(), 2);
  EXPECT_TRUE(ctl->isOpen());
  Steps(3);  // the first has left
  EXPECT_EQ(ctl->enterNum(), 1);
  EXPECT_TRUE(ctl->isOpen());
  Steps(2);
  EXPECT_EQ(ctl->enterNum(), 0);
  EXPECT_FALSE(ctl->isOpen());
  (void)first;
  (void)second;
}

TEST_F(DoorTest, AUnitDisabledOrDestroyedInsideClosesTheDoorWithoutAnExit) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    SceneObject& w = Unit(destroy ? "doomed" : "sleeper", "Worker");
    Steps(3);
    Halt(w);
    ASSERT_TRUE(ctl->isOpen());
    if (destroy) {
      engine::Destroy(w);
    } else {
      w.SetActive(false);
      EXPECT_EQ(w.GetComponent<CEnterTheDoorController>()->doorController(), nullptr);
    }
    Steps(1);
    EXPECT_EQ(ctl->enterNum(), 0);
    EXPECT_FALSE(ctl->isOpen());
    Steps(3);  // and physics sends no exit to take it below zero
    EXPECT_EQ(ctl->enterNum(), 0);
    if (!destroy) {
      engine::Destroy(w);
      Steps(1);
    }
  }
}

TEST_F(DoorTest, DisablingTheUnitsControllerAfterItLeftChangesNothing) {
  SceneObject& w = Unit("worker", "Worker");
  Steps(8);
  ASSERT_EQ(ctl->enterNum(), 0);
  w.GetComponent<CEnterTheDoorController>()->setEnabled(false);
  Steps(1);
  EXPECT_EQ(ctl->enterNum(), 0);
  EXPECT_FALSE(ctl->isOpen());
}

TEST_F(DoorTest, AnExitWithoutItsEnterGoesBelowZeroAndTheNextEnterKeepsTheDoorShut) {
  SceneObject& stranger = Sphere("stranger", {0, 20, 0}, 0.25f, false);
  stranger.setLayer(engine::PhysicsLayers::NameToLayer("CleanCar"));
  Steps(1);
  ctl->ReduceColList(stranger.GetComponent<engine::Collider>());
  EXPECT_EQ(ctl->enterNum(), -1);
  ctl->ReduceColList(nullptr);
  EXPECT_EQ(ctl->enterNum(), -1);
  Unit("worker", "Worker");
  Steps(2);
  EXPECT_EQ(ctl->enterNum(), 0);
  EXPECT_FALSE(ctl->isOpen());
  ExpectNear(leaf->transform().localPosition(), {0, 1, 0});
}

TEST_F(DoorTest, ALayerMissingFromTheProjectMatchesNothing) {
  engine::PhysicsLayers::SetNames({"Default", "Worker"});
  SceneObject& car = Mover("car", {-2, 0, 0}, {4, 0, 0});
  car.setLayer(2);  // would be "CollectCar" in a project that names it
  Steps(3);
  EXPECT_EQ(ctl->enterNum(), 0);
}

TEST(DoorSceneTest, ADoorAndItsUnitComeFromASceneFile) {
  morna_test::LogCapture log;
  engine::Context context;
  engine::RegisterBaseComponents();
  engine::RegisterPhysicsComponents();
  RegisterSceneTriggerComponents();
  engine::SceneFileOptions options;
  options.layerNames = {"Default", "Worker"};
  engine::PhysicsLayers::SetNames(options.layerNames);
  const engine::LoadResult result = engine::LoadSceneText(R"json({"objects": [
      {"name": "door", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "CDoorController", "m_transform": {"ref": "door/leaf"}, "isRotate": false,
         "m_targetV3": [0, 3, 0]}],
       "children": [{"name": "leaf"}]},
      {"name": "worker", "layer": "Worker", "components": [
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "CEnterTheDoorController"}, {"type": "CCommonCollider"}]}
    ]})json",
                                                          "doors.json", options);
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  engine::Time::setFixedDeltaTime(0.125);
  engine::Runtime::Step(0.125);
  engine::Runtime::Step(0.125);
  const auto* door = SceneObject::Find("door")->GetComponent<CDoorController>();
  EXPECT_EQ(door->enterNum(), 1);
  EXPECT_TRUE(door->isOpen());
  EXPECT_EQ(door->m_transform.get(), &SceneObject::Find("door/leaf")->transform());
}

}  // namespace
}  // namespace host
