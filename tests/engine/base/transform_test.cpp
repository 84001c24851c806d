// Transform: world/local conversions, re-parenting, sibling order and path lookup.
#include <gtest/gtest.h>

#include "base_fixture.h"

namespace engine::testing {
namespace {

using TransformTest = BaseTest;

// Checks positions, rotations and scales through parent chains, along with the order and lookup of
// children. Most tests set local values and compare the world values with results worked out by
// hand. Others go the opposite way, writing world values or changing the parent and then reading
// the local ones. Float rotation is inexact, so comparisons allow this tolerance. The angles are
// in degrees.
constexpr float kEps = 1e-4f;

// Prints both values on failure, as the bare comparison would just report false. The arguments are
// evaluated again for the message, so they should have no side effects.
#define EXPECT_VEC_NEAR(a, b) \
  EXPECT_TRUE(ApproxEqual((a), (b), kEps)) << (a).ToString() << " vs " << (b).ToString()
#define EXPECT_ROT_NEAR(a, b) \
  EXPECT_TRUE(ApproxEqual((a), (b), kEps)) << (a).ToString() << " vs " << (b).ToString()

// The first two rows of fields are input for the parent and the child; the last row is the
// expected world result for the child.
struct PlacementCase {
  const char* name;
  Vector3 parentPos, parentEuler, parentScale;
  Vector3 localPos, localEuler, localScale;
  Vector3 worldPos, lossyScale;
};

TEST_F(TransformTest, WorldFromLocalUnderMovedRotatedScaledParents) {
  // A point is scaled first, then rotated, then moved. In "all three", the local (1, 0, 0) becomes
  // (2, 0, 0) by scale, (0, 0, -2) by the turn of 90 degrees, and (1, 2, 1) after adding the
  // parent's (1, 2, 3). World scale is the product for each axis: in "scaled", 1 * 2, 2 * 3 and
  // 0.5 * 4 give (2, 6, 2).
  const PlacementCase cases[] = {
      {"identity",
       {},
       {},
       Vector3::One(),
       {1, 2, 3},
       {},
       Vector3::One(),
       {1, 2, 3},
       Vector3::One()},
      {"translated",
       {5, 0, 0},
       {},
       Vector3::One(),
       {1, 2, 3},
       {},
       Vector3::One(),
       {6, 2, 3},
       Vector3::One()},
      // Euler(0, 90, 0) turns forward into right, so right turns into back.
      {"yaw 90",
       {},
       {0, 90, 0},
       Vector3::One(),
       {1, 0, 0},
       {},
       Vector3::One(),
       {0, 0, -1},
       Vector3::One()},
      {"roll 90",
       {},
       {0, 0, 90},
       Vector3::One(),
       {1, 0, 0},
       {},
       Vector3::One(),
       {0, 1, 0},
       Vector3::One()},
      {"scaled", {}, {}, {2, 3, 4}, {1, 1, 1}, {}, {1, 2, 0.5f}, {2, 3, 4}, {2, 6, 2}},
      {"all three",
       {1, 2, 3},
       {0, 90, 0},
       {2, 2, 2},
       {1, 0, 0},
       {0, 0, 30},
       Vector3::One(),
       {1, 2, 1},
       {2, 2, 2}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& parent = SceneObject::Create("parent");
    parent.transform().setLocalPosition(c.parentPos);
    parent.transform().setLocalEulerAngles(c.parentEuler);
    parent.transform().setLocalScale(c.parentScale);
    SceneObject& child = SceneObject::Create("child", &parent.transform());
    Transform& t = child.transform();
    t.setLocalPosition(c.localPos);
    t.setLocalEulerAngles(c.localEuler);
    t.setLocalScale(c.localScale);

    EXPECT_VEC_NEAR(t.position(), c.worldPos);
    EXPECT_VEC_NEAR(t.lossyScale(), c.lossyScale);
    // The parent's rotation stands on the left, so the child's own turn is applied first. Swapping
    // the factors would give another rotation in the "all three" case.
    EXPECT_ROT_NEAR(t.rotation(),
                    Quaternion::Euler(c.parentEuler) * Quaternion::Euler(c.localEuler));
    EXPECT_VEC_NEAR(parent.transform().TransformPoint(c.localPos), c.worldPos);
    // The inverse functions must undo the forward ones, including the parent's uneven scale in the
    // "scaled" case.
    EXPECT_VEC_NEAR(parent.transform().InverseTransformPoint(c.worldPos), c.localPos);
    // The child's own origin, taken through its matrix, must land on its world position.
    EXPECT_VEC_NEAR(t.localToWorldMatrix().MultiplyPoint3x4(Vector3::Zero()), c.worldPos);
    EXPECT_VEC_NEAR(t.worldToLocalMatrix().MultiplyPoint3x4(c.worldPos), Vector3::Zero());

    // Writing the world values back reproduces the local ones.
    const Vector3 world = t.position();
    // Both world values are read before either is written, so the second write does not depend on
    // the first.
    const Quaternion worldRot = t.rotation();
    t.setPosition(world);
    t.setRotation(worldRot);
    EXPECT_VEC_NEAR(t.localPosition(), c.localPos);
    EXPECT_ROT_NEAR(t.localRotation(), Quaternion::Euler(c.localEuler));
    // Removes the parent and, with it, the child before the next case creates objects of the same
    // names.
    Destroy(parent);
    EndOfFrame();
  }
}

TEST_F(TransformTest, DirectionsIgnoreScaleAndVectorsDoNot) {
  SceneObject& o = SceneObject::Create("o");
  o.transform().setLocalEulerAngles({0, 90, 0});
  o.transform().setLocalScale({3, 3, 3});
  EXPECT_VEC_NEAR(o.transform().TransformDirection(Vector3::Forward()), Vector3::Right());
  // The turn sends forward to right, and the scale of 3 shows in the vector but not in the
  // direction above.
  EXPECT_VEC_NEAR(o.transform().TransformVector(Vector3::Forward()), Vector3(3, 0, 0));
  EXPECT_VEC_NEAR(o.transform().InverseTransformDirection(Vector3::Right()), Vector3::Forward());
  EXPECT_VEC_NEAR(o.transform().InverseTransformVector(Vector3(3, 0, 0)), Vector3::Forward());
  EXPECT_VEC_NEAR(o.transform().forward(), Vector3::Right());
}

TEST_F(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
  SceneObject& parent = SceneObject::Create("parent");
  parent.transform().setLocalPosition({1, 0, 0});
  parent.transform().setLocalEulerAngles({0, 90, 0});
  parent.transform().setLocalScale({2, 2, 2});

  SceneObject& kept = SceneObject::Create("kept");
  kept.transform().setLocalPosition({3, 0, 0});
  kept.transform().setLocalEulerAngles({0, 0, 45});
  // With true, the world placement is kept and new local values are worked out: under a parent
  // scaled by 2, a world scale of 1 needs a local scale of 0.5.
  kept.transform().SetParent(&parent.transform(), true);
  EXPECT_VEC_NEAR(kept.transform().position(), Vector3(3, 0, 0));
  EXPECT_ROT_NEAR(kept.transform().rotation(), Quaternion::Euler(0, 0, 45));
  EXPECT_VEC_NEAR(kept.transform().lossyScale(), Vector3::One());
  EXPECT_VEC_NEAR(kept.transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));

  SceneObject& local = SceneObject::Create("local");
  local.transform().setLocalPosition({3, 0, 0});
  local.transform().SetParent(&parent.transform(), false);
  EXPECT_VEC_NEAR(local.transform().localPosition(), Vector3(3, 0, 0));
  // With false, the local values stay and the object moves in the world: (3, 0, 0) is doubled,
  // turned to (0, 0, -6) and shifted to (1, 0, -6).
  EXPECT_VEC_NEAR(local.transform().position(), parent.transform().TransformPoint({3, 0, 0}));

  // Back to the root keeps the world placement as well.
  kept.transform().SetParent(nullptr);
  EXPECT_EQ(kept.transform().parent(), nullptr);
  EXPECT_VEC_NEAR(kept.transform().localPosition(), Vector3(3, 0, 0));
  EXPECT_EQ(&kept.scene(), &SceneManager::activeScene());
}

TEST_F(TransformTest, MovingAParentUpdatesTheCachedWorldOfDescendants) {
  // Builds a chain of ten nodes. The first stays at the origin and each of the other nine adds 1
  // on x, which puts the leaf at 9.
  SceneObject* node = &SceneObject::Create("n0");
  Transform& top = node->transform();
  for (int i = 1; i < 10; ++i) {
    node = &SceneObject::Create("n" + std::to_string(i), &node->transform());
    node->transform().setLocalPosition({1, 0, 0});
  }
  Transform& leaf = node->transform();
  EXPECT_VEC_NEAR(leaf.position(), Vector3(9, 0, 0));
  EXPECT_VEC_NEAR(leaf.position(), Vector3(9, 0, 0));  // cached read
  // The leaf has just been read, so its world value is cached; moving the top must invalidate it
  // nine levels down.
  top.setLocalPosition({0, 5, 0});
  EXPECT_VEC_NEAR(leaf.position(), Vector3(9, 5, 0));
  top.setLocalEulerAngles({0, 0, 90});
  // A middle node moved while the leaf was dirty already: still right.
  leaf.parent()->parent()->setLocalPosition({2, 0, 0});
  // The middle node now adds 2 instead of 1, so the chain is 10 long. The turn of 90 degrees lays
  // it along y, and the top's own 5 gives 15.
  EXPECT_VEC_NEAR(leaf.position(), Vector3(0, 15, 0));
}

TEST_F(TransformTest, CyclesAreRefused) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b", &a.transform());
  // The new parent is a child of the object itself, which would close a loop. This request and the
  // next one, to be its own parent, are refused with one error each.
  a.transform().SetParent(&b.transform());
  a.transform().SetParent(&a.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(b.transform().parent(), &a.transform());
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 2u);
}

// Joins the children's names in sibling order, so a test can compare the whole order with one
// short string.
std::string ChildNames(const Transform& t) {
  std::string out;
  for (std::size_t i = 0; i < t.childCount(); ++i) {
    out += t.GetChild(i)->sceneObject().name();
  }
  return out;
}

TEST_F(TransformTest, SiblingOrder) {
  SceneObject& p = SceneObject::Create("p");
  Transform& a = SceneObject::Create("a", &p.transform()).transform();
  SceneObject::Create("b", &p.transform());
  Transform& c = SceneObject::Create("c", &p.transform()).transform();
  EXPECT_EQ(ChildNames(p.transform()), "abc");
  c.SetAsFirstSibling();
  EXPECT_EQ(ChildNames(p.transform()), "cab");
  // The index counts without the moved child: taking c out of "cab" leaves "ab", and placing it at
  // 1 gives "acb".
  c.SetSiblingIndex(1);
  EXPECT_EQ(ChildNames(p.transform()), "acb");
  a.SetSiblingIndex(99);  // clamped to the last place
  EXPECT_EQ(ChildNames(p.transform()), "cba");
  EXPECT_EQ(a.GetSiblingIndex(), 2u);
  a.SetAsFirstSibling();
  c.SetAsLastSibling();
  // From "cba", moving a to the front gives "acb", and moving c to the end gives "abc".
  EXPECT_EQ(ChildNames(p.transform()), "abc");
  // With three children, 3 is one past the last index and gives null.
  EXPECT_EQ(p.transform().GetChild(3), nullptr);

  // Roots keep an order in their scene too.
  SceneObject& r2 = SceneObject::Create("r2");
  // Roots have no parent to hold their order, so the scene's list of roots has to change instead.
  r2.transform().SetAsFirstSibling();
  EXPECT_EQ(SceneManager::activeScene().roots().front().get(), &r2);
  EXPECT_EQ(p.transform().GetSiblingIndex(), 1u);
}

TEST_F(TransformTest, LookupByChildNameAndPath) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& a = SceneObject::Create("a", &root.transform());
  SceneObject& b = SceneObject::Create("b", &a.transform());
  SceneObject& c = SceneObject::Create("c", &b.transform());
  // Inactive on purpose: the lookup through a transform still finds it, while the lookup across
  // the scene does not.
  b.SetActive(false);
  struct Case {
    const char* query;
    const SceneObject* expected;
  };
  // The path is followed one child at a time from the root's transform. An empty path finds
  // nothing, and the empty part in "a//b" is skipped.
  const Case cases[] = {
      {"a", &a},        {"a/b", &b},   {"a/b/c", &c}, {"b", nullptr},  // direct children only
      {"a/x", nullptr}, {"", nullptr}, {"a//b", &b},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.query);
    Transform* hit = root.transform().Find(k.query);
    // Null is kept apart from a hit, so a failed lookup can be compared without reading through a
    // null pointer.
    EXPECT_EQ(hit != nullptr ? &hit->sceneObject() : nullptr, k.expected);
  }
  // The object-wide lookup only finds active objects; inactive "b" hides "c".
  EXPECT_EQ(SceneObject::Find("a"), &a);
  // A path for the scene-wide lookup begins with the name of a root, and a leading slash makes no
  // difference.
  EXPECT_EQ(SceneObject::Find("root/a"), &a);
  EXPECT_EQ(SceneObject::Find("/root/a"), &a);
  EXPECT_EQ(SceneObject::Find("b"), nullptr);
  EXPECT_EQ(SceneObject::Find("c"), nullptr);
  EXPECT_EQ(SceneObject::Find("root/a/b/c"), nullptr);
  EXPECT_EQ(SceneObject::Find("a/b"), nullptr);  // a path starts at a root
  EXPECT_TRUE(c.transform().IsChildOf(root.transform()));
  EXPECT_FALSE(root.transform().IsChildOf(c.transform()));
  EXPECT_EQ(&c.transform().root(), &root.transform());
}

