// Colliders: the shapes the physics step knows, as components. A collider is either a trigger
// (it reports what enters, stays in and leaves it) or solid (it stops character controllers
// and is hit by ray casts). Shapes follow the object's transform (position, rotation and
// scale); the physics world keeps each collider's placed shape and places it again when the
// transform or one of the collider's own settings changed.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"
#include "engine/physics/shape_placement.h"
#include "engine/physics/shapes.h"

namespace engine {

class Rigidbody;
class Transform;
struct RayHit;

class Collider : public Component {
 public:
  bool isTrigger() const { return m_IsTrigger; }
  void setIsTrigger(bool trigger);
  // The shape's centre in the object's local space.
  Vector3 center() const { return m_Center; }
  void setCenter(Vector3 center);

  // The shape in the object's local space, from the collider's settings.
  virtual LocalShape localShape() const = 0;
  // The shape in world space, from the transform as it is now.
  WorldShape worldShape() const;
  // The world-space box around the shape.
  Bounds bounds() const { return worldShape().bounds(); }
  // The rigid body this collider moves with: on its object or an ancestor's.
  Rigidbody* attachedRigidbody() const;
  // Where the ray hits this collider alone (triggers included), within maxDistance.
  std::optional<RayHit> Raycast(const Ray& ray, float maxDistance) const;
  // The point of the shape nearest to `point` (the point itself when inside).
  Vector3 ClosestPoint(Vector3 point) const;
  // Changes every time the collider joins the physics world; 0 while it is out of it.
  std::uint32_t pairSerial() const { return m_PairSerial; }

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 protected:
  Collider() = default;
  // Refuses a negative or non-finite length with one warning line naming the field, and
  // returns what is used instead (the absolute value, or `fallback`).
  float CheckedLength(const char* field, float value, float fallback) const;
  // Every setter that changes the shape or the trigger flag calls this, so that the physics
  // world takes the new settings at its next step.
  void SettingsChanged();

 private:
  friend class PhysicsWorld;
  bool m_IsTrigger = false;
  Vector3 m_Center;
  std::size_t m_WorldIndex = 0;    // position in the physics world's list while enabled
  std::uint32_t m_PairSerial = 0;  // changes every time the collider joins the world
};

class BoxCollider : public Collider {
 public:
  // The box's size along its local axes (before the transform's scale). Negative parts are
  // taken as their absolute value, with a warning.
  Vector3 size() const { return m_Size; }
  void setSize(Vector3 size);
  LocalShape localShape() const override;
  void Reflect(Reflector& r) override;

 private:
  Vector3 m_Size = Vector3::One();
};

class SphereCollider : public Collider {
 public:
  float radius() const { return m_Radius; }
  void setRadius(float radius);
  LocalShape localShape() const override;
  void Reflect(Reflector& r) override;

 private:
  float m_Radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius() const { return m_Radius; }
  void setRadius(float radius);
  // End to end, caps included; never less than twice the radius in effect.
  float height() const { return m_Height; }
  void setHeight(float height);
  // The local axis the capsule runs along: 0 = x, 1 = y, 2 = z.
  int direction() const { return m_Direction; }
  void setDirection(int direction);
  LocalShape localShape() const override;
  void Reflect(Reflector& r) override;

 private:
  float m_Radius = 0.5f;
  float m_Height = 2.0f;
  int m_Direction = 1;
};

struct RayHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.0f;
  Ref<Collider> collider;
};

namespace detail {
// The frame of any object from its local-to-world matrix.
PlacedFrame PlaceMatrixFrame(const Matrix4x4& localToWorld, Vector3 localCenter);
// Either of the above, as the transform's place in the hierarchy asks.
PlacedFrame PlaceFrame(const Transform& t, Vector3 localCenter);
}  // namespace detail

}  // namespace engine
