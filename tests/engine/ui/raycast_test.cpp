/*
 * Checks which UI objects a screen point hits and in what order. The fixture builds overlapping
 * images, and the tests change one condition at a time, such as sibling order, canvas sorting
 * order, enabled state, canvas groups or a filter, then compare the names that RaycastAll returns,
 * topmost first. The queries run directly after each change, with no input queued and no frame run
 * in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// Accepts hits on the left half of the screen only.
class LeftHalfOnly : public Component, public RaycastFilter {
 public:
  // The comparison is strict, so x = 540 itself is refused.
  bool IsRaycastLocationValid(Vector2 p, const Camera*) const override { return p.x < 540.0f; }
};

class RaycastTest : public UiTest {
 protected:
  // All three squares share the screen centre. front is a later sibling of back, so it covers both
  // back and its child.
  void SetUp() override {
    UiTest::SetUp();
    canvas = &MakeCanvas();
    back = &MakeImage(canvas->transform(), "back", {600, 600});
    child = &MakeImage(back->transform(), "child", {200, 200});
    front = &MakeImage(canvas->transform(), "front", {300, 300});
  }
  static std::vector<std::string> NamesAt(Vector2 p) {
    std::vector<std::string> names;
    for (const RaycastHit& hit : EventSystem::RaycastAll(p)) {
      names.push_back(hit.object->name());
    }
    return names;
  }
  static constexpr Vector2 kCentre{540, 960};

  Canvas* canvas = nullptr;
  Image* back = nullptr;
  Image* child = nullptr;
  Image* front = nullptr;
};

TEST_F(RaycastTest, TopmostFirstInDrawingOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(NamesAt(kCentre), (V{"front", "child", "back"}));
  // x = 790 is inside back (240..840) but outside front (390..690) and child (440..640).
  EXPECT_EQ(NamesAt({540 + 250, 960}), (V{"back"}));
  EXPECT_EQ(NamesAt({10, 10}), V{});

  // Siblings later in order draw on top.
  front->transform().SetAsFirstSibling();
  // front is now drawn before back, while child stays above its own parent.
  EXPECT_EQ(NamesAt(kCentre), (V{"child", "back", "front"}));

  // A canvas of higher sorting order is above, one of lower order below.
  Canvas& over = MakeCanvas("Over");
  over.setSortingOrder(1);
  MakeImage(over.transform(), "overlay", {50, 50});
  Canvas& under = MakeCanvas("Under");
  under.setSortingOrder(-1);
  MakeImage(under.transform(), "underlay", {50, 50});
  EXPECT_EQ(NamesAt(kCentre), (V{"overlay", "child", "back", "front", "underlay"}));
}

TEST_F(RaycastTest, OnlyActiveEnabledRaycastTargetsAreHit) {
  using V = std::vector<std::string>;
  front->setRaycastTarget(false);
  child->setEnabled(false);
  EXPECT_EQ(NamesAt(kCentre), (V{"back"}));
  // child is already disabled and front is no target, so nothing remains to hit.
  back->sceneObject().SetActive(false);
  EXPECT_EQ(NamesAt(kCentre), V{});
}

TEST_F(RaycastTest, CanvasGroupsBlockTheirSubtree) {
  using V = std::vector<std::string>;
  CanvasGroup& group = back->sceneObject().AddComponent<CanvasGroup>();
  group.setBlocksRaycasts(false);
  EXPECT_EQ(NamesAt(kCentre), (V{"front"}));

  // A group below that ignores its parents decides for itself.
  CanvasGroup& inner = child->sceneObject().AddComponent<CanvasGroup>();
  inner.setIgnoreParentGroups(true);
  EXPECT_EQ(NamesAt(kCentre), (V{"front", "child"}));
  inner.setBlocksRaycasts(false);
  EXPECT_EQ(NamesAt(kCentre), (V{"front"}));

  // A disabled group has no say.
  group.setEnabled(false);
  // inner still refuses for child, so only back returns.
  EXPECT_EQ(NamesAt(kCentre), (V{"front", "back"}));
}

TEST_F(RaycastTest, FiltersOnTheObjectAndItsAncestorsCanRefuse) {
  using V = std::vector<std::string>;
  back->sceneObject().AddComponent<LeftHalfOnly>();
  EXPECT_EQ(NamesAt({530, 960}), (V{"front", "child", "back"}));
  // front is not below back in the hierarchy, so the filter leaves it alone.
  EXPECT_EQ(NamesAt({550, 960}), (V{"front"}));  // the filter on back also covers its child
}

}  // namespace
}  // namespace engine::testing
