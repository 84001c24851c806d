/*
 * Turns collider settings into world-space shapes and answers ray and nearest-point queries on
 * them. Each concrete collider describes itself through localShape, and worldShape places that
 * description with the object's current transform, so the queries here work on a fresh placement.
 * Setters store a checked value first and then call SettingsChanged, which tells the physics
 * world. Enabling and disabling add the collider to that world and take it out again.
 */
#include "engine/physics/collider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// ---- Collider ----

void Collider::setIsTrigger(bool trigger) {
  m_IsTrigger = trigger;
  SettingsChanged();
}

void Collider::setCenter(Vector3 center) {
  m_Center = center;
  SettingsChanged();
}

// The local centre goes into the frame, so an off-centre shape turns and scales about the object's
// origin, not about its own middle.
WorldShape Collider::worldShape() const {
  const LocalShape local = localShape();
  return detail::PlaceShape(local, detail::PlaceFrame(transform(), local.center));
}

void Collider::SettingsChanged() {
  PhysicsWorld::ColliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  return sceneObject().GetComponentInParent<Rigidbody>();
}

std::optional<RayHit> Collider::Raycast(const Ray& ray, float maxDistance) const {
  const WorldShape shape = worldShape();
  if (!shape.finite()) {
    return std::nullopt;
  }
  const std::optional<ShapeRayHit> hit = RayShape(ray, shape, maxDistance);
  if (!hit) {
    return std::nullopt;
  }
  // The hit carries a non-const reference to the collider although the query itself is const,
  // hence the cast.
  return RayHit{hit->point, hit->normal, hit->distance, Ref<Collider>(const_cast<Collider*>(this))};
}

Vector3 Collider::ClosestPoint(Vector3 point) const {
  const WorldShape s = worldShape();
  switch (s.kind) {
    case ShapeKind::Box:
      return ClosestPointOnBox(s, point);
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
      // Spheres and capsules are both a core grown by a radius: the core is the centre for a
      // sphere and the nearest point of the segment p0-p1 for a capsule. The answer lies on the
      // line from that core point to the query point.
      const Vector3 core =
          s.kind == ShapeKind::Sphere ? s.center : ClosestPointOnSegment(point, s.p0, s.p1);
      const Vector3 out = point - core;
      // With a core at the origin and radius 1, the point (3, 0, 0) gives (1, 0, 0). A point
      // exactly on the core has a zero offset and is returned here, so no zero vector gets
      // normalized.
      return out.Magnitude() <= s.radius ? point : core + out.Normalized() * s.radius;
    }
  }
  return point;
}

void Collider::OnEnable() {
  PhysicsWorld::Add(*this);
}

void Collider::OnDisable() {
  PhysicsWorld::Remove(*this);
}

void Collider::Reflect(Reflector& r) {
  // Through the setters, so that a write while the collider takes part reaches the world.
  r.Property(
      "isTrigger", [this] { return m_IsTrigger; }, [this](bool v) { setIsTrigger(v); });
  r.Property(
      "center", [this] { return m_Center; }, [this](Vector3 v) { setCenter(v); });
}

float Collider::CheckedLength(const char* field, float value, float fallback) const {
  // Tested before the sign, since NaN compares false with 0 and would slip past the next check,
  // and minus infinity would be turned into plus infinity. Zero is accepted as a length.
  if (!std::isfinite(value)) {
    log::Warning(fmt::format("{} '{}': {} is not a number; {} is used",
                             ComponentRegistry::NameOf(*this), name(), field, fallback));
    return fallback;
  }
  if (value < 0.0f) {
    log::Warning(fmt::format("{} '{}': {} {} is negative; {} is used",
                             ComponentRegistry::NameOf(*this), name(), field, value, -value));
    return -value;
  }
  return value;
}

