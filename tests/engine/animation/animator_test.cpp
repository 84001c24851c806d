// The animator on the engine's frames: states from a controller, curves written into
// transforms and materials, clip events sent at their time as messages, and what happens when
// handlers change things under it.
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation_registration.h"
#include "engine/base/scene_object.h"
#include "engine/loop/runtime.h"
#include "engine/render/renderer.h"
#include "tests/support/context_fixture.h"

namespace {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Animator;
using engine::SceneObject;

// Records every message it is sent, as "method:text@clipTime".
class Listener : public engine::Component {
 public:
  // Stores the entry before calling onHeard, so a test that reacts to a message finds it already
  // recorded. "Step" sent with the text "start" becomes "Step:start". The method name is captured
  // by value because the handler outlives this call.
  void Listen(const std::string& method) {
    RegisterMessage(method, [this, method](const std::string& text) {
      heard.push_back(method + ":" + text);
      if (onHeard) {
        onHeard(method);
      }
    });
  }
  std::vector<std::string> heard;
  // Empty unless a test sets it; it lets a test change the animator from inside a message handler.
  std::function<void(const std::string&)> onHeard;
};

// Gives each test one object, "hero", to carry the animator and listener. Time moves either by
// whole engine frames through Frames or by calling Step on the animator directly.
class AnimatorTest : public morna_test::EngineTest {
 protected:
  void SetUp() override { engine::RegisterAnimationComponents(); }

  static std::shared_ptr<AnimationClip> Clip(float length, bool loop) {
    auto clip = std::make_shared<AnimationClip>("clip", length);
    clip->setLoop(loop);
    return clip;
  }
  // The default step of 0.25 s is exact in binary, so repeated frames land exactly on event times
  // such as 0.5 and 1.0.
  static void Frames(int n, double dt = 0.25) {
    for (int i = 0; i < n; ++i) {
      engine::Runtime::Step(dt);
    }
  }
  // Created when the fixture is constructed, after its EngineTest base and before SetUp runs.
  SceneObject& m_Go = SceneObject::Create("hero");
};

TEST_F(AnimatorTest, TheControllersDefaultStatePlaysAndItsCurvesDriveChildAndMaterial) {
  auto& arm = SceneObject::Create("arm", &m_Go.transform());
  auto& renderer = m_Go.AddComponent<engine::MeshRenderer>();
  auto shared = std::make_shared<engine::Material>("skin");
  // A value that the curve from 0 to 1 never produces, so a write to the shared material would
  // show.
  shared->SetFloat("_Glow", 7);
  renderer.setSharedMaterial(shared);

  auto clip = Clip(2, false);
  ASSERT_TRUE(clip->SetCurve("arm", "localPosition.y", AnimationCurve::Linear(0, 0, 2, 4)));
  ASSERT_TRUE(clip->SetCurve("arm", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 2, 90)));
  ASSERT_TRUE(clip->SetCurve("", "localScale.x", AnimationCurve::Constant(0, 2, 3)));
  ASSERT_TRUE(clip->SetCurve("", "material._Glow", AnimationCurve::Linear(0, 0, 2, 1)));
  ASSERT_TRUE(clip->SetCurve("", "material._Tint.b", AnimationCurve::Constant(0, 2, 0.25f)));
  // No child has this name. The curve is still accepted, and the other curves must play on without
  // it.
  ASSERT_TRUE(clip->SetCurve("nobody", "localPosition.x", AnimationCurve::Constant(0, 2, 1)));
  auto controller = std::make_shared<engine::AnimatorController>("c");
  // Added first and without a clip, so the test shows that setDefaultState picks the starting
  // state, not the order of adding.
  controller->SetState("idle", nullptr);
  controller->SetState("wave", clip);
  controller->setDefaultState("wave");
  auto& animator = m_Go.AddComponent<Animator>();
  // Play is not called here: the default state has to start by itself in the first frame.
  animator.setController(controller);

