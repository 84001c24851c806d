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
  return RayHit{hit->point, hit->normal, hit->distance, Ref<Collider>(const_cast<Collider*>(this))};
}

Vector3 Collider::ClosestPoint(Vector3 point) const {
  const WorldShape s = worldShape();
  switch (s.kind) {
    case ShapeKind::Box:
      return ClosestPointOnBox(s, point);
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
      const Vector3 core =
          s.kind == ShapeKind::Sphere ? s.center : ClosestPointOnSegment(point, s.p0, s.p1);
      const Vector3 out = point - core;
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
  r.Field("isTrigger", m_IsTrigger);
  r.Field("center", m_Center);
}

float Collider::CheckedLength(const char* field, float value, float fallback) const {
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

PlacedFrame PlaceFrame(const Component& c, Vector3 localCenter) {
  const Transform& t = c.transform();
  PlacedFrame f;
  if (t.parent() == nullptr) {
    // A root's world placement is its local one: read it as it is, without making the
    // transform rebuild its matrix (movers change it every step). Its rotation is kept unit
    // length; the sign of a scale does not matter to a symmetric shape.
    const Quaternion q = t.localRotation();
    const Vector3 s = t.localScale();
    f.center = t.localPosition() + q * Vector3::Scale(s, localCenter);
    f.axes[0] = q * Vector3::Right();
    f.axes[1] = q * Vector3::Up();
    f.axes[2] = q * Vector3::Forward();
    f.scale[0] = std::fabs(s.x);
    f.scale[1] = std::fabs(s.y);
    f.scale[2] = std::fabs(s.z);
    return f;
  }
  const Matrix4x4& m = t.localToWorldMatrix();
  f.center = m.MultiplyPoint3x4(localCenter);
  const Vector3 defaults[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
  for (int k = 0; k < 3; ++k) {
    const Vector4 col = m.GetColumn(k);
    const Vector3 v{col.x, col.y, col.z};
    const float length = v.Magnitude();
    f.scale[k] = length;
    f.axes[k] = length > 1e-9f ? v / length : defaults[k];
  }
  return f;
}

WorldShape PlaceCapsule(const PlacedFrame& f, int direction, float radius, float height) {
  const int d = std::clamp(direction, 0, 2);
  const float across = std::max(f.scale[(d + 1) % 3], f.scale[(d + 2) % 3]);
  const float r = radius * across;
  const float halfSegment = std::max(0.0f, height * f.scale[d] * 0.5f - r);
  return WorldShape::Capsule(f.center - f.axes[d] * halfSegment, f.center + f.axes[d] * halfSegment,
                             r);
}

}  // namespace detail

// ---- BoxCollider ----

void BoxCollider::setSize(Vector3 size) {
  m_Size = {CheckedLength("size.x", size.x, 1.0f), CheckedLength("size.y", size.y, 1.0f),
            CheckedLength("size.z", size.z, 1.0f)};
}

WorldShape BoxCollider::worldShape() const {
  const detail::PlacedFrame f = detail::PlaceFrame(*this, center());
  const Vector3 half{m_Size.x * 0.5f * f.scale[0], m_Size.y * 0.5f * f.scale[1],
                     m_Size.z * 0.5f * f.scale[2]};
  return WorldShape::Box(f.center, f.axes, half);
}

void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Property(
      "size", [this] { return m_Size; }, [this](Vector3 v) { setSize(v); });
}

// ---- SphereCollider ----

void SphereCollider::setRadius(float radius) {
  m_Radius = CheckedLength("radius", radius, 0.5f);
}

WorldShape SphereCollider::worldShape() const {
  const detail::PlacedFrame f = detail::PlaceFrame(*this, center());
  return WorldShape::Sphere(f.center, m_Radius * std::max({f.scale[0], f.scale[1], f.scale[2]}));
}

void SphereCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Property(
      "radius", [this] { return m_Radius; }, [this](float v) { setRadius(v); });
}

// ---- CapsuleCollider ----

void CapsuleCollider::setRadius(float radius) {
  m_Radius = CheckedLength("radius", radius, 0.5f);
}

void CapsuleCollider::setHeight(float height) {
  m_Height = CheckedLength("height", height, 2.0f);
}

void CapsuleCollider::setDirection(int direction) {
  if (direction < 0 || direction > 2) {
    log::Warning(fmt::format("CapsuleCollider '{}': direction {} is not 0, 1 or 2; 1 is used",
                             name(), direction));
    direction = 1;
  }
  m_Direction = direction;
}

WorldShape CapsuleCollider::worldShape() const {
  return detail::PlaceCapsule(detail::PlaceFrame(*this, center()), m_Direction, m_Radius, m_Height);
}

void CapsuleCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.Property(
      "radius", [this] { return m_Radius; }, [this](float v) { setRadius(v); });
  r.Property(
      "height", [this] { return m_Height; }, [this](float v) { setHeight(v); });
  r.Property(
      "direction", [this] { return m_Direction; }, [this](int v) { setDirection(v); });
}

}  // namespace engine
