/*
 * Steps a body's transform and keeps it registered with PhysicsWorld while enabled. MovePosition
 * and MoveRotation only store a target, which Advance writes to the transform and clears. Until
 * then position() and rotation() still give the old pose.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/base/reflector.h"
#include "engine/base/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

namespace engine {
void Rigidbody::setVelocity(Vector3 v) {
  // A non-finite velocity would carry the object off to nowhere; it is ignored.
  if (IsFinite(v)) {
    m_Velocity = v;
  }
}

Vector3 Rigidbody::position() const {
  return transform().position();
}

Quaternion Rigidbody::rotation() const {
  return transform().rotation();
}

void Rigidbody::MovePosition(Vector3 position) {
  if (IsFinite(position)) {
    m_PendingPosition = position;
  }
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  m_PendingRotation = rotation;
}

void Rigidbody::Advance(float dt, Vector3 gravity, Transform& t, bool root) {
  if (m_PendingRotation) {
    t.setRotation(*m_PendingRotation);
    m_PendingRotation.reset();
  }
  // A stored position replaces the velocity step, even for a dynamic body, and gravity adds
  // nothing to the velocity in that step.
  if (m_PendingPosition) {
    t.setPosition(*m_PendingPosition);
    m_PendingPosition.reset();
  } else if (!m_IsKinematic) {
    if (m_UseGravity) {
      // Velocity changes before the position does: from rest, gravity -10 and dt 0.1 give velocity
      // -1 and a move of -0.1 in this same step.
      m_Velocity = m_Velocity + gravity * dt;
    }
    if (m_Velocity.SqrMagnitude() > 0.0f) {
      // A root moves in its local space, which is the world, without a matrix rebuild.
      if (root) {
        t.setLocalPosition(t.localPosition() + m_Velocity * dt);
      } else {
        t.setPosition(t.position() + m_Velocity * dt);
      }
    }
  }
}

void Rigidbody::OnEnable() {
  PhysicsWorld::Add(*this);
}

void Rigidbody::OnDisable() {
  PhysicsWorld::Remove(*this);
}

void Rigidbody::Reflect(Reflector& r) {
  r.Field("isKinematic", m_IsKinematic);
  r.Field("useGravity", m_UseGravity);
  r.Property(
      "velocity", [this] { return m_Velocity; }, [this](Vector3 v) { setVelocity(v); });
}

}  // namespace engine
