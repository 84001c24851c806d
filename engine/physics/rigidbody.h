// Rigidbody: makes an object a mover the physics step drives. A kinematic body moves only when
// told (MovePosition / MoveRotation, applied at the next fixed step, so that triggers see the
// move at that step); a dynamic one moves by its velocity, and gravity when it uses it. There
// is no collision response: bodies pass through each other and through solids (a character
// controller is the one thing that slides along solids).
#pragma once

#include <optional>

#include "engine/base/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform;

class Rigidbody : public Component {
 public:
  bool isKinematic() const { return m_IsKinematic; }
  void setIsKinematic(bool kinematic) { m_IsKinematic = kinematic; }
  bool useGravity() const { return m_UseGravity; }
  void setUseGravity(bool use) { m_UseGravity = use; }
  // World units per second (dynamic bodies).
  Vector3 velocity() const { return m_Velocity; }
  void setVelocity(Vector3 v);

  Vector3 position() const;
  Quaternion rotation() const;
  // The world pose the body takes at the next fixed step.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  // One fixed step of `dt` seconds under `gravity` (the physics step calls it, with this
  // body's transform and whether that is a root, which it keeps at hand).
  void Advance(float dt, Vector3 gravity, Transform& t, bool root);

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  friend class PhysicsWorld;
  bool m_IsKinematic = false;
  bool m_UseGravity = true;
  Vector3 m_Velocity;
  std::optional<Vector3> m_PendingPosition;
  std::optional<Quaternion> m_PendingRotation;
  std::size_t m_WorldIndex = 0;
};

}  // namespace engine
