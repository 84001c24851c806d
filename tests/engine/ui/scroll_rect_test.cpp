#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_cast.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// A 200x200 vertical scroll view in the middle of the screen; its content hangs from the
// view's top edge and is `contentHeight` tall, so it starts scrolled to the top.
class ScrollRectTest : public UiTest {
 protected:
  void Build(float contentHeight, MovementType movement) {
    SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    Canvas& canvas = MakeCanvas();
    Image& view = MakeImage(canvas.transform(), "view", {200, 200});
    content = &MakeRect(view.transform(), "content", {200, contentHeight}, {}, {0.5f, 1}, {0.5f, 1},
                        {0.5f, 1});
    scroll = &view.sceneObject().AddComponent<ScrollRect>();
    scroll->setContent(content);
    scroll->setHorizontal(false);
    scroll->setMovementType(movement);
    scroll->onValueChanged().AddListener([this](Vector2 p) { changes.push_back(p); });
    Frames();
  }
  float y() const { return content->anchoredPosition().y; }

  // Presses in the middle of the view and drags by `total` over `frames` frames.
  void Drag(Vector2 total, int frames, bool release = true) {
    Vector2 at{540, 960};
    Input::Queue(InputEvent::Down(at));
    Frames();
    for (int i = 0; i < frames; ++i) {
      at += total / static_cast<float>(frames);
      Input::Queue(InputEvent::Move(at));
      Frames();
    }
    if (release) {
      Input::Queue(InputEvent::Up(at));
      Frames();
    }
  }

  UIRect* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<Vector2> changes;
};

TEST_F(ScrollRectTest, ADragMovesTheContentWithThePointer) {
  Build(1000, MovementType::Elastic);
  scroll->setInertia(false);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
  Input::Queue(InputEvent::Down({540, 960}));
  Input::Queue(InputEvent::Move({540, 980}));  // past the threshold: the drag starts here
  Frames();
  EXPECT_FLOAT_EQ(y(), 0.0f);
  Input::Queue(InputEvent::Move({540, 1080}));
  Frames();
  EXPECT_FLOAT_EQ(y(), 100.0f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 100.0f / 800.0f, 1e-5f);
  Input::Queue(InputEvent::Up({540, 1080}));
  Frames(3);
  EXPECT_FLOAT_EQ(y(), 100.0f);  // no inertia: it stays where it was let go
}

TEST_F(ScrollRectTest, ReleasingWithSpeedLeavesInertiaThatDecelerates) {
  Build(20000, MovementType::Elastic);
  // 20 px per frame at 60 frames per second: 1200 units per second upwards.
  Drag({0, 600}, 30, false);
  EXPECT_NEAR(scroll->velocity().y, 1200.0f, 1200.0f * 0.01f);
  EXPECT_FLOAT_EQ(scroll->velocity().x, 0.0f);
  const float atRelease = scroll->velocity().y;
  Input::Queue(InputEvent::Up({540, 1560}));
  Frames();
  const float released = scroll->velocity().y;
  EXPECT_NEAR(released, atRelease * std::pow(0.135f, 1.0f / 60.0f), 1e-2f);

  float last = y();
  for (int i = 0; i < 60; ++i) {
    Frames();
    EXPECT_GT(y(), last) << "the content keeps moving the way it was thrown";
    last = y();
  }
  // One second later the speed is down to the deceleration rate's share.
  EXPECT_NEAR(scroll->velocity().y, released * 0.135f, released * 0.135f * 0.02f);

  // A press stops it.
  Input::Queue(InputEvent::Down({540, 960}));
  Frames();
  EXPECT_EQ(scroll->velocity(), Vector2::Zero());

  // Velocity can also be set by code.
  Input::Queue(InputEvent::Up({540, 960}));
  Frames();
  scroll->setVelocity({0, -300});
  const float before = y();
  Frames();
  EXPECT_LT(y(), before);
}

