/*
 * Answers overlap, ray and push-out queries on placed shapes, mostly by reducing them to a
 * distance between simple cores. A sphere is a point with a radius and a capsule a segment with a
 * radius, so the closest-point functions at the end serve most pairs. Box against box uses
 * separating axes instead, and box against segment a numeric search. ShapesOverlap orders its pair
 * by Rank before OverlapOrdered, which relies on that order. Rays must have a unit direction,
 * because the sphere formula leaves out its squared length.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Below this length a vector is too short to give a reliable direction.
constexpr float kTiny = 1e-6f;

float Component(Vector3 v, int i) {
  return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

Vector3 SegmentPoint(Vector3 a, Vector3 b, float t) {
  return a + (b - a) * t;
}

// The point of segment a-b nearest to the box, and the box point nearest to it. The distance
// from a moving point to a convex set is a convex function of the point, so a golden-section
// search over the segment parameter finds the minimum.
void ClosestSegmentBox(const WorldShape& box, Vector3 a, Vector3 b, Vector3& onSegment,
                       Vector3& onBox) {
  // The squared distance has its minimum at the same place as the distance and needs no square
  // root.
  auto cost = [&](float t) {
    const Vector3 p = SegmentPoint(a, b, t);
    return (ClosestPointOnBox(box, p) - p).SqrMagnitude();
  };
  // This ratio squared equals one minus itself, so one inner point can be reused when the interval
  // shrinks. From [0, 1] the points are 0.382 and 0.618; keeping [0, 0.618] puts the new x2 at
  // 0.382, already evaluated, and each turn costs one new evaluation.
  constexpr float kRatio = 0.6180339887f;
  float lo = 0.0f, hi = 1.0f;
  float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
  float f1 = cost(x1), f2 = cost(x2);
  // The interval shrinks to 0.618 of its width each turn, so about 29 turns take it from 1 to
  // below 1e-6; 40 is a hard limit.
  for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kRatio * (hi - lo);
      f1 = cost(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kRatio * (hi - lo);
      f2 = cost(x2);
    }
  }
  float best = (lo + hi) * 0.5f;
  // The ends are candidates too: the search narrows towards them but never evaluates them.
  for (float end : {0.0f, 1.0f}) {
    if (cost(end) < cost(best)) {
      best = end;
    }
  }
  onSegment = SegmentPoint(a, b, best);
  onBox = ClosestPointOnBox(box, onSegment);
}

// Separating axis test: two boxes are apart exactly when their projections are apart on one of 15
// axes, the three of each box and the nine cross products. The comparisons are strict, so touching
// boxes overlap.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
      // When two edges are nearly parallel their cross product is almost zero, and rounding alone
      // could then look like a gap. The small addition prevents that, at the price of a very
      // slightly larger box.
      absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
    }
  }
  const Vector3 d = b.center - a.center;
  const float t[3] = {Vector3::Dot(d, a.axes[0]), Vector3::Dot(d, a.axes[1]),
                      Vector3::Dot(d, a.axes[2])};
  const float ah[3] = {a.half.x, a.half.y, a.half.z};
  const float bh[3] = {b.half.x, b.half.y, b.half.z};
  for (int i = 0; i < 3; ++i) {
    // The reach of b along axis i of a. For aligned boxes with half-sizes of 1 it is about 1, so
    // they separate once the centres are more than about 2 apart.
    const float rb = bh[0] * absR[i][0] + bh[1] * absR[i][1] + bh[2] * absR[i][2];
    if (std::fabs(t[i]) > ah[i] + rb) {
      return false;
    }
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ah[0] * absR[0][j] + ah[1] * absR[1][j] + ah[2] * absR[2][j];
    // The offset t is held in a's axes; this turns it onto axis j of b.
    const float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + bh[j]) {
      return false;
    }
  }
  // The nine axes a_i x b_j.
  for (int i = 0; i < 3; ++i) {
    // The cross product is perpendicular to a's axis i and b's axis j, so only the other two
    // half-sizes of each box count. It is not normalized, which is harmless as both sides of the
    // comparison carry the same factor.
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ah[i1] * absR[i2][j] + ah[i2] * absR[i1][j];
      const float rb = bh[j1] * absR[i][j2] + bh[j2] * absR[i][j1];
      const float tl = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      if (tl > ra + rb) {
        return false;
      }
    }
  }
  return true;
}

bool Within(Vector3 a, Vector3 b, float distance) {
  return (a - b).SqrMagnitude() <= distance * distance;
}

// Both orders of a pair of kinds, so that each test is written once.
bool OverlapOrdered(const WorldShape& a, const WorldShape& b) {
  switch (a.kind) {
    case ShapeKind::Sphere:
      if (b.kind == ShapeKind::Sphere) {
        return Within(a.center, b.center, a.radius + b.radius);
      }
      // b is a capsule (boxes come first, see ShapesOverlap).
      return Within(a.center, ClosestPointOnSegment(a.center, b.p0, b.p1), a.radius + b.radius);
    // With the pair in Rank order, b can only be another capsule here.
    case ShapeKind::Capsule: {
      Vector3 c1, c2;
      ClosestPointsOfSegments(a.p0, a.p1, b.p0, b.p1, c1, c2);
      return Within(c1, c2, a.radius + b.radius);
    }
    case ShapeKind::Box:
      switch (b.kind) {
        case ShapeKind::Box:
          return BoxesOverlap(a, b);
        case ShapeKind::Sphere:
          // A sphere centre inside the box is its own closest point, so the distance is 0 and the
          // pair overlaps.
          return Within(ClosestPointOnBox(a, b.center), b.center, b.radius);
        case ShapeKind::Capsule: {
          Vector3 onSegment, onBox;
          ClosestSegmentBox(a, b.p0, b.p1, onSegment, onBox);
          return Within(onSegment, onBox, b.radius);
        }
      }
  }
  return false;
}

// OverlapOrdered depends on this order: box, then sphere, then capsule. Changing it would send
// pairs to the wrong branch.
int Rank(ShapeKind k) {
  return k == ShapeKind::Box ? 0 : (k == ShapeKind::Sphere ? 1 : 2);
}

// Solves t*t + 2*b*t + c = 0 for the nearer root. From 5 units in front of a unit sphere, aimed at
// its centre, b is -5, c is 24 and disc is 1, so t is 4.
std::optional<ShapeRayHit> RaySphere(const Ray& ray, Vector3 center, float radius) {
  const Vector3 m = ray.origin - center;
  const float b = Vector3::Dot(m, ray.direction);
  const float c = m.SqrMagnitude() - radius * radius;
  if (c <= 0.0f) {
    return ShapeRayHit{0.0f, ray.origin, -ray.direction};
  }
  // The origin is outside and the ray points away from the centre, so both roots lie behind it.
  if (b > 0.0f) {
    return std::nullopt;
  }
  const float disc = b * b - c;
  if (disc < 0.0f) {
    return std::nullopt;
  }
  const float t = -b - std::sqrt(disc);
  const Vector3 point = ray.GetPoint(t);
  return ShapeRayHit{t, point, (point - center).Normalized()};
}

// Slab test: the ray is inside the box where its intervals between the three pairs of faces
// overlap. tNear is the latest entry and tFar the earliest exit.
std::optional<ShapeRayHit> RayBox(const Ray& ray, const WorldShape& box) {
  const Vector3 rel = ray.origin - box.center;
  float tNear = -std::numeric_limits<float>::infinity();
  float tFar = std::numeric_limits<float>::infinity();
  int nearAxis = -1;
  float nearSign = 1.0f;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    const float o = Vector3::Dot(rel, box.axes[i]);
    const float d = Vector3::Dot(ray.direction, box.axes[i]);
    const float h = Component(box.half, i);
    if (std::fabs(o) > h) {
      inside = false;
    }
    // A ray parallel to these faces never crosses them: it misses if it starts outside them, and
    // otherwise this axis sets no limit.
    if (std::fabs(d) < 1e-12f) {
      if (std::fabs(o) > h) {
        return std::nullopt;
      }
      continue;
    }
    // With h = 1, o = -5 and d = 1 the interval is 4 to 6, entered by the -h face. With o = 5 and
    // d = -1 the values come out as 6 and 4, so they are swapped and the entry is the +h face.
    float t0 = (-h - o) / d, t1 = (h - o) / d;
    float sign = -1.0f;  // entering through the -h face
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.0f;
    }
    if (t0 > tNear) {
      tNear = t0;
      nearAxis = i;
      nearSign = sign;
    }
    tFar = std::min(tFar, t1);
    if (tNear > tFar) {
      return std::nullopt;
    }
  }
  if (inside) {
    return ShapeRayHit{0.0f, ray.origin, -ray.direction};
  }
  // The start is known to be outside, so a negative entry distance means the box is behind the
  // ray.
  if (tFar < 0.0f || nearAxis < 0 || tNear < 0.0f) {
    return std::nullopt;
  }
  return ShapeRayHit{tNear, ray.GetPoint(tNear), box.axes[nearAxis] * nearSign};
}

// Takes the nearest hit among the two end spheres and the cylinder side. A sphere hit buried
// within the cylinder loses, since a ray from outside crosses the capsule's surface first.
std::optional<ShapeRayHit> RayCapsule(const Ray& ray, const WorldShape& cap) {
  if (Within(ClosestPointOnSegment(ray.origin, cap.p0, cap.p1), ray.origin, cap.radius)) {
    return ShapeRayHit{0.0f, ray.origin, -ray.direction};
  }
  std::optional<ShapeRayHit> best;
  auto consider = [&](std::optional<ShapeRayHit> hit) {
    if (hit && (!best || hit->distance < best->distance)) {
      best = hit;
    }
  };
  consider(RaySphere(ray, cap.p0, cap.radius));
  consider(RaySphere(ray, cap.p1, cap.radius));
  const Vector3 axis = cap.p1 - cap.p0;
  const float length = axis.Magnitude();
  if (length > kTiny) {
    const Vector3 u = axis / length;
    const Vector3 ao = ray.origin - cap.p0;
    // Dropping the parts along the axis leaves a ray against a circle. dPerp is not unit length,
    // so the quadratic keeps its a term.
    const Vector3 dPerp = ray.direction - u * Vector3::Dot(ray.direction, u);
    const Vector3 mPerp = ao - u * Vector3::Dot(ao, u);
    const float a = dPerp.SqrMagnitude();
    const float b = Vector3::Dot(mPerp, dPerp);
    const float c = mPerp.SqrMagnitude() - cap.radius * cap.radius;
    const float disc = b * b - a * c;
    // A ray running along the axis can enter only through an end sphere.
    if (a > 1e-12f && disc >= 0.0f) {
      const float t = (-b - std::sqrt(disc)) / a;
      // The cylinder formula is endless; s is the place along the axis, and hits beyond either end
      // belong to the spheres.
      const float s = Vector3::Dot(ao + ray.direction * t, u);
      if (t >= 0.0f && s >= 0.0f && s <= length) {
        consider(ShapeRayHit{t, ray.GetPoint(t), (mPerp + dPerp * t).Normalized()});
      }
    }
  }
  return best;
}

// reach is the sum of the radii: with reach 1.5 and cores 1 apart, the depth is 0.5. Mere touching
// gives none, and coinciding cores have no direction, so the fallback is used.
std::optional<Penetration> Separation(Vector3 fromSolid, float reach, Vector3 fallbackNormal) {
  const float distance = fromSolid.Magnitude();
  const float depth = reach - distance;
  if (depth <= 0.0f) {
    return std::nullopt;
  }
  return Penetration{distance > kTiny ? fromSolid / distance : fallbackNormal, depth};
}

}  // namespace

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  return Rank(a.kind) <= Rank(b.kind) ? OverlapOrdered(a, b) : OverlapOrdered(b, a);
}

std::optional<ShapeRayHit> RayShape(const Ray& ray, const WorldShape& shape, float maxDistance) {
  std::optional<ShapeRayHit> hit;
  switch (shape.kind) {
    case ShapeKind::Box:
      hit = RayBox(ray, shape);
      break;
    case ShapeKind::Sphere:
      hit = RaySphere(ray, shape.center, shape.radius);
      break;
    case ShapeKind::Capsule:
      hit = RayCapsule(ray, shape);
      break;
  }
  if (hit && hit->distance > maxDistance) {
    return std::nullopt;
  }
  return hit;
}

std::optional<Penetration> CapsulePenetration(const WorldShape& capsule, const WorldShape& solid) {
  const Vector3 up = Vector3::Up();
  switch (solid.kind) {
    case ShapeKind::Sphere: {
      const Vector3 s = ClosestPointOnSegment(solid.center, capsule.p0, capsule.p1);
      return Separation(s - solid.center, capsule.radius + solid.radius, up);
    }
    case ShapeKind::Capsule: {
      Vector3 mine, theirs;
      ClosestPointsOfSegments(capsule.p0, capsule.p1, solid.p0, solid.p1, mine, theirs);
      return Separation(mine - theirs, capsule.radius + solid.radius, up);
    }
    case ShapeKind::Box: {
      Vector3 onSegment, onBox;
      ClosestSegmentBox(solid, capsule.p0, capsule.p1, onSegment, onBox);
      const Vector3 delta = onSegment - onBox;
      if (delta.SqrMagnitude() > kTiny * kTiny) {
        return Separation(delta, capsule.radius, up);
      }
      // The segment reaches inside the box: leave through the nearest face.
      const Vector3 rel = onSegment - solid.center;
      int axis = 0;
      float least = std::numeric_limits<float>::infinity();
      float sign = 1.0f;
      for (int i = 0; i < 3; ++i) {
        const float l = Vector3::Dot(rel, solid.axes[i]);
        // Distance from the point to the nearer face on this axis; the smallest of the three gives
        // the shortest way out.
        const float room = Component(solid.half, i) - std::fabs(l);
        if (room < least) {
          least = room;
          axis = i;
          sign = l >= 0.0f ? 1.0f : -1.0f;
        }
      }
      // The radius is added so that the round surface clears the face too: with half-size 1, l =
      // 0.7 and radius 0.5, room is 0.3 and depth 0.8.
      return Penetration{solid.axes[axis] * sign, least + capsule.radius};
    }
  }
  return std::nullopt;
}

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = b - a;
  const float len2 = ab.SqrMagnitude();
  // A segment of almost no length would divide by zero below; either end will do.
  if (len2 <= 1e-12f) {
    return a;
  }
  return a + ab * std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
}

// Minimizes the distance over s on the first segment and t on the second, both kept in 0 to 1.
// Segments of almost no length are treated as points, which keeps a and e from being zero
// divisors.
void ClosestPointsOfSegments(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, Vector3& c1,
                             Vector3& c2) {
  const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.SqrMagnitude(), e = d2.SqrMagnitude(), f = Vector3::Dot(d2, r);
  float s = 0.0f, t = 0.0f;
  if (a <= 1e-12f && e <= 1e-12f) {
    c1 = p1;
    c2 = p2;
    return;
  }
  if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = Vector3::Dot(d1, r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = Vector3::Dot(d1, d2);
      const float denom = a * e - b * b;
      // For parallel segments denom is near zero and many pairs are equally close, so s starts at
      // 0 and the steps below fit t to it.
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Once t is held at an end, the earlier s is no longer the best, so it is solved again for
      // that fixed end point.
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// Clamps the point along each box axis, so 3 becomes 1 for a half-size of 1. A point inside comes
// back unchanged. std::clamp requires half-sizes that are not negative.
Vector3 ClosestPointOnBox(const WorldShape& box, Vector3 p) {
  const Vector3 rel = p - box.center;
  Vector3 q = box.center;
  for (int i = 0; i < 3; ++i) {
    const float h = Component(box.half, i);
    q = q + box.axes[i] * std::clamp(Vector3::Dot(rel, box.axes[i]), -h, h);
  }
  return q;
}

}  // namespace engine
