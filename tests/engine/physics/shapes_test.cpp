// The narrow-phase geometry: overlap of every pair of shape kinds (touching, apart, rotated),
// ray hits with their distance and normal, and the way out of an overlap.
#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/quaternion.h"

namespace engine {
namespace {

// `half` holds half sizes measured from the centre, so the default box is 1 wide and spans -0.5 to
// 0.5 on each axis around `center`. The axes are the world's own, so this box is never rotated.
WorldShape UnitBox(Vector3 center, Vector3 half = {0.5f, 0.5f, 0.5f}) {
  const Vector3 axes[3] = {Vector3::Right(), Vector3::Up(), Vector3::Forward()};
  return WorldShape::Box(center, axes, half);
}

// A cube of half-size 0.5 turned 45 degrees about y: its corner reaches sqrt(0.5) along x.
WorldShape TurnedBox(Vector3 center) {
  const Quaternion q = Quaternion::Euler(0.0f, 45.0f, 0.0f);
  // Rotating the three world axes together keeps them perpendicular and of unit length, so the
  // half sizes below still measure along the box's own edges.
  const Vector3 axes[3] = {q * Vector3::Right(), q * Vector3::Up(), q * Vector3::Forward()};
  return WorldShape::Box(center, axes, {0.5f, 0.5f, 0.5f});
}

// `halfSegment` runs from the centre to either end of the inner segment and leaves the round caps
// out: with 1 and 0.5 the capsule reaches 1.5 above its centre.
WorldShape UpCapsule(Vector3 center, float halfSegment, float radius) {
  return WorldShape::Capsule(center - Vector3::Up() * halfSegment,
                             center + Vector3::Up() * halfSegment, radius);
}

struct OverlapCase {
  const char* what;
  WorldShape a;
  WorldShape b;
  bool overlap;
};

TEST(ShapesTest, OverlapOfEveryPairOfKinds) {
  // Half the diagonal of a unit square, about 0.707. A turned box and an upright one along x meet
  // at a centre distance of 0.5 + 0.707, and the two corner cases sit 0.01 either side of that.
  const float corner = std::sqrt(0.5f);
  // Exact contact counts as overlap, as with radii 1 and 1 at distance 2. Near the box corner, the
  // sphere's centre is sqrt(0.5) = 0.707 from the edge, so radius 0.7 misses and 0.72 touches. The
  // diagonal turned boxes are 1.414 apart along a shared face normal, more than their half sizes'
  // sum of 1. The box at y = 2 has its underside at 1.5, between capsule tops of 1.49 and 1.51.
  const OverlapCase cases[] = {
      {"spheres apart", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({2.1f, 0, 0}, 1),
       false},
      {"spheres touching", WorldShape::Sphere({0, 0, 0}, 1), WorldShape::Sphere({2, 0, 0}, 1),
       true},
      {"boxes face to face", UnitBox({0, 0, 0}), UnitBox({1, 0, 0}), true},
      {"boxes apart", UnitBox({0, 0, 0}), UnitBox({1.01f, 0, 0}), false},
      {"turned box reaches with its corner", TurnedBox({0, 0, 0}),
       UnitBox({0.5f + corner - 0.01f, 0, 0}), true},
      {"turned box corner falls short", TurnedBox({0, 0, 0}),
       UnitBox({0.5f + corner + 0.01f, 0, 0}), false},
      {"turned boxes edge to edge on the diagonal", TurnedBox({0, 0, 0}),
       TurnedBox({1.0f, 0, 1.0f}), false},
      {"box and sphere near a corner, apart", UnitBox({0, 0, 0}),
       WorldShape::Sphere({1, 1, 0}, 0.7f), false},
      {"box and sphere near a corner, touching", UnitBox({0, 0, 0}),
       WorldShape::Sphere({1, 1, 0}, 0.72f), true},
      {"sphere inside a box", WorldShape::Sphere({0.1f, 0, 0}, 0.1f), UnitBox({0, 0, 0}), true},
      {"capsule beside a sphere", UpCapsule({0, 0, 0}, 1, 0.5f),
       WorldShape::Sphere({0.95f, 0.9f, 0}, 0.5f), true},
      {"capsule below a sphere", UpCapsule({0, 0, 0}, 1, 0.5f),
       WorldShape::Sphere({0, 2.6f, 0}, 0.5f), false},
      {"crossed capsules", UpCapsule({0, 0, 0}, 1, 0.2f),
       WorldShape::Capsule({-1, 0, 0.3f}, {1, 0, 0.3f}, 0.2f), true},
      {"crossed capsules apart", UpCapsule({0, 0, 0}, 1, 0.2f),
       WorldShape::Capsule({-1, 0, 0.5f}, {1, 0, 0.5f}, 0.2f), false},
      {"capsule end under a box", UnitBox({0, 2, 0}), UpCapsule({0, 0, 0}, 1, 0.49f), false},
      {"capsule end into a box", UnitBox({0, 2, 0}), UpCapsule({0, 0, 0}, 1, 0.51f), true},
      {"capsule running past a box edge", UnitBox({0, 0, 0}),
       WorldShape::Capsule({-2, 0.9f, 0}, {2, 0.9f, 0}, 0.41f), true},
      {"capsule through a box", UnitBox({0, 0, 0}),
       WorldShape::Capsule({-2, 0, 0}, {2, 0, 0}, 0.01f), true},
  };
  for (const OverlapCase& c : cases) {
    EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.what;
    // The answer must not depend on argument order, so pairs of different kinds are checked both
    // ways round.
    EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.what << " (swapped)";
  }
}

struct RayCase {
  const char* what;
  WorldShape shape;
  Ray ray;
  float maxDistance;
  bool hits;
  // Distance and normal are compared only when a hit is returned; the rows that miss fill them
  // with 0 and {}.
  float distance;
  Vector3 normal;
};

TEST(ShapesTest, RayHitsGiveDistanceAndNormal) {
  // Starting at x = -5, the ray meets the unit box's face at -0.5 after 4.5, so a reach of 4.4
  // stops short. A start inside a solid box counts as a hit at distance 0, with the normal facing
  // back along the ray.
  const Ray alongX{{-5, 0, 0}, Vector3::Right()};
  const RayCase cases[] = {
      {"box front face", UnitBox({0, 0, 0}), alongX, 100, true, 4.5f, Vector3::Left()},
      {"box beyond reach", UnitBox({0, 0, 0}), alongX, 4.4f, false, 0, {}},
      {"box beside the ray", UnitBox({0, 2, 0}), alongX, 100, false, 0, {}},
      {"box behind the origin", UnitBox({-8, 0, 0}), alongX, 100, false, 0, {}},
      {"ray from inside a box", UnitBox({-5, 0, 0}), alongX, 100, true, 0, Vector3::Left()},
      {"sphere", WorldShape::Sphere({0, 0, 0}, 1), alongX, 100, true, 4, Vector3::Left()},
      {"capsule side", UpCapsule({0, 0, 0}, 1, 0.5f), alongX, 100, true, 4.5f, Vector3::Left()},
      {"capsule cap", UpCapsule({0, 0, 0}, 1, 0.5f), Ray{{0, 5, 0}, Vector3::Down()}, 100, true,
       3.5f, Vector3::Up()},
  };
  for (const RayCase& c : cases) {
    const std::optional<ShapeRayHit> hit = RayShape(c.ray, c.shape, c.maxDistance);
    // Once this assertion holds, a returned hit means the row expects one, so its distance and
    // normal are meaningful below.
    ASSERT_EQ(hit.has_value(), c.hits) << c.what;
    if (hit) {
      EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.what;
      EXPECT_NEAR((hit->normal - c.normal).Magnitude(), 0.0f, 1e-4f) << c.what;
    }
  }
}

TEST(ShapesTest, PenetrationPointsOutOfTheSolid) {
  // A capsule standing 0.1 into a floor is pushed up by 0.1.
  const WorldShape floor = UnitBox({0, -0.5f, 0}, {5, 0.5f, 5});
  // The floor's top is at y = 0 and the capsule's lowest point is at 0.9 - 0.5 - 0.5 = -0.1, hence
  // the depth of 0.1.
  const auto up = CapsulePenetration(UpCapsule({0, 0.9f, 0}, 0.5f, 0.5f), floor);
  ASSERT_TRUE(up);
  EXPECT_NEAR(up->depth, 0.1f, 1e-3f);
  EXPECT_NEAR(up->normal.y, 1.0f, 1e-3f);
  // Against a wall on its right it is pushed left.
  const auto left =
      CapsulePenetration(UpCapsule({0.3f, 0, 0}, 0.5f, 0.5f), WorldShape::Sphere({1, 0, 0}, 0.5f));
  // The capsule's segment passes 0.7 from the sphere's centre while the radii add up to 1, which
  // leaves 0.3 of overlap along x.
  ASSERT_TRUE(left);
  EXPECT_NEAR(left->normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(left->depth, 0.3f, 1e-3f);
  // Clear of the floor: nothing to do.
  EXPECT_FALSE(CapsulePenetration(UpCapsule({0, 1.1f, 0}, 0.5f, 0.5f), floor));
}

}  // namespace
}  // namespace engine