TEST_F(ScrollRectTest, ADragGoesOnFromWhereCodeShiftedTheContent) {
  Build(20000, MovementType::Unrestricted);
  Input::Queue(InputEvent::Down({540, 960}));
  Input::Queue(InputEvent::Move({540, 980}));  // the drag starts here
  Frames();
  for (int i = 1; i <= 10; ++i) {
    Input::Queue(InputEvent::Move({540, 980.0f + 10.0f * static_cast<float>(i)}));
    Frames();
  }
  EXPECT_FLOAT_EQ(y(), 100.0f);
  const float speed = scroll->velocity().y;
  // A wrap-round list puts the content 5000 further down, showing the same thing.
  content->setAnchoredPosition({0, 100.0f - 5000.0f});
  scroll->OnContentShifted({0, -5000.0f});
  Frames();
  Input::Queue(InputEvent::Move({540, 1100}));
  Frames();
  EXPECT_FLOAT_EQ(y(), 120.0f - 5000.0f) << "the drag carries on from the new place";
  EXPECT_NEAR(scroll->velocity().y, speed, speed * 0.5f) << "the jump is no speed";
  Input::Queue(InputEvent::Up({540, 1100}));
  Frames();
}

TEST_F(ScrollRectTest, ClampedContentNeverPassesItsBounds) {
  Build(1000, MovementType::Clamped);
  // Pulling down at the top does nothing.
  Input::Queue(InputEvent::Down({540, 960}));
  Frames();
  for (int i = 0; i < 10; ++i) {
    Input::Queue(InputEvent::Move({540, 960.0f - 30.0f * static_cast<float>(i + 1)}));
    Frames();
    EXPECT_GE(y(), 0.0f);
  }
  Input::Queue(InputEvent::Up({540, 660}));
  Frames();
  // A hard fling stops at the bottom bound (800 = 1000 - 200).
  scroll->setVelocity({0, 20000});
  for (int i = 0; i < 120; ++i) {
    Frames();
    ASSERT_LE(y(), 800.0f + 1e-3f);
    ASSERT_GE(y(), 0.0f);
  }
  EXPECT_NEAR(y(), 800.0f, 1e-3f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-5f);
}

TEST_F(ScrollRectTest, ElasticContentStretchesAndSpringsBack) {
  Build(1000, MovementType::Elastic);
  Input::Queue(InputEvent::Down({540, 960}));
  Input::Queue(InputEvent::Move({540, 945}));  // past the threshold: the drag starts here
  Input::Queue(InputEvent::Move({540, 845}));  // 100 px down, past the top bound
  Frames();
  const float stretched = y();
  EXPECT_NEAR(stretched, -ScrollRect::RubberDelta(100.0f, 200.0f), 0.01f);
  EXPECT_GT(stretched, -100.0f);  // resisted
  Frames(30);                     // held still: the drag's speed dies away
  EXPECT_FLOAT_EQ(y(), stretched);
  Input::Queue(InputEvent::Up({540, 845}));
  float last = y();
  for (int i = 0; i < 60; ++i) {
    Frames();
    EXPECT_GE(y(), last - 1e-4f) << "it returns without swinging back";
    EXPECT_LE(y(), 1e-4f) << "it never overshoots the bound";
    last = y();
  }
  EXPECT_NEAR(y(), 0.0f, 0.5f);
}

TEST_F(ScrollRectTest, ValueChangedFiresOncePerChangeOfPosition) {
  Build(1000, MovementType::Elastic);
  scroll->setInertia(false);
  changes.clear();
  Frames(2);
  EXPECT_TRUE(changes.empty());

  scroll->setVerticalNormalizedPosition(0.5f);
  ASSERT_EQ(changes.size(), 1u);
  ExpectNear(changes[0], {0, 0.5f}, 1e-5f);
  EXPECT_FLOAT_EQ(y(), 400.0f);
  scroll->setVerticalNormalizedPosition(0.5f);  // no change, no event
  Frames();
  EXPECT_EQ(changes.size(), 1u);

  // Code that moves the content directly is noticed in the same frame's late update.
  content->setAnchoredPosition({0, 200});
  Frames();
  ASSERT_EQ(changes.size(), 2u);
  ExpectNear(changes[1], {0, 0.75f}, 1e-5f);

  // Each drag step is one change.
  changes.clear();
  Input::Queue(InputEvent::Down({540, 960}));
  Input::Queue(InputEvent::Move({540, 980}));
  Input::Queue(InputEvent::Move({540, 990}));
  Input::Queue(InputEvent::Move({540, 1000}));
  Frames();
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ScrollRectTest, ADragStartedOnAButtonScrollsInsteadOfClicking) {
  Build(1000, MovementType::Elastic);
  scroll->setInertia(false);
  Image& item = MakeImage(*content, "item", {200, 100}, {0, -100});
  Button& button = item.sceneObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick().AddListener([&] { ++clicks; });
  Frames();
  Drag({0, 50}, 5);
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(y(), 0.0f);
  EXPECT_FALSE(button.isPointerDown());
  // Without moving it is a click.
  const Vector2 at = item.rectTransform()->worldCenter().xy();
  Input::Queue(InputEvent::Down(at));
  Input::Queue(InputEvent::Up(at));
  Frames();
  EXPECT_EQ(clicks, 1);
}

}  // namespace

