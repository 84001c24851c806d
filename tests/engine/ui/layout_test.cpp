#include <gtest/gtest.h>

#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

class LayoutTest : public UiTest {
 protected:
  // A 300x400 root rectangle: local x runs -150..150, y -200..200.
  UIRect& Parent(Vector2 size = {300, 400}) {
    UIRect& r = *SceneObject::Create("Parent").SetTransformType<UIRect>();
    r.setSizeDelta(size);
    return r;
  }
  static LayoutElement& Sizes(UIRect& r, float min, float preferred, float flexible) {
    auto& e = r.sceneObject().AddComponent<LayoutElement>();
    e.setMinWidth(min);
    e.setPreferredWidth(preferred);
    e.setFlexibleWidth(flexible);
    return e;
  }
  // Left edge of a child in its parent's space.
  static float Left(const UIRect& r) { return r.localPosition().x + r.rect().xMin() + 150.0f; }
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenInsideItsPadding) {
  UIRect& parent = Parent();
  auto& group = parent.sceneObject().AddComponent<VerticalLayoutGroup>();
  group.setPadding({10, 20, 30, 40});
  group.setSpacing(5);
  group.setChildControlHeight(false);
  group.setChildForceExpandHeight(false);
  UIRect& a = MakeRect(parent, "a", {50, 60});
  UIRect& b = MakeRect(parent, "b", {80, 70});
  UIRect& c = MakeRect(parent, "c", {20, 10});
  LayoutRebuilder::ForceRebuildLayoutImmediate(parent);

  // Heights kept, stacked from the top padding with the spacing between.
  ExpectNear(a.localPosition().xy(), {-5, 200 - 30 - 30});
  ExpectNear(b.localPosition().xy(), {-5, 200 - 95 - 35});
  ExpectNear(c.localPosition().xy(), {-5, 200 - 170 - 5});
  // Widths controlled and expanded to the space inside the padding.
  for (UIRect* r : {&a, &b, &c}) {
    EXPECT_FLOAT_EQ(r->size().x, 270.0f);
  }
  EXPECT_FLOAT_EQ(b.size().y, 70.0f);
  // The group reports its children's total as its own size.
  EXPECT_FLOAT_EQ(group.minHeight(), 30 + 60 + 5 + 70 + 5 + 10 + 40);

  // Without width control the children keep their width and align as asked.
  group.setChildControlWidth(false);
  group.setChildAlignment(TextAnchor::MiddleRight);
  LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
  EXPECT_FLOAT_EQ(a.size().x, 270.0f);  // what the last layout left
  a.setSizeDelta({50, 60});
  LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
  EXPECT_FLOAT_EQ(a.localPosition().x, 150 - 20 - 25);
  // Middle alignment centres the block vertically: 400 - 70 padding - 150 content = 180 spare.
  EXPECT_FLOAT_EQ(a.localPosition().y, 200 - 30 - 180.0f * 0.5f - 30);
}

TEST_F(LayoutTest, HorizontalGroupSharesSpaceByMinPreferredAndFlexibleSizes) {
  struct Case {
    float width;
    float a, b, c;  // expected widths
  };
  const Case cases[] = {
      {300, 100, 50 + 80.0f / 3, 50 + 160.0f / 3},  // spare space by flexible size
      {220, 100, 50, 50},                           // exactly preferred
      {170, 75, 50, 25},                            // halfway between min and preferred
      {100, 50, 50, 0},                             // below min: min sizes
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    UIRect& parent = Parent({k.width, 100});
    auto& group = parent.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group.setSpacing(10);
    group.setChildForceExpandWidth(false);
    UIRect& a = MakeRect(parent, "a", {1, 1});
    UIRect& b = MakeRect(parent, "b", {1, 1});
    UIRect& c = MakeRect(parent, "c", {1, 1});
    Sizes(a, 50, 100, 0);
    Sizes(b, 50, 50, 1);
    Sizes(c, 0, 50, 2);
    LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
    EXPECT_NEAR(a.size().x, k.a, 1e-3f);
    EXPECT_NEAR(b.size().x, k.b, 1e-3f);
    EXPECT_NEAR(c.size().x, k.c, 1e-3f);
    const float left = -k.width / 2;
    EXPECT_NEAR(a.localPosition().x + a.rect().xMin(), left, 1e-3f);
    EXPECT_NEAR(b.localPosition().x + b.rect().xMin(), left + k.a + 10, 1e-3f);
    EXPECT_NEAR(c.localPosition().x + c.rect().xMin(), left + k.a + k.b + 20, 1e-3f);
    EXPECT_FLOAT_EQ(a.size().y, 100.0f);  // heights follow the group (force expand)
    parent.sceneObject().ScheduleDestroy();
  }
}

TEST_F(LayoutTest, ChangesAreLaidOutInTheFramesUIPass) {
  Canvas& canvas = MakeCanvas();
  UIRect& list = MakeRect(*canvas.rectTransform(), "list", {300, 400});
  auto& group = list.sceneObject().AddComponent<VerticalLayoutGroup>();
  group.setChildControlHeight(false);
  group.setChildForceExpandHeight(false);
  UIRect& first = MakeRect(list, "first", {10, 50});
  Frames();
  EXPECT_FLOAT_EQ(first.localPosition().y, 175.0f);

  // A child added, a size changed, a text grown: each laid out by the next frame.
  UIRect& second = MakeRect(list, "second", {10, 20});
  Frames();
  EXPECT_FLOAT_EQ(second.localPosition().y, 200 - 50 - 10);
  first.setSizeDelta({10, 100});
  Frames();
  EXPECT_FLOAT_EQ(second.localPosition().y, 200 - 100 - 10);
  first.sceneObject().SetActive(false);
  Frames();
  EXPECT_FLOAT_EQ(second.localPosition().y, 200 - 10);

  group.setChildControlHeight(true);
  UIRect& label = MakeRect(list, "label", {10, 10});
  Text& text = label.sceneObject().AddComponent<Text>();
  text.setFontSize(20);
  text.setText("one");
  Frames();
  EXPECT_FLOAT_EQ(label.size().y, 20.0f);
  text.setText("one\ntwo\nthree");
  Frames();
  EXPECT_FLOAT_EQ(label.size().y, 60.0f);
}

}  // namespace
}  // namespace engine::testing
