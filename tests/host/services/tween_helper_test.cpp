/*
 * Runs the helper's tweens on small scenes and reads the result back from the objects: positions,
 * scales, colours, shown text and the number of callbacks. A typical test builds an object with
 * the components an operation looks for, starts the tween, steps frames and compares. Frames
 * advances a quarter second per step, so durations are chosen to put the half-way point or the end
 * on a whole step. Operations that may lack a component return a result to be tested with ok(),
 * and the refusals are checked together with the number of running tweens.
 */
#include "host/services/tween_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "host/ui/ui_text.h"
#include "tests/host/services/tween_helper_fixture.h"

namespace host {
namespace {

using engine::EaseType;
using engine::LoopMode;
using engine::SceneObject;
using engine::Tween;
using engine::Vector2;
using engine::Vector3;
using engine::testing::ExpectNear;

class TweenHelperTest : public testing::TweenHelperFixture {
 protected:
  // Replaces the plain transform with a UIRect. The operations on UI rectangles need it, and so do
  // the casts from transform() in the scroll test.
  static SceneObject& MakeUi(const std::string& name) {
    SceneObject& o = SceneObject::Create(name);
    o.SetTransformType<engine::UIRect>();
    return o;
  }
  // An object callback that counts its calls and checks the object it gets.
  CTweenHelper::ObjectCallback Counter(int& calls, SceneObject& expected) {
    // Both are captured by reference and must outlive every step in which the tween can still
    // finish, so tests declare them as locals before starting it.
    return [&calls, &expected](SceneObject* go) {
      EXPECT_EQ(go, &expected);
      ++calls;
    };
  }
  // Refusals and failing callbacks may be logged at either level, so both are counted.
  int Errors() const {
    return static_cast<int>(m_Log->Count(engine::LogLevel::Error) +
                            m_Log->Count(engine::LogLevel::Exception));
  }