TEST_F(TransformTest, MovementHelpers) {
  SceneObject& o = SceneObject::Create("o");
  Transform& t = o.transform();
  t.setLocalEulerAngles({0, 90, 0});
  t.Translate({0, 0, 2});  // own forward is world right
  EXPECT_VEC_NEAR(t.position(), Vector3(2, 0, 0));
  // In world space the object's rotation is ignored, so the step goes along world z and adds to
  // the 2 already on x.
  t.Translate({0, 0, 2}, Space::World);
  EXPECT_VEC_NEAR(t.position(), Vector3(2, 0, 2));

  t.setRotation(Quaternion::Identity());
  t.Rotate({0, 90, 0});
  EXPECT_VEC_NEAR(t.forward(), Vector3::Right());
  // Turning back by 90 degrees about the world's up axis cancels the turn before it, so forward is
  // world forward again.
  t.Rotate(Vector3::Up(), -90.0f, Space::World);
  EXPECT_VEC_NEAR(t.forward(), Vector3::Forward());

  // Moved to the origin so that the direction to (10, 0, 0) is exactly right.
  t.setPosition({0, 0, 0});
  t.LookAt(Vector3(10, 0, 0));
  EXPECT_VEC_NEAR(t.forward(), Vector3::Right());
  const Quaternion before = t.rotation();
  // The target is the object's own position, so the direction has no length; the rotation must
  // stay as it is instead of turning into an invalid one.
  t.LookAt(t.position());  // no direction: unchanged
  EXPECT_ROT_NEAR(t.rotation(), before);
}

TEST_F(TransformTest, DetachChildrenKeepsWorldPlacement) {
  SceneObject& p = SceneObject::Create("p");
  p.transform().setLocalPosition({1, 1, 1});
  SceneObject& c = SceneObject::Create("c", &p.transform());
  c.transform().setLocalPosition({1, 0, 0});
  p.transform().DetachChildren();
  EXPECT_EQ(p.transform().childCount(), 0u);
  EXPECT_EQ(c.transform().parent(), nullptr);
  // The child becomes a root at its old world position, (1, 1, 1) + (1, 0, 0), rather than at its
  // local one.
  EXPECT_VEC_NEAR(c.transform().position(), Vector3(2, 1, 1));
}

}  // namespace
}  // namespace engine::testing