  Frames(3);  // the first frame starts it, then 0.5 s of clip time
  ASSERT_TRUE(animator.IsPlaying("wave"));
  EXPECT_NEAR(arm.transform().localPosition().y, 1.5f, 1e-4f);  // 0.75 s: three frames
  // At 0.75 s of a 2 s clip the fraction is 0.375, so the angle is 0.375 * 90 = 33.75 and the glow
  // below is 0.375.
  EXPECT_NEAR(arm.transform().localEulerAngles().z, 33.75f, 1e-3f);
  EXPECT_FLOAT_EQ(m_Go.transform().localScale().x, 3);
  EXPECT_FLOAT_EQ(m_Go.transform().localScale().y, 1) << "an axis without a curve stays";
  EXPECT_NEAR(renderer.material()->GetFloat("_Glow"), 0.375f, 1e-5f);
  EXPECT_FLOAT_EQ(renderer.material()->GetColor("_Tint").b, 0.25f);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Glow"), 7) << "the shared material is left alone";

  // Ten more frames bring the total to 3.25 s, well past the 2 s end, so the values must hold at
  // the last key.
  Frames(10);
  EXPECT_FALSE(animator.isPlaying()) << "a clip that does not loop stops at its end";
  // Stopping at the end keeps the state current, so its name and time can still be read.
  EXPECT_EQ(animator.currentState()->name(), "wave");
  EXPECT_FLOAT_EQ(arm.transform().localPosition().y, 4);
  EXPECT_FLOAT_EQ(animator.currentState()->normalizedTime(), 1);
}

TEST_F(AnimatorTest, EventsAreSentOnceAtTheirTimeWithTheirStringAlsoAcrossLoops) {
  auto& listener = m_Go.AddComponent<Listener>();
  listener.Listen("Step");
  auto clip = Clip(1, true);
  clip->AddEvent({0.0f, "Step", "start"});
  clip->AddEvent({0.5f, "Step", "mid"});
  clip->AddEvent({1.0f, "Step", "end"});
  auto& animator = m_Go.AddComponent<Animator>();
  animator.AddClip(clip, "walk");
  ASSERT_TRUE(animator.Play("walk"));

  // Each row is one frame. An event is sent by the step that starts at its time: "mid" at 0.5 is
  // silent in the frame from 0.25 to 0.5 and heard in the one from 0.5 to 0.75. The clip's end is
  // the exception and is sent by the step that reaches it.
  const struct {
    double dt;
    std::vector<std::string> heard;
  } frames[] = {
      {0.25, {"Step:start"}}, {0.25, {}}, {0.25, {"Step:mid"}},
      {0.25, {"Step:end"}},  // the end of a pass is sent before it starts over
      {0.25, {"Step:start"}},
  };
  for (const auto& f : frames) {
    listener.heard.clear();
    Frames(1, f.dt);
    EXPECT_EQ(listener.heard, f.heard) << "at " << animator.currentState()->time();
  }
  listener.heard.clear();
  // The five frames left the clip at 0.25, so this step passes 0.5 and 1.0, wraps, and passes 0 on
  // its way back to 0.25.
  animator.Step(1.0f);  // a whole pass in one step
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"Step:mid", "Step:end", "Step:start"}));
  EXPECT_TRUE(animator.isPlaying());
}

TEST_F(AnimatorTest, AnEventNoComponentHandlesOrThatNamesNoFunctionIsOneWarning) {
  auto clip = Clip(0.5f, true);
  clip->AddEvent({0.1f, "Nobody", ""});
  clip->AddEvent({0.2f, "", "x"});
  auto& animator = m_Go.AddComponent<Animator>();
  animator.AddClip(clip, "loop");
  animator.Play("loop");
  // 20 frames of 0.25 s make 5 s, or ten passes of the 0.5 s clip. Each warning must still appear
  // once, not once a pass.
  Frames(20);  // ten passes
  EXPECT_EQ(m_Log.Count("none handles Nobody"), 1u);
  EXPECT_EQ(m_Log.Count("names no function"), 1u);
  EXPECT_TRUE(animator.isPlaying());
}

