// CharacterController: a capsule that moves on request and slides along solid colliders
// instead of passing through them (no rigid body, no forces). It is a collider itself, so
// triggers notice it. Steps and slope limits are not modelled: a wall is anything the capsule
// touches from the side.
#pragma once

#include <cstdint>

#include "engine/common/enum_names.h"
#include "engine/physics/collider.h"

namespace engine {

enum class CollisionFlags : std::int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

class CharacterController : public Collider {
 public:
  float radius() const { return m_Radius; }
  void setRadius(float radius);
  float height() const { return m_Height; }
  void setHeight(float height);

  // Moves by `motion` (world units), pushed out of every solid it would end inside, so that
  // the part of the motion into a wall is lost and the rest slides along it. Returns where it
  // touched, as CollisionFlags bits.
  std::int32_t Move(Vector3 motion);
  // Moves at `speed` (units per second, horizontal) over this frame's time, with gravity.
  bool SimpleMove(Vector3 speed);
  bool isGrounded() const {
    return (m_Flags & static_cast<std::int32_t>(CollisionFlags::Below)) != 0;
  }
  std::int32_t collisionFlags() const { return m_Flags; }
  // The velocity of the last Move (the motion actually made over the frame time).
  Vector3 velocity() const { return m_Velocity; }

  LocalShape localShape() const override;
  void Reflect(Reflector& r) override;

 private:
  float m_Radius = 0.5f;
  float m_Height = 2.0f;
  std::int32_t m_Flags = 0;
  Vector3 m_Velocity;
  float m_FallSpeed = 0.0f;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::CollisionFlags, {engine::CollisionFlags::None, "None"},
                 {engine::CollisionFlags::Sides, "Sides"}, {engine::CollisionFlags::Above, "Above"},
                 {engine::CollisionFlags::Below, "Below"});