// A view that has come to rest skips its work while nothing moves; each change made after it
// rested must still be seen, and the content ends back inside its bounds.
TEST_F(ScrollRectTest, ARestingViewStillAnswersEveryLaterChange) {
  struct Case {
    const char* what;
    MovementType movement;
    float startY;
    std::function<void(UIRect& view, UIRect& content, ScrollRect& scroll)> change;
    float endY;
  };
  const Case cases[] = {
      {"code pulls the content past the top", MovementType::Elastic, 0,
       [](UIRect&, UIRect& content, ScrollRect&) {
         content.setAnchoredPosition({0, -150});
       },
       0},
      {"the content shrinks under a view scrolled to the bottom", MovementType::Elastic, 800,
       [](UIRect&, UIRect& content, ScrollRect&) {
         content.setSizeDelta({200, 500});
       },
       300},
      {"the view grows", MovementType::Elastic, 800,
       [](UIRect& view, UIRect&, ScrollRect&) {
         view.setSizeDelta({200, 600});
       },
       400},
      {"free content is clamped once the movement type says so", MovementType::Unrestricted, -150,
       [](UIRect&, UIRect&, ScrollRect& scroll) { scroll.setMovementType(MovementType::Clamped); },
       0},
      {"a velocity set by code moves it", MovementType::Clamped, 0,
       [](UIRect&, UIRect&, ScrollRect& scroll) {
         scroll.setVelocity({0, 20000});
       },
       800},
      {"a fast drag leaves inertia that carries it to the end", MovementType::Clamped, 0,
       [this](UIRect&, UIRect&, ScrollRect&) {
         Drag({0, 300}, 5);
       },
       800},
      {"the normalised position is set past the bottom", MovementType::Elastic, 0,
       [](UIRect&, UIRect&, ScrollRect& scroll) { scroll.setVerticalNormalizedPosition(-0.25f); },
       800},
      {"a new content is set past the top", MovementType::Elastic, 0,
       [this](UIRect& view, UIRect&, ScrollRect& scroll) {
         content =
             &MakeRect(view, "other", {200, 1000}, {0, -150}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1});
         scroll.setContent(content);
       },
       0},
      {"the content's parent moves it", MovementType::Elastic, 0,
       [](UIRect& view, UIRect& content, ScrollRect&) {
         UIRect& holder = MakeRect(view, "holder", {200, 200});
         content.SetParent(&holder);
         holder.setLocalPosition({0, -150, 0});
       },
       150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(1000, c.movement);
    scroll->setInertia(c.movement == MovementType::Clamped);
    content->setAnchoredPosition({0, c.startY});
    Frames(5);
    ASSERT_NEAR(y(), c.startY, 1e-3f) << "at rest where it was put";
    auto* view = detail::As<UIRect>(&scroll->transform());
    ASSERT_NE(view, nullptr);
    c.change(*view, *content, *scroll);
    Frames(120);
    EXPECT_NEAR(y(), c.endY, 0.5f);
  }
}

// A view without content has nothing to move and leaves the late update; setting a content
// brings it back, and that content is then kept in bounds.
TEST_F(ScrollRectTest, AViewWithoutContentWaitsForOne) {
  Canvas& canvas = MakeCanvas();
  Image& view = MakeImage(canvas.transform(), "view", {200, 200});
  auto& bare = view.sceneObject().AddComponent<ScrollRect>();
  Frames(2);
  EXPECT_FALSE(bare.wantsFrameCall(FrameCall::LateUpdate));
  UIRect& late =
      MakeRect(view.transform(), "late", {200, 1000}, {0, -150}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1});
  bare.setContent(&late);
  EXPECT_TRUE(bare.wantsFrameCall(FrameCall::LateUpdate));
  Frames(120);
  EXPECT_NEAR(late.anchoredPosition().y, 0.0f, 0.5f);
}

}  // namespace engine::testing
