/*
 * Tests, grows and ray-casts an axis-aligned box whose half size is kept in extents, working
 * mostly from the corners min() and max().
 */
#include "engine/physics/bounds.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Bounds::setSize(Vector3 size) {
  // A size of 4 on an axis is stored as 2.
  extents = detail::AbsOf(size) * 0.5f;
}

bool Bounds::Contains(Vector3 p) const {
  const Vector3 lo = min();
  const Vector3 hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  // Touching counts: [0, 2] and [2, 5] meet, as 0 <= 5 and 2 <= 2.
  return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
         b0.z <= a1.z;
}

void Bounds::Encapsulate(Vector3 p) {
  *this = FromMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p));
}

void Bounds::Encapsulate(const Bounds& o) {
  *this = FromMinMax(Vector3::Min(min(), o.min()), Vector3::Max(max(), o.max()));
}

void Bounds::Expand(float amount) {
  // The amount is added to the full size, half on each side. With extents 2, an amount of 1 gives
  // 2.5, and -6 gives -1, raised to 0.
  extents = Vector3::Max(extents + Vector3::One() * (amount * 0.5f), Vector3::Zero());
}

Vector3 Bounds::ClosestPoint(Vector3 p) const {
  return Vector3::Min(Vector3::Max(p, min()), max());
}

float Bounds::SqrDistance(Vector3 p) const {
  return (ClosestPoint(p) - p).SqrMagnitude();
}

std::optional<float> Bounds::IntersectRay(const Ray& ray) const {
  const Vector3 lo = min(), hi = max();
  const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const float l[3] = {lo.x, lo.y, lo.z};
  const float h[3] = {hi.x, hi.y, hi.z};
  // Starting at 0 makes a ray from inside return 0 and rejects a box behind the origin.
  float tNear = 0.0f;
  float tFar = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // Parallel to these two faces: dividing by zero could give NaN, so only the origin decides.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < l[i] || o[i] > h[i]) {
        return std::nullopt;
      }
      continue;
    }
    float t0 = (l[i] - o[i]) / d[i];
    float t1 = (h[i] - o[i]) / d[i];
    if (t0 > t1) {
      std::swap(t0, t1);
    }
    // Keeps the latest entry and the earliest exit. For a box from -1 to 1 on each axis, a ray
    // from (-3, 0, 0) along (1, 0, 0) enters at 2 and leaves at 4, so 2 is returned.
    tNear = std::max(tNear, t0);
    tFar = std::min(tFar, t1);
    if (tNear > tFar) {
      return std::nullopt;
    }
  }
  return tNear;
}

}  // namespace engine