  CTweenHelper helper;
};

TEST_F(TweenHelperTest, MoveXYZFromStartsAtTheEndValueAndEndsWhereItWas) {
  SceneObject& go = SceneObject::Create("mover");
  go.transform().setPosition({1, 2, 3});
  int calls = 0;
  // The last argument, true, swaps the ends: the object jumps to x = 5 at once and travels back to
  // its own x = 1. Half of the 1 s gives x = 3.
  Tween tw = helper.MoveXYZ(go, {5, 2, 3}, EaseType::Linear, 1.0f, Counter(calls, go), 0.0f, true);
  ExpectNear(go.transform().position(), {5, 2, 3});
  Frames(2);
  ExpectNear(go.transform().position(), {3, 2, 3});
  Frames(2);
  ExpectNear(go.transform().position(), {1, 2, 3});
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(tw.IsActive());
  helper.Kill(tw);  // already over: nothing happens
  EXPECT_EQ(Errors(), 0);
}

TEST_F(TweenHelperTest, LocalMoveLoopOfTwoGoesOutAndBackThenCallsBack) {
  SceneObject& go = SceneObject::Create("bobber");
  int calls = 0;
  // The count of 2 means two runs of 0.5 s, one out and one back. The callback belongs to the
  // whole loop, so it has not been called at 0.5 s, when x = 2, but at 1 s, when x is 0 again.
  helper.LocalMoveLoop(go, {2, 0, 0}, EaseType::Linear, 0.5f, 2, Counter(calls, go), 0.0f, false);
  Frames(2);
  ExpectNear(go.transform().localPosition(), {2, 0, 0});
  EXPECT_EQ(calls, 0);
  Frames(2);
  ExpectNear(go.transform().localPosition(), {0, 0, 0});
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenHelperTest, RotateLoopAndScaleXYIgnoreTheirDelayAndScaleXYZeroesZ) {
  SceneObject& spinner = SceneObject::Create("spinner");
  SceneObject& panel = MakeUi("panel");
  // Both get a delay of 5 s. If it were kept, neither object would have changed after the 0.5 s
  // run here; instead the spinner has done half of its 90 degrees in half of its 1 s.
  helper.RotateLoop(spinner, {0, 90, 0}, EaseType::Linear, 1.0f, 2, nullptr, 5.0f);
  ASSERT_TRUE(helper.ScaleXY(panel, {2, 3}, EaseType::Linear, 0.5f, nullptr, 5.0f).ok());
  Frames(2);
  EXPECT_NEAR(spinner.transform().eulerAngles().y, 45.0f, 0.05f);
  // The end value has two components and z goes to 0 with them, so a panel scaled this way does
  // not keep its z of 1.
  ExpectNear(panel.transform().localScale(), {2, 3, 0});
}

TEST_F(TweenHelperTest, ScrollRectSlideToMovesAlongTheDirectionsAxis) {
  SceneObject& across = MakeUi("across");
  SceneObject& down = MakeUi("down");
  int calls = 0;
  auto& a = static_cast<engine::UIRect&>(across.transform());
  auto& d = static_cast<engine::UIRect&>(down.transform());
  a.setAnchoredPosition({0, 50});
  d.setAnchoredPosition({50, 0});
  // Direction 1 slides along x to minus the distance, direction 0 along y to plus the distance.
  // The 50 on the other axis has to stay, which shows that one axis alone is tweened.
  helper.ScrollRectSlideTo(a, 1, 300.0f, 0.5f, [&] { ++calls; });
  helper.ScrollRectSlideTo(d, 0, 300.0f, 0.5f, nullptr);
  Frames(2);
  engine::testing::ExpectNear(Vector3(a.anchoredPosition().x, a.anchoredPosition().y, 0),
                              {-300, 50, 0});
  engine::testing::ExpectNear(Vector3(d.anchoredPosition().x, d.anchoredPosition().y, 0),
                              {50, 300, 0});
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenHelperTest, FadeLoopOnATextIsYoyoWhateverTheLoopModeSays) {
  SceneObject& label = MakeUi("label");
  auto& text = label.AddComponent<engine::Text>();
  // Restart is passed on purpose, to show that it is not followed for a text. A plain engine text
  // is enough here, while Fade asks for a CUIText.
  ASSERT_TRUE(helper.FadeLoop(label, 0.0f, 0.5f, 2, nullptr, LoopMode::Restart, 0.0f).ok());
  Frames(2);
  EXPECT_NEAR(text.color().a, 0.0f, 1e-5f);
  Frames(2);
  EXPECT_NEAR(text.color().a, 1.0f, 1e-5f);  // back again: a restart would end at 0
}

TEST_F(TweenHelperTest, FadeAndTextTakeOnlyTheGamesTextWhileColoursTakeAnyText) {
  SceneObject& plain = MakeUi("plain");
  plain.AddComponent<engine::Text>();
  SceneObject& game = MakeUi("game");
  auto& gameText = game.AddComponent<CUIText>();
  // Starts from an empty text, so the characters shown later come from the tween alone.
  gameText.setText("");

  auto fade = helper.Fade(plain, 0.0f, 1.0f, nullptr, 0.0f);
  ASSERT_FALSE(fade.ok());
  EXPECT_NE(fade.error().find("CTweenHelper Error : Fade"), std::string::npos);
  EXPECT_FALSE(helper.Text(plain, "hi", 1.0f, nullptr, false).ok());
  // Checked before the accepted calls below, which do start tweens.
  EXPECT_EQ(engine::TweenEngine::Current().activeCount(), 0);  // nothing started

  EXPECT_TRUE(helper.TweenColor(plain, engine::Color::Red(), 1.0f, nullptr, 0.0f).ok());
  EXPECT_TRUE(helper.Fade(game, 0.0f, 1.0f, nullptr, 0.0f).ok());
  int calls = 0;
  ASSERT_TRUE(helper.Text(game, "<b>abcd</b>", 1.0f, Counter(calls, game), true).ok());
  Frames(2);
  // Half the time with the default ease (OutQuad) is three quarters of the way; the rest of
  // the characters show as spaces.
  EXPECT_EQ(gameText.text(), "<b>abc </b>");
  Frames(2);
  EXPECT_EQ(gameText.text(), "<b>abcd</b>");
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenHelperTest, ChineseTextWithoutCUITextStartsNothingAndSaysNothing) {
  SceneObject& plain = MakeUi("plain");
  plain.AddComponent<engine::Text>();
  int calls = 0;
  // The return type is a plain Tween without an error, so an inactive one is the caller's only
  // sign that nothing started. The callback is not called either, and code that waits for it would
  // wait for ever.
  Tween tw = helper.ChineseText(plain, "你好", 1.0f, Counter(calls, plain), false);
  EXPECT_FALSE(tw.IsActive());
  Frames(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m_Log->Size(), 0u);
}

TEST_F(TweenHelperTest, MissingComponentsAreRefusedAndStartNothing) {
  // A plain object without a UI rectangle, text, image or other component, so each call below
  // fails on what it looks for first.
  SceneObject& bare = SceneObject::Create("bare");
  EXPECT_FALSE(helper.Move(bare, {1, 1}, EaseType::Linear, 1.0f, nullptr, 0.0f, false).ok());
  EXPECT_FALSE(helper.ScaleXY(bare, {1, 1}, EaseType::Linear, 1.0f, nullptr, 0.0f).ok());
  EXPECT_FALSE(helper.DOSizeDelta(bare, {1, 1}, EaseType::Linear, 1.0f, nullptr).ok());
  EXPECT_FALSE(helper.DoValue(bare, 1.0f, 1.0f, nullptr).ok());
  EXPECT_FALSE(helper.FadeGroup(bare, 0.0f, 1.0f, 0.0f, nullptr).ok());
  EXPECT_FALSE(helper.FadeLoop(bare, 0.0f, 1.0f, 2, nullptr, LoopMode::Yoyo, 0.0f).ok());
  EXPECT_FALSE(helper.TweenColorLoop(bare, {}, 1.0f, 2, nullptr, LoopMode::Yoyo, 0.0f).ok());
  EXPECT_EQ(engine::TweenEngine::Current().activeCount(), 0);
}

TEST_F(TweenHelperTest, EmptyIsATimerThatCallsOnceWithoutArguments) {
  int calls = 0;
  Tween tw = helper.Empty(5, 2.0f, [&] { ++calls; });
  // Seven frames are 1.75 s, just short of the 2 s; the eighth reaches it.
  Frames(7);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(tw.IsActive());
  Frames(4);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenHelperTest, ScrollNumberShowsWholeNumbersAndEndsAtTheEndValue) {
  SceneObject& label = MakeUi("label");
  auto& text = label.AddComponent<engine::Text>();
  helper.ScrollNumber(text, 0.0f, 1000.0f, 1.0f);
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    // Steps of 0.3 s do not divide the 1 s evenly, so the values in between are unlikely to be
    // whole by themselves. The fourth step, at 1.2 s, is already past the end.
    engine::Runtime::Step(0.3);
    shown.push_back(text.text());
  }
  for (const std::string& s : shown) {
    // Digits alone are allowed, which rules out a decimal point as well as a minus sign.
    EXPECT_EQ(s.find_first_not_of("0123456789"), std::string::npos) << s;
  }
  EXPECT_EQ(shown.back(), "1000");
}

TEST_F(TweenHelperTest, FadeGroupAlwaysStopsAndCameraSizeAlwaysCallsBack) {
  SceneObject& panel = MakeUi("panel");
  auto& group = panel.AddComponent<engine::CanvasGroup>();
  SceneObject& eye = SceneObject::Create("camera");
  auto& camera = eye.AddComponent<engine::Camera>();
  int calls = 0;
  // 0.5 and 0.25 add up to 0.75 s, exactly the three frames run below. With no callback given, the
  // tween must still be inactive afterwards.
  auto fade = helper.FadeGroup(panel, 0.25f, 0.5f, 0.25f, nullptr);
  ASSERT_TRUE(fade.ok());
  helper.CameraSize(camera, 10.0f, 0.5f, [&] { ++calls; });
  Frames(3);
  EXPECT_NEAR(group.alpha(), 0.25f, 1e-5f);
  EXPECT_FALSE(fade->IsActive());
  EXPECT_FLOAT_EQ(camera.orthographicSize(), 10.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenHelperTest, FlyXYZPopsInDuringItsFlightAndCallsBackAtTheEnd) {
  SceneObject& go = SceneObject::Create("flyer");
  int calls = 0;
  // Flight from 0.5 s for 1 s; visible with the pop at 0.75 s; the call at 0.75 + 0.5 s.
  Tween tw = helper.FlyXYZ(go, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, 0.5f, 0.5f, EaseType::Linear,
                           Counter(calls, go));
  EXPECT_FALSE(go.activeSelf());
  ExpectNear(go.transform().localScale(), {0, 0, 0});
  Frames(2);  // 0.5: the timer is over, the flight starts next frame
  // The returned tween is the timer before the flight, not the flight itself. It is over before
  // the object has moved, so it cannot tell a caller whether the flight still runs.
  EXPECT_FALSE(tw.IsActive());
  EXPECT_FALSE(go.activeSelf());
  Frames(1);  // 0.75: the pop
  EXPECT_TRUE(go.activeSelf());
  // The pop goes beyond full size before it settles at 1.
  EXPECT_GT(go.transform().localScale().x, 1.0f);
  Frames(2);  // 1.25: popped back to 1 and the script is told
  ExpectNear(go.transform().localScale(), {1, 1, 1});
  // The callback follows the pop, half a second before the flight reaches its last point.
  EXPECT_EQ(calls, 1);
  Frames(2);  // 1.75: the flight has ended at the last point
  ExpectNear(go.transform().position(), {3, 0, 0});
  EXPECT_EQ(Errors(), 0);
}

TEST_F(TweenHelperTest, KillAllStopsEveryTweenWithoutCallbacks) {
  SceneObject& go = SceneObject::Create("mover");
  int calls = 0;
  helper.LocalMove(go, {1, 0, 0}, EaseType::Linear, 1.0f, Counter(calls, go), 0.0f, false);
  helper.Empty(0, 1.0f, [&] { ++calls; });
  helper.KillAll();
  // Eight frames are 2 s, twice the length of both tweens, so a survivor would have moved the
  // object or raised the count.
  Frames(8);
  EXPECT_EQ(calls, 0);
  ExpectNear(go.transform().localPosition(), {0, 0, 0});
}

}  // namespace
}  // namespace host
