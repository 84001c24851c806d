// The three collider shapes placed in world space, and the geometry on them that the trigger
// pass, the ray casts and the character controller need: overlap tests, ray hits and the way
// out of an overlap. Plain math: no components, no state.
#pragma once

#include <cmath>
#include <optional>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/bounds.h"

namespace engine {

enum class ShapeKind { Box, Sphere, Capsule };

struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vector3 center;
  // Box: its unit axes and half-sizes along them.
  Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
  Vector3 half;
  // Sphere: the radius. Capsule: the radius around the segment p0-p1.
  float radius = 0.0f;
  Vector3 p0, p1;

  static WorldShape Box(Vector3 center, const Vector3 (&axes)[3], Vector3 half);
  static WorldShape Sphere(Vector3 center, float radius);
  static WorldShape Capsule(Vector3 p0, Vector3 p1, float radius);

  Bounds bounds() const;
  // False when any coordinate is not a finite number (such a shape touches nothing).
  bool finite() const;
};

// True when the shapes touch or overlap.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

struct ShapeRayHit {
  float distance = 0.0f;
  Vector3 point;
  Vector3 normal;
};
// Where a ray (unit direction) first meets the shape within maxDistance; a ray that starts
// inside hits at distance 0 with the normal facing back along the ray.
std::optional<ShapeRayHit> RayShape(const Ray& ray, const WorldShape& shape, float maxDistance);

struct Penetration {
  Vector3 normal;  // unit, pointing from `solid` towards the capsule
  float depth = 0.0f;
};
// How far and which way the capsule must move to leave `solid`; none when they do not overlap.
std::optional<Penetration> CapsulePenetration(const WorldShape& capsule, const WorldShape& solid);

// Every coordinate is a finite number (what physics takes from outside must be, or it is
// ignored).
bool IsFinite(Vector3 v);

// ---- building blocks, exposed for tests ----
Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);
// The closest points of segments p1-q1 and p2-q2.
void ClosestPointsOfSegments(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1,
                             Vector3& c2);
Vector3 ClosestPointOnBox(const WorldShape& box, Vector3 p);

// ---- inline definitions (the physics step places shapes and boxes at every step) ----

inline bool IsFinite(Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline WorldShape WorldShape::Box(Vector3 center, const Vector3 (&axes)[3], Vector3 half) {
  WorldShape s;
  s.kind = ShapeKind::Box;
  s.center = center;
  for (int i = 0; i < 3; ++i) {
    s.axes[i] = axes[i];
  }
  s.half = half;
  return s;
}

inline WorldShape WorldShape::Sphere(Vector3 center, float radius) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

inline WorldShape WorldShape::Capsule(Vector3 p0, Vector3 p1, float radius) {
  WorldShape s;
  s.kind = ShapeKind::Capsule;
  s.center = (p0 + p1) * 0.5f;
  s.p0 = p0;
  s.p1 = p1;
  s.radius = radius;
  return s;
}

inline Bounds WorldShape::bounds() const {
  switch (kind) {
    case ShapeKind::Box: {
      Vector3 e;
      for (int i = 0; i < 3; ++i) {
        const float h = i == 0 ? half.x : (i == 1 ? half.y : half.z);
        e.x += std::fabs(axes[i].x) * h;
        e.y += std::fabs(axes[i].y) * h;
        e.z += std::fabs(axes[i].z) * h;
      }
      return Bounds::FromMinMax(center - e, center + e);
    }
    case ShapeKind::Sphere:
      return Bounds(center, Vector3::One() * (2.0f * radius));
    case ShapeKind::Capsule: {
      const Vector3 r = Vector3::One() * radius;
      return Bounds::FromMinMax(Vector3::Min(p0, p1) - r, Vector3::Max(p0, p1) + r);
    }
  }
  return {};
}

inline bool WorldShape::finite() const {
  switch (kind) {
    case ShapeKind::Box:
      return IsFinite(center) && IsFinite(half) && IsFinite(axes[0]) && IsFinite(axes[1]) &&
             IsFinite(axes[2]);
    case ShapeKind::Sphere:
      return IsFinite(center) && std::isfinite(radius);
    case ShapeKind::Capsule:
      return IsFinite(p0) && IsFinite(p1) && std::isfinite(radius);
  }
  return false;
}

}  // namespace engine
