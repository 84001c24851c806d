// CDoorController: opens a door while at least one moving unit (an object on the layer
// "Worker", "CollectCar" or "CleanCar") is inside its trigger, and closes it when the last one
// has left. The door's moving part slides (local position) or turns (local rotation) to the
// open pose over half a second, and back to the pose it had before the first frame. The count
// follows enter and exit events only and is not clamped: an exit without its enter takes it
// below zero, and the door then stays closed until enough units enter.
#pragma once

#include <cstdint>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/transform.h"
#include "engine/math/vector3.h"
#include "engine/physics/trigger_receiver.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace host {

class CDoorController : public engine::Component, public engine::TriggerReceiver {
 public:
  // The moving part of the door.
  engine::Ref<engine::Transform> m_transform;
  // True: the door turns to m_targetV3 (local Euler angles, degrees); false: it slides there
  // (local position).
  bool isRotate = false;
  engine::Vector3 m_targetV3;

  // Does what the exit event does for `other` (nothing for a null collider).
  void ReduceColList(engine::Collider* other);

  std::int32_t enterNum() const { return m_EnterNum; }
  bool isOpen() const { return m_IsOpen; }
  engine::Vector3 originV3() const { return m_originV3; }
  float tweenTime() const { return m_time; }

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override;

  // Whether an object's layer is one of the three unit layers (looked up by name each time).
  static bool IsUnit(const engine::SceneObject& object);

 private:
  void ChangeCount(std::int32_t by);
  void PlayTween(engine::Vector3 pose);

  std::int32_t m_EnterNum = 0;
  bool m_IsOpen = false;
  engine::Vector3 m_originV3;
  float m_time = 0.5f;
};

}  // namespace host
