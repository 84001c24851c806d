/*
 * Keeps a door open while units stand in its trigger, with a signed count as the only input to the
 * open or closed state. Enter and exit events pass the IsUnit filter and go to ChangeCount, which
 * starts a tween through PlayTween only when the state flips. An entering unit is also told which
 * door it is in, so that it can call ReduceColList when it is disabled and no exit event will
 * come. Start has to record the closed pose before the first closing tween needs it.
 */
#include "host/scene/door_controller.h"

#include <array>
#include <string_view>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/tween/tween_factory.h"
#include "host/scene/enter_the_door_controller.h"

namespace host {
namespace {

constexpr std::array<std::string_view, 3> kUnitLayers = {"Worker", "CollectCar", "CleanCar"};

}  // namespace

bool CDoorController::IsUnit(const engine::SceneObject& object) {
  for (std::string_view name : kUnitLayers) {
    const int layer = engine::PhysicsLayers::NameToLayer(name);
    // A negative index means the name has no layer, so it must not match anything.
    if (layer >= 0 && object.layer() == layer) {
      return true;
    }
  }
  return false;
}

void CDoorController::Start() {
  m_IsOpen = false;
  if (const engine::Transform* moving = m_transform.get()) {
    // The closed pose is read in the same form as m_targetV3, angles or position, because
    // PlayTween treats both alike. Changing isRotate after Start would leave m_originV3 in the
    // wrong form.
    m_originV3 = isRotate ? moving->localEulerAngles() : moving->localPosition();
  }
}

void CDoorController::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& unit = other.sceneObject();
  if (!IsUnit(unit)) {
    return;
  }
  ChangeCount(+1);
  if (auto* entering = unit.GetComponent<CEnterTheDoorController>()) {
    entering->SetDoorController(this);
  }
}

void CDoorController::OnTriggerExit(engine::Collider& other) {
  engine::SceneObject& unit = other.sceneObject();
  if (!IsUnit(unit)) {
    return;
  }
  ChangeCount(-1);
  if (auto* leaving = unit.GetComponent<CEnterTheDoorController>()) {
    leaving->SetDoorController(nullptr);
  }
}

void CDoorController::ReduceColList(engine::Collider* other) {
  if (other != nullptr) {
    OnTriggerExit(*other);
  }
}

// Two units passing through take the count 0, 1, 2, 1, 0: the door opens at the first step and
// closes at the last, and the steps between start no tween because m_IsOpen already agrees.
void CDoorController::ChangeCount(std::int32_t by) {
  m_EnterNum += by;
  if (m_EnterNum >= 1) {
    if (!m_IsOpen) {
      m_IsOpen = true;
      PlayTween(m_targetV3);
    }
  } else if (m_IsOpen) {
    m_IsOpen = false;
    PlayTween(m_originV3);
  }
}

// A tween still running is left to run: the new one takes over the transform from here.
void CDoorController::PlayTween(engine::Vector3 pose) {
  engine::Transform* moving = m_transform.get();
  if (moving == nullptr) {
    return;
  }
  if (isRotate) {
    engine::tweens::LocalRotate(*moving, pose, m_time, engine::RotateMode::Fast);
  } else {
    engine::tweens::LocalMove(*moving, pose, m_time);
  }
}

// m_time is not listed, so files cannot set it.
void CDoorController::Reflect(engine::Reflector& r) {
  r.Field("m_transform", m_transform);
  r.Field("isRotate", isRotate);
  r.Field("m_targetV3", m_targetV3);
}

}  // namespace host
