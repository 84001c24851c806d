// Colliders in world space follow their transform: a root object is read from its local
// placement directly and a child through its parents' matrices, and both must give the same
// shape; sizes, radii and directions that are not usable are refused with a warning.
#include "engine/physics/collider.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/scene_object.h"
#include "engine/physics/character_controller.h"
#include "tests/support/physics_fixture.h"

namespace engine {
namespace {

void ExpectSame(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR((a - b).Magnitude(), 0.0f, 1e-4f)
      << what << ": " << a.ToString() << " vs " << b.ToString();
}

// Axes may differ in sign (a negative scale flips one); a symmetric shape does not care.
void ExpectSameAxis(Vector3 a, Vector3 b) {
  // The dot product of two unit vectors is 1 when they agree and -1 when they are opposed, so the
  // absolute value accepts both.
  EXPECT_NEAR(std::fabs(Vector3::Dot(a, b)), 1.0f, 1e-4f) << a.ToString() << " vs " << b.ToString();
}

void ExpectSameShape(const WorldShape& a, const WorldShape& b) {
  // If the kinds differ, the comparison stops here, since the fields below would not describe the
  // same thing.
  ASSERT_EQ(a.kind, b.kind);
  ExpectSame(a.center, b.center, "center");
  EXPECT_NEAR(a.radius, b.radius, 1e-4f);
  if (a.kind == ShapeKind::Box) {
    ExpectSame(a.half, b.half, "half");
    for (int k = 0; k < 3; ++k) {
      ExpectSameAxis(a.axes[k], b.axes[k]);
    }
  }
  if (a.kind == ShapeKind::Capsule) {
    // The ends may come in either order.
    const bool same = (a.p0 - b.p0).Magnitude() < 1e-3f;
    // When the first ends are more than 1e-3 apart, the ends of b are taken crosswise, and both
    // must then match.
    ExpectSame(a.p0, same ? b.p0 : b.p1, "p0");
    ExpectSame(a.p1, same ? b.p1 : b.p0, "p1");
  }
}

class ColliderTest : public morna_test::PhysicsTest {};

template <class C>
C& Place(SceneObject& o, Vector3 center) {
  // The placement is awkward on purpose: turned about three axes, with a different scale on each
  // and one of them negative, so a slip in either way of reading the transform changes the shape.
  o.transform().setLocalPosition({1, 2, 3});
  o.transform().setLocalEulerAngles({10, 45, 30});
  o.transform().setLocalScale({2, -1, 0.5f});
  auto& c = o.AddComponent<C>();
  c.setCenter(center);
  return c;
}

TEST_F(ColliderTest, ARootAndAChildOfAnUnmovedParentGiveTheSameShape) {
  SceneObject& parent = SceneObject::Create("parent");
  // The argument only carries a type: decltype gives the collider class, and the check runs once
  // for each class.
  auto check = [&](auto tag) {
    using C = decltype(tag);
    SceneObject& root = SceneObject::Create("root");
    // The parent is never moved, so going through its matrices must add nothing to the child's own
    // placement.
    SceneObject& child = SceneObject::Create("child", &parent.transform());
    const Vector3 center{0.5f, 0, 1};
    ExpectSameShape(Place<C>(root, center).worldShape(), Place<C>(child, center).worldShape());
  };
  check(BoxCollider{});
  check(SphereCollider{});
  check(CapsuleCollider{});
  check(CharacterController{});
}

TEST_F(ColliderTest, AChildFollowsItsParentAndBoundsHoldTheTurnedShape) {
  SceneObject& parent = SceneObject::Create("parent");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  parent.transform().setLocalScale({2, 2, 2});
  SceneObject& child = SceneObject::Create("child", &parent.transform());
  child.transform().setLocalPosition({0, 0, 1});
  auto& sphere = child.AddComponent<SphereCollider>();
  sphere.setRadius(0.5f);
  // The child sits one unit from a parent scaled by 2, so its centre is two units away from the
  // parent, and the radius grows from 0.5 to 1.
  const WorldShape s = sphere.worldShape();
  ExpectSame(s.center, parent.transform().TransformPoint({0, 0, 1}), "center");
  EXPECT_NEAR(s.radius, 1.0f, 1e-5f) << "radius times the largest scale";

  SceneObject& turned = SceneObject::Create("turned");
  turned.transform().setEulerAngles({0, 45, 0});
  auto& box = turned.AddComponent<BoxCollider>();
  // A unit box turned by 45 degrees reaches 0.5 x cos 45 + 0.5 x sin 45 = 0.7071 along x, which is
  // the square root of 0.5. Its height is not affected by a turn about y.
  EXPECT_NEAR(box.bounds().extents.x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(box.bounds().extents.y, 0.5f, 1e-5f);
}

TEST_F(ColliderTest, UnusableLengthsAreRefusedWithAWarningEach) {
  SceneObject& o = SceneObject::Create("o");
  auto& box = o.AddComponent<BoxCollider>();
  box.setSize({-2, 1, std::nanf("")});
  // Each component is judged by itself: -2 loses its sign, 1 is taken, and the NaN leaves the
  // former 1 in place.
  EXPECT_EQ(box.size(), Vector3(2, 1, 1));
  auto& capsule = o.AddComponent<CapsuleCollider>();
  capsule.setRadius(-0.25f);
  capsule.setDirection(5);
  capsule.setHeight(std::numeric_limits<float>::infinity());
  EXPECT_EQ(capsule.radius(), 0.25f);
  // Direction 5 names no axis and an infinite height is no length, so both keep their earlier
  // values, while the negative radius only loses its sign.
  EXPECT_EQ(capsule.direction(), 1);
  EXPECT_EQ(capsule.height(), 2.0f);
  const std::vector<LogEntry> lines = m_Log->entries();
  // Two warnings come from the box, for x and z, and three from the capsule.
  EXPECT_EQ(lines.size(), 5u);
  for (const LogEntry& line : lines) {
    EXPECT_EQ(line.level, LogLevel::Warning) << line.message;
  }
}

}  // namespace
}  // namespace engine