namespace detail {

// Splits the matrix into a scale and a unit axis per column. A first column of (0, 0, 2) gives
// scale 2 and axis (0, 0, 1). Lengths are never negative, so a mirrored axis shows up as a
// reversed direction and not as a negative scale.
PlacedFrame PlaceMatrixFrame(const Matrix4x4& m, Vector3 localCenter) {
  PlacedFrame f;
  f.center = m.MultiplyPoint3x4(localCenter);
  const Vector3 defaults[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
  for (int k = 0; k < 3; ++k) {
    const Vector4 col = m.GetColumn(k);
    const Vector3 v{col.x, col.y, col.z};
    const float length = v.Magnitude();
    f.scale[k] = length;
    // An axis scaled to nearly nothing has no usable direction; the default keeps it at unit
    // length and avoids a division by zero, while the tiny scale is still recorded.
    f.axes[k] = length > 1e-9f ? v / length : defaults[k];
  }
  return f;
}

PlacedFrame PlaceFrame(const Transform& t, Vector3 localCenter) {
  if (t.parent() == nullptr) {
    // A root's world placement is its local one: read it as it is, without making the
    // transform rebuild its matrix (movers change it every step).
    return PlaceRootFrame(t.localPosition(), t.localRotation(), t.localScale(), localCenter);
  }
  // A child needs the full matrix, because its ancestors' placement is part of its own.
  return PlaceMatrixFrame(t.localToWorldMatrix(), localCenter);
}

}  // namespace detail

// ---- BoxCollider ----

void BoxCollider::setSize(Vector3 size) {
  // Each part is checked alone, so one bad part does not spoil the others: (NaN, -2, 3) is stored
  // as (1, 2, 3).
  m_Size = {CheckedLength("size.x", size.x, 1.0f), CheckedLength("size.y", size.y, 1.0f),
            CheckedLength("size.z", size.z, 1.0f)};
  SettingsChanged();
}

LocalShape BoxCollider::localShape() const {
  return LocalShape::Box(center(), m_Size);
}

void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Property(
      "size", [this] { return m_Size; }, [this](Vector3 v) { setSize(v); });
}

// ---- SphereCollider ----

void SphereCollider::setRadius(float radius) {
  m_Radius = CheckedLength("radius", radius, 0.5f);
  SettingsChanged();
}

LocalShape SphereCollider::localShape() const {
  return LocalShape::Sphere(center(), m_Radius);
}

void SphereCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Property(
      "radius", [this] { return m_Radius; }, [this](float v) { setRadius(v); });
}

// ---- CapsuleCollider ----

void CapsuleCollider::setRadius(float radius) {
  m_Radius = CheckedLength("radius", radius, 0.5f);
  SettingsChanged();
}

void CapsuleCollider::setHeight(float height) {
  // Not compared with the radius here, so the two can be set in either order without one changing
  // the other's stored value.
  m_Height = CheckedLength("height", height, 2.0f);
  SettingsChanged();
}

void CapsuleCollider::setDirection(int direction) {
  // The index must be settled before it is stored, as localShape passes it on without another
  // check.
  if (direction < 0 || direction > 2) {
    log::Warning(fmt::format("CapsuleCollider '{}': direction {} is not 0, 1 or 2; 1 is used",
                             name(), direction));
    direction = 1;
  }
  m_Direction = direction;
  SettingsChanged();
}

LocalShape CapsuleCollider::localShape() const {
  return LocalShape::Capsule(center(), m_Radius, m_Height, m_Direction);
}

void CapsuleCollider::Reflect(Reflector& r) {
  // The shared settings come first, then the capsule's own; leaving this call out would drop
  // isTrigger and center.
  Collider::Reflect(r);
  r.Property(
      "radius", [this] { return m_Radius; }, [this](float v) { setRadius(v); });
  r.Property(
      "height", [this] { return m_Height; }, [this](float v) { setHeight(v); });
  r.Property(
      "direction", [this] { return m_Direction; }, [this](int v) { setDirection(v); });
}

}  // namespace engine