TEST_F(AnimatorTest, AHandlerThatPlaysAnotherStateOrAddsEventsEndsTheStepSafely) {
  auto& listener = m_Go.AddComponent<Listener>();
  listener.Listen("Turn");
  listener.Listen("Grow");
  listener.Listen("After");
  auto first = Clip(1, false);
  first->AddEvent({0.1f, "Turn", ""});
  // Lies in the same 0.5 s step as "Turn" at 0.1. Once that handler has switched states, the rest
  // of the old clip's events must not be sent.
  first->AddEvent({0.2f, "After", "dropped"});
  auto second = Clip(1, false);
  second->AddEvent({0.0f, "Grow", ""});
  auto& animator = m_Go.AddComponent<Animator>();
  animator.AddClip(first, "first");
  animator.AddClip(second, "second");
  listener.onHeard = [&](const std::string& method) {
    if (method == "Turn") {
      animator.Play("second");
    }
    if (method == "Grow") {
      // Growing the list being walked, many times over.
      for (int i = 0; i < 64; ++i) {
        // These carry the time of the event being handled and join the same clip, so the walk must
        // neither break when the list grows nor pick them up.
        second->AddEvent({0.0f, "After", std::to_string(i)});
      }
    }
  };
  animator.Play("first");
  Frames(1, 0.5);
  // "Grow" sits at time 0 of the new state but is not heard yet: a state played from a handler
  // begins with the next frame.
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"Turn:"}));
  EXPECT_TRUE(animator.IsPlaying("second"));
  Frames(1, 0.5);
  ASSERT_FALSE(listener.heard.empty());
  EXPECT_EQ(listener.heard[1], "Grow:");
  EXPECT_EQ(listener.heard.size(), 2u) << "events added at the time just sent wait for a pass";
}

TEST_F(AnimatorTest, UnknownStatesAndHugeFramesChangeNothingBadly) {
  auto& listener = m_Go.AddComponent<Listener>();
  listener.Listen("Tick");
  // At 0.001 s a pass, the step of 1000 s below would be a million passes if each one were sent.
  auto tiny = Clip(0.001f, true);
  tiny->AddEvent({0.0f, "Tick", ""});
  auto& animator = m_Go.AddComponent<Animator>();
  animator.AddClip(tiny, "tiny");
  EXPECT_FALSE(animator.Play("missing"));
  EXPECT_EQ(m_Log.Count("no state named 'missing'"), 1u);
  // A failed Play leaves the animator without a state.
  EXPECT_EQ(animator.currentState(), nullptr);
  ASSERT_TRUE(animator.Play("tiny"));
  animator.Step(1000.0f);
  EXPECT_LE(listener.heard.size(), 5u) << "a huge step sends a bounded number of passes";
  // NaN is ignored and the speed stays at 1; once stored, it would turn every later clip time into
  // NaN.
  animator.setSpeed(std::nanf(""));
  EXPECT_FLOAT_EQ(animator.speed(), 1);
  animator.Stop();
  EXPECT_FALSE(animator.isPlaying());
  // Runs frames after the request so that the object is destroyed while the engine is stepping.
  m_Go.ScheduleDestroy();
  Frames(2);
}

TEST_F(AnimatorTest, PlayingBackwardsSendsEventsInReverseAndStopsAtTheStart) {
  auto& listener = m_Go.AddComponent<Listener>();
  listener.Listen("E");
  auto clip = Clip(1, false);
  clip->AddEvent({0.0f, "E", "0"});
  clip->AddEvent({0.6f, "E", "6"});
  auto& animator = m_Go.AddComponent<Animator>();
  animator.AddClip(clip, "c");
  // The second argument is the normalized start time, so 1 begins at the clip's end, where a
  // backward run has the whole clip ahead of it.
  animator.Play("c", 1.0f);
  animator.setSpeed(-1);
  // Moves from 1.0 to 0.5 and so crosses only the event at 0.6.
  animator.Step(0.5f);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"E:6"}));
  // Asks for 0.25 s more than is left. The clip does not loop, so it stops at 0 after sending the
  // event there.
  animator.Step(0.75f);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"E:6", "E:0"}));
  EXPECT_FALSE(animator.isPlaying());
}

}  // namespace
