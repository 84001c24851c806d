// Colliders: the shapes the physics step knows, as components. A collider is either a trigger
// (it reports what enters, stays in and leaves it) or solid (it stops character controllers
// and is hit by ray casts). Shapes follow the object's transform (position, rotation and
// scale) and are worked out afresh at every fixed step.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"
#include "engine/physics/shapes.h"

namespace engine {

class Rigidbody;
struct RayHit;

class Collider : public Component {
 public:
  bool isTrigger() const { return m_IsTrigger; }
  void setIsTrigger(bool trigger) { m_IsTrigger = trigger; }
  // The shape's centre in the object's local space.
  Vector3 center() const { return m_Center; }
  void setCenter(Vector3 center) { m_Center = center; }

  // The shape in world space, from the transform as it is now.
  virtual WorldShape worldShape() const = 0;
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
  WorldShape worldShape() const override;
  void Reflect(Reflector& r) override;

 private:
  Vector3 m_Size = Vector3::One();
};

class SphereCollider : public Collider {
 public:
  float radius() const { return m_Radius; }
  void setRadius(float radius);
  WorldShape worldShape() const override;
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
  WorldShape worldShape() const override;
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
// World centre, unit axes and their scale lengths of a local frame (shared by the shapes).
struct PlacedFrame {
  Vector3 center;
  Vector3 axes[3];
  float scale[3];
};
PlacedFrame PlaceFrame(const Component& c, Vector3 localCenter);
// A capsule in world space along local axis `direction` of the frame.
WorldShape PlaceCapsule(const PlacedFrame& f, int direction, float radius, float height);
}  // namespace detail

}  // namespace engine
