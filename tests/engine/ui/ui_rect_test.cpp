/*
 * Checks the arithmetic that turns anchors, pivot, size delta and anchored position into a
 * rectangle's size, local position and offsets. Tests of the parent relation hang rectangles below
 * a 400x300 parent with a centred pivot, so its edges lie at x = -200 and 200 and y = -150 and 150
 * in the children's coordinates. The later tests carry the result on into world corners and back
 * from screen points, once on an overlay canvas and once through a camera.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

class UIRectTest : public UiTest {
 protected:
  // A 400x300 root rectangle with its pivot in the middle: its rect is (-200, -150, 400, 300).
  UIRect& Parent() {
    // Another parent is created on each call, so a test that resizes or moves it later has to keep
    // the returned reference.
    SceneObject& o = SceneObject::Create("Parent");
    UIRect& r = *o.SetTransformType<UIRect>();
    r.setSizeDelta({400, 300});
    return r;
  }
};

// Three different origins are in play: rect is relative to the rectangle's own pivot,
// localPosition to the parent's pivot, and the offsets to the anchor corners.
struct RectCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Rect rect;
  Vector2 localPosition, offsetMin, offsetMax;
};

// Size is the parent's size times (anchorMax - anchorMin) plus sizeDelta; the offsets are
// anchoredPosition - sizeDelta * pivot and anchoredPosition + sizeDelta * (1 - pivot). In
// "stretched with margins" that gives 400 - 20 = 380 by 300 - 10 = 290, with offsets (10, 5) and
// (-10, -5).
TEST_F(UIRectTest, AnchorsPivotSizeAndOffsets) {
  const RectCase cases[] = {
      {"centred",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {100, 50},
       {10, 20},
       {-50, -25, 100, 50},
       {10, 20},
       {-40, -5},
       {60, 45}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {-20, -10},
       {0, 0},
       {-190, -145, 380, 290},
       {0, 0},
       {10, 5},
       {-10, -5}},
      {"bottom-left corner",
       {0, 0},
       {0, 0},
       {0, 0},
       {50, 50},
       {5, 5},
       {0, 0, 50, 50},
       {-195, -145},
       {5, 5},
       {55, 55}},
      {"top-right corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {60, 40},
       {-10, -10},
       {-60, -40, 60, 40},
       {190, 140},
       {-70, -50},
       {-10, -10}},
      {"top bar",
       {0, 1},
       {1, 1},
       {.5f, 1},
       {0, 80},
       {0, 0},
       {-200, -80, 400, 80},
       {0, 150},
       {0, -80},
       {0, 0}},
      {"off-centre pivot",
       {.5f, .5f},
       {.5f, .5f},
       {.25f, .75f},
       {100, 100},
       {0, 0},
       {-25, -75, 100, 100},
       {0, 0},
       {-25, -75},
       {75, 25}},
  };
  UIRect& parent = Parent();
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    UIRect& r = MakeRect(parent, c.name, c.sizeDelta, c.anchoredPosition, c.anchorMin, c.anchorMax,
                         c.pivot);
    EXPECT_EQ(r.rect(), c.rect) << r.rect().ToString();
    ExpectNear(r.localPosition().xy(), c.localPosition);
    ExpectNear(r.anchoredPosition(), c.anchoredPosition);
    ExpectNear(r.offsetMin(), c.offsetMin);
    ExpectNear(r.offsetMax(), c.offsetMax);
  }
}

TEST_F(UIRectTest, SettingOffsetsMovesTheCornersOnly) {
  UIRect& r = MakeRect(Parent(), "r", {-20, -10}, {}, {0, 0}, {1, 1});
  r.setOffsetMin({20, 30});
  r.setOffsetMax({-10, -5});
  ExpectNear(r.offsetMin(), {20, 30});
  ExpectNear(r.offsetMax(), {-10, -5});
  // The corners now lie at (-180, -120) and (190, 145) in the parent: 370 by 265, with the centre
  // at (5, 12.5).
  ExpectNear(r.size(), {370, 265});
  ExpectNear(r.localPosition().xy(), {5, 12.5f});
}

TEST_F(UIRectTest, ChildrenKeepTheirAnchoredPositionWhenTheParentResizes) {
  UIRect& parent = Parent();
  UIRect& corner = MakeRect(parent, "corner", {50, 50}, {5, 5}, {0, 0}, {0, 0}, {0, 0});
  UIRect& panel = MakeRect(parent, "panel", {0, 0}, {}, {0, 0}, {1, 1});  // fills the parent
  UIRect& inPanel = MakeRect(panel, "inPanel", {10, 10}, {-3, -4}, {1, 1}, {1, 1}, {1, 1});

  parent.setSizeDelta({200, 100});

  // The halved parent has its lower-left corner at (-100, -50), so the corner child lands at (-95,
  // -45). The resize also has to pass through the stretched panel: its top-right becomes (100,
  // 50), which puts inPanel at (97, 46).
  ExpectNear(corner.anchoredPosition(), {5, 5});
  ExpectNear(corner.localPosition().xy(), {-95, -45});
  ExpectNear(panel.size(), {200, 100});
  ExpectNear(inPanel.localPosition().xy(), {97, 46});
  // Moving the parent's pivot moves its rectangle, and the children with it.
  parent.setPivot({0, 0});
  ExpectNear(corner.localPosition().xy(), {5, 5});
}

TEST_F(UIRectTest, InsetFromParentEdges) {
  UIRect& r = MakeRect(Parent(), "r", {10, 10});
  r.SetInsetAndSizeFromParentEdge(UIRect::Edge::Left, 10, 50);
  r.SetInsetAndSizeFromParentEdge(UIRect::Edge::Top, 20, 30);
  ExpectNear(r.size(), {50, 30});
  // Left edge -200 + 10 plus half of 50 gives -165; top edge 150 - 20 minus half of 30 gives 115.
  // The call for one axis must leave the other alone, as the unchanged 115 below shows.
  ExpectNear(r.localPosition().xy(), {-165, 115});
  r.SetInsetAndSizeFromParentEdge(UIRect::Edge::Right, 0, 100);
  ExpectNear(r.localPosition().xy(), {150, 115});
}

TEST_F(UIRectTest, WorldCornersFollowTheTransform) {
  UIRect& parent = Parent();
  parent.setLocalPosition({100, 100, 0});
  parent.setLocalScale({2, 2, 1});
  UIRect& r = MakeRect(parent, "r", {10, 20}, {5, 0});
  const auto corners = r.worldCorners();
  // The centre is 100 + 2 * 5 = 110 and the half size (5, 10) doubles to (10, 20).
  ExpectNear(corners[0].xy(), {100, 80});   // bottom-left
  ExpectNear(corners[1].xy(), {100, 120});  // top-left
  ExpectNear(corners[2].xy(), {120, 120});  // top-right
  ExpectNear(corners[3].xy(), {120, 80});   // bottom-right
  ExpectNear(r.worldCenter().xy(), {110, 100});
}

TEST_F(UIRectTest, ScreenPointToLocalPointOnTheOverlay) {
  Canvas& canvas = MakeCanvas();
  UIRect& r = MakeRect(canvas.transform(), "r", {100, 100});
  Vector2 local;
  ASSERT_TRUE(r.ScreenPointToLocalPoint({560, 970}, nullptr, local));
  // The canvas centre is at pixel (540, 960), so the point is 20 right of and 10 above the pivot.
  ExpectNear(local, {20, 10});
  EXPECT_TRUE(r.ContainsScreenPoint({490, 910}, nullptr));
  EXPECT_FALSE(r.ContainsScreenPoint({590, 960}, nullptr));  // the right edge is outside
}

TEST_F(UIRectTest, ScreenPointToLocalPointThroughACamera) {
  SceneObject& camObject = SceneObject::Create("Camera");
  camObject.transform().setPosition({0, 0, -10});
  Camera& camera = camObject.AddComponent<Camera>();  // orthographic, size 5
  UIRect& r = *SceneObject::Create("World").SetTransformType<UIRect>();
  r.setSizeDelta({2, 2});
  Vector2 local;
  ASSERT_TRUE(r.ScreenPointToLocalPoint({540, 960}, &camera, local));
  ExpectNear(local, {0, 0});
  // 108 px is a tenth of the screen's width, which shows 2 * 5 * 1080/1920 world units.
  ASSERT_TRUE(r.ScreenPointToLocalPoint({648, 960}, &camera, local));
  ExpectNear(local, {0.5625f, 0});
  // A rectangle behind the camera is not under any screen point.
  camObject.transform().setPosition({0, 0, 10});
  EXPECT_FALSE(r.ScreenPointToLocalPoint({540, 960}, &camera, local));
}

}  // namespace
}  // namespace engine::testing
