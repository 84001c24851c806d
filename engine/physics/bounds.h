// Bounds: an axis-aligned box given by its centre and half-size, as colliders report their
// extent in world space and the broad phase compares them.
#pragma once

#include <cmath>
#include <optional>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;  // half the size; never negative

  Bounds() = default;
  Bounds(Vector3 center, Vector3 size);
  static Bounds FromMinMax(Vector3 min, Vector3 max);

  Vector3 size() const { return extents * 2.0f; }
  void setSize(Vector3 size);
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }

  // Points on the surface count as inside.
  bool Contains(Vector3 point) const;
  // Touching boxes intersect.
  bool Intersects(const Bounds& other) const;
  // Grows the box so that it holds `point` (or `other`).
  void Encapsulate(Vector3 point);
  void Encapsulate(const Bounds& other);
  // Grows each side by amount / 2.
  void Expand(float amount);
  // The point of the box nearest to `point` (the point itself when inside).
  Vector3 ClosestPoint(Vector3 point) const;
  float SqrDistance(Vector3 point) const;
  // The distance along the ray to where it enters the box (0 when it starts inside), or none.
  std::optional<float> IntersectRay(const Ray& ray) const;
};

namespace detail {
inline Vector3 AbsOf(Vector3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
}  // namespace detail

inline Bounds::Bounds(Vector3 c, Vector3 size) : center(c), extents(detail::AbsOf(size) * 0.5f) {}

inline Bounds Bounds::FromMinMax(Vector3 lo, Vector3 hi) {
  Bounds b;
  b.center = (lo + hi) * 0.5f;
  b.extents = detail::AbsOf(hi - lo) * 0.5f;
  return b;
}

}  // namespace engine
