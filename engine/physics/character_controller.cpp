/*
 * Moves a capsule by placing it at the end of the requested motion and then pushing it out of the
 * solids it overlaps there. Move leaves the touched sides and the resulting velocity in members
 * for later reads. SimpleMove builds on it: it keeps a fall speed between calls and hands Move the
 * combined step.
 */
#include "engine/physics/character_controller.h"

#include <cmath>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/loop/time.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

namespace engine {
namespace {

constexpr int kPasses = 4;
constexpr float kSkin = 1e-4f;  // left between the capsule and a solid after a push

}  // namespace

void CharacterController::setRadius(float radius) {
  m_Radius = CheckedLength("radius", radius, 0.5f);
  SettingsChanged();
}

void CharacterController::setHeight(float height) {
  m_Height = CheckedLength("height", height, 2.0f);
  SettingsChanged();
}

LocalShape CharacterController::localShape() const {
  return LocalShape::Capsule(center(), m_Radius, m_Height, 1);
}

std::int32_t CharacterController::Move(Vector3 motion) {
  m_Flags = 0;
  // A NaN or infinite motion leaves the position and m_Velocity as they were; only the flags are
  // cleared.
  if (!IsFinite(motion)) {
    return m_Flags;
  }
  Transform& t = transform();
  const Vector3 start = t.position();
  t.setPosition(start + motion);
  const int myLayer = sceneObject().layer();
  // A push out of one solid can press the capsule into another, as in a corner, so the colliders
  // are gone through again until a pass pushes nothing or the passes run out.
  for (int pass = 0; pass < kPasses; ++pass) {
    bool pushed = false;
    for (Collider* other : PhysicsWorld::colliders()) {
      if (other == this || other->isTrigger() || other->isDestroyed() ||
          &other->sceneObject() == &sceneObject() ||
          !PhysicsLayers::Collide(myLayer, other->sceneObject().layer())) {
        continue;
      }
      // Placed anew for each solid, because an earlier push in this pass may have moved the
      // transform.
      const WorldShape mine = worldShape();
      const WorldShape solid = other->worldShape();
      if (!solid.finite() || !mine.bounds().Intersects(solid.bounds())) {
        continue;
      }
      const std::optional<Penetration> p = CapsulePenetration(mine, solid);
      if (!p) {
        continue;
      }
      t.setPosition(t.position() + p->normal * (p->depth + kSkin));
      pushed = true;
      // 0.7 is the cosine of about 45.6 degrees: a normal of (0.6, 0.8, 0) counts as Below, (0.8,
      // 0.6, 0) as Sides.
      if (p->normal.y > 0.7f) {
        m_Flags |= static_cast<std::int32_t>(CollisionFlags::Below);
      } else if (p->normal.y < -0.7f) {
        m_Flags |= static_cast<std::int32_t>(CollisionFlags::Above);
      } else {
        m_Flags |= static_cast<std::int32_t>(CollisionFlags::Sides);
      }
    }
    if (!pushed) {
      break;
    }
  }
  const float dt = static_cast<float>(Time::deltaTime());
  m_Velocity = dt > 0.0f ? (t.position() - start) / dt : Vector3::Zero();
  return m_Flags;
}

bool CharacterController::SimpleMove(Vector3 speed) {
  const float dt = static_cast<float>(Time::deltaTime());
  // Reads the flags of the previous Move, so it must come before the call below resets them. From
  // rest in the air, with gravity.y at -10 and dt at 0.02, the fall speed becomes -0.2 and the
  // step -0.004.
  m_FallSpeed = isGrounded() ? 0.0f : m_FallSpeed + PhysicsWorld::gravity().y * dt;
  Move(Vector3{speed.x, m_FallSpeed, speed.z} * dt);
  return isGrounded();
}

void CharacterController::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Property(
      "radius", [this] { return m_Radius; }, [this](float v) { setRadius(v); });
  r.Property(
      "height", [this] { return m_Height; }, [this](float v) { setHeight(v); });
}

}  // namespace engine
