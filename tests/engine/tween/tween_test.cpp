/*
 * Checks the life of a single tween: start, delay, loops, pause, completion, kill and the reuse of
 * its core. Most tests start a linear tween that records each value it sets, step fixed 0.25 s
 * frames, and compare the recorded list with values worked out by hand. The list also shows when a
 * tween was not stepped, since a skipped step leaves no entry. Later tests change or kill tweens
 * from inside callbacks, destroy their targets, and use handles that outlive their tweens.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/support/tween_fixture.h"

namespace engine::testing {
namespace {

// A linear value tween that records its value at every step.
struct Recorder {
  std::vector<float> values;
  int completions = 0;
  // Both callbacks point to this Recorder, so it must stay in place while the tween can still be
  // stepped. The returned handle lets a test add loops, a time scale or other callbacks before the
  // first frame.
  Tween Start(float from, float to, float duration) {
    Tween t = tweens::Virtual(from, to, duration, [this](float v) { values.push_back(v); });
    t.SetEase(EaseType::Linear).OnComplete([this] { ++completions; });
    return t;
  }
};

void ExpectValues(const std::vector<float>& actual, const std::vector<float>& expected) {
  // A fatal assertion leaves only this function: it stops the loop from reading past a shorter
  // list, while the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "step " << i;
  }
}

TEST_F(TweenTest, ValueTweenRunsToItsEndCompletesOnceAndIsKilled) {
  Recorder r;
  Tween t = r.Start(0.0f, 1.0f, 1.0f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsPlaying());
  Frames(3);
  ExpectValues(r.values, {0.25f, 0.5f, 0.75f});
  EXPECT_EQ(r.completions, 0);
  Frames(1);
  EXPECT_EQ(r.completions, 1);
  EXPECT_FALSE(t.IsActive());  // auto-killed
  // The tween ended on its fourth step, so further frames must add neither a value nor a
  // completion.
  Frames(2);
  EXPECT_EQ(r.values.size(), 4u);
  EXPECT_EQ(Engine().activeCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndEaseChangesTheCurve) {
  std::vector<float> byDefault;
  tweens::Virtual(0.0f, 1.0f, 1.0f, [&](float v) { byDefault.push_back(v); });
  Frames(2);
  // OutQuad is 1 - (1 - t)^2: at t = 0.25 that is 1 - 0.5625 = 0.4375.
  ExpectValues(byDefault, {0.4375f, 0.75f});
}

// An expected completion count of 0 marks the endless case, which is still active after the six
// frames.
struct LoopCase {
  const char* name;
  int loops;
  LoopMode mode;
  std::vector<float> expected;  // values at each 0.25 s step of a 0 -> 1 tween of 0.5 s
  int completions;
};

TEST_F(TweenTest, LoopsRestartYoyoIncrementalAndEndless) {
  // A step that lands on a loop's end already shows the next loop's start. Restart therefore gives
  // 0 at 0.5 s and reaches 1 only at the very end, while Yoyo gives 1 there because its way back
  // starts from 1. Incremental adds the whole range per loop, so its third loop runs from 2 to 3.
  const LoopCase cases[] = {
      {"restart", 2, LoopMode::Restart, {0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f}, 1},
      {"yoyo", 2, LoopMode::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f}, 1},
      {"incremental", 3, LoopMode::Incremental, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f}, 1},
      {"endless yoyo", -1, LoopMode::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, 0},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty engine. A tween left from an earlier case would go on writing
    // to a Recorder that no longer exists.
    TweenEngine::ResetCurrent();
    Recorder r;
    Tween t = r.Start(0.0f, 1.0f, 0.5f);
    t.SetLoops(c.loops, c.mode);
    Frames(6);
    // Once complete the tween is gone, so the tail of the list stops growing.
    std::vector<float> expected = c.expected;
    if (c.completions > 0) {
      // One loop of 0.5 s is two frames, so a finite tween records loops * 2 values. The condition
      // also keeps the endless count of -1 out of the unsigned cast.
      expected.resize(static_cast<std::size_t>(c.loops) * 2);
    }
    ExpectValues(r.values, expected);
    EXPECT_EQ(r.completions, c.completions);
    EXPECT_EQ(t.IsActive(), c.completions == 0);
  }
}

TEST_F(TweenTest, DelayHoldsTheStartAndTheStartValueIsTakenWhenItEnds) {
  SceneObject& o = SceneObject::Create("mover");
  Tween t =
      tweens::LocalMove(o.transform(), {4, 0, 0}, 1.0f).SetEase(EaseType::Linear).SetDelay(0.5f);
  Frames(1);
  o.transform().setLocalPosition({2, 0, 0});  // moved during the delay
  Frames(1);
  ExpectNear(o.transform().localPosition(), {2, 0, 0});
  Frames(2);
  // Half way from 2 to 4. Had the start been taken when the tween was made, x would be 2 here.
  ExpectNear(o.transform().localPosition(), {3, 0, 0});
  Frames(2);
  ExpectNear(o.transform().localPosition(), {4, 0, 0});
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, FromJumpsToTheGivenValueAndTweensBack) {
  SceneObject& o = SceneObject::Create("mover");
  o.transform().setPosition({1, 1, 1});
  tweens::Move(o.transform(), {5, 1, 1}, 1.0f).SetEase(EaseType::Linear).From();
  // The jump happens in the From call itself, before any frame. The tween then runs back to where
  // the object stood, so half way is (5 + 1) / 2 = 3.
  ExpectNear(o.transform().position(), {5, 1, 1});
  Frames(2);
  ExpectNear(o.transform().position(), {3, 1, 1});
  Frames(2);
  ExpectNear(o.transform().position(), {1, 1, 1});
}

TEST_F(TweenTest, RotationTakesTheShortWayRound) {
  SceneObject& o = SceneObject::Create("turner");
  o.transform().setLocalEulerAngles({0, 350, 0});
  tweens::LocalRotate(o.transform(), {0, 10, 0}, 1.0f).SetEase(EaseType::Linear);
  Frames(2);
  // From 350 to 10 degrees the short way is 20 degrees through 0, so half way is no rotation at
  // all; the long way would be at 180. Comparing quaternions avoids telling 0 from 360.
  EXPECT_NEAR(Quaternion::Angle(o.transform().localRotation(), Quaternion::Identity()), 0.0f,
              0.05f);
  Frames(2);
  EXPECT_NEAR(Quaternion::Angle(o.transform().localRotation(), Quaternion::Euler(0, 10, 0)), 0.0f,
              0.05f);
}

TEST_F(TweenTest, AxisConstraintMovesOneAxisOnly) {
  SceneObject& o = SceneObject::Create("mover");
  o.transform().setLocalPosition({1, 2, 3});
  tweens::LocalMove(o.transform(), {9, 9, 9}, 0.5f).SetAxis(AxisConstraint::Y);
  Frames(2);
  ExpectNear(o.transform().localPosition(), {1, 9, 3});
}

TEST_F(TweenTest, ScaledAndUnscaledClocksAndTimeScales) {
  Recorder scaled;
  Recorder unscaled;
  Recorder doubled;
  scaled.Start(0.0f, 1.0f, 1.0f);
  unscaled.Start(0.0f, 1.0f, 1.0f).SetUpdate(UpdateType::Unscaled);
  doubled.Start(0.0f, 1.0f, 1.0f).SetTimeScale(2.0f);
  // With the game clock stopped, scaled tweens are still stepped, but by no time, so they record
  // their start value 0. The unscaled one moves on by 0.25.
  Time::setTimeScale(0.0f);
  Frames(1);
  Time::setTimeScale(1.0f);
  Frames(1);
  ExpectValues(scaled.values, {0.0f, 0.25f});
  ExpectValues(unscaled.values, {0.25f, 0.5f});
  ExpectValues(doubled.values, {0.0f, 0.5f});
}

TEST_F(TweenTest, PausePlayRestartAndComplete) {
  Recorder r;
  Tween t = r.Start(0.0f, 1.0f, 1.0f);
  // Without this, completing the tween would also kill it, and the checks after Complete would
  // find a dead handle.
  t.SetAutoKill(false);
  Frames(1);
  t.Pause();
  Frames(2);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Frames(1);
  t.Restart();  // back to the start value at once
  Frames(1);
  t.Complete();
  // The two paused frames leave no entry. The 0 comes from Restart and the final 1 from Complete,
  // both written at once and not by a frame.
  ExpectValues(r.values, {0.25f, 0.5f, 0.0f, 0.25f, 1.0f});
  EXPECT_EQ(r.completions, 1);
  EXPECT_TRUE(t.IsActive());  // no auto-kill
  EXPECT_TRUE(t.IsComplete());
  t.Kill();
  EXPECT_FALSE(t.IsActive());
}

// A float tween a few frames in is stepped on the step's fast path; a change made then through
// its handle (or by another tween's callback) must still take effect on the next frame.
TEST_F(TweenTest, ATweenAlreadyRunningFollowsChangesToIt) {
  float v = 0.0f;
  int updates = 0;
  Tween t = tweens::To(&v, 2.0f, 2.0f).SetEase(EaseType::Linear);
  // The tween covers 2 units in 2 s, so a normal frame adds 0.25 and a frame at double time scale
  // adds 0.5.
  Frames(2);
  EXPECT_FLOAT_EQ(v, 0.5f);
  t.Pause();
  Frames(1);
  EXPECT_FLOAT_EQ(v, 0.5f);
  t.Play();
  t.SetTimeScale(2.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(v, 1.0f);
  t.SetTimeScale(1.0f).OnUpdate([&] { ++updates; });
  Frames(1);
  EXPECT_FLOAT_EQ(v, 1.25f);
  EXPECT_EQ(updates, 1);
  // Another tween's completion kills it in the middle of the step.
  float w = 0.0f;
  // This tween lasts one frame, so its completion runs in the next step.
  tweens::To(&w, 1.0f, 0.25f).OnComplete([&] { t.Kill(); });
  Frames(1);
  EXPECT_FLOAT_EQ(v, 1.5f);  // stepped before the killer completes
  Frames(1);
  EXPECT_FLOAT_EQ(v, 1.5f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndKillWithoutDoesNot) {
  Recorder a;
  Recorder b;
  Tween ta = a.Start(0.0f, 1.0f, 1.0f);
  Tween tb = b.Start(0.0f, 1.0f, 1.0f);
  Frames(1);
  // Completing writes the end value and runs the completion callback before the tween goes; the
  // plain kill does neither.
  ta.Kill(true);
  tb.Kill();
  Frames(1);
  ExpectValues(a.values, {0.25f, 1.0f});
  ExpectValues(b.values, {0.25f});
  EXPECT_EQ(a.completions, 1);
  EXPECT_EQ(b.completions, 0);
}

TEST_F(TweenTest, KillAllStopsEveryTweenWithoutCompleting) {
  Recorder a;
  Recorder b;
  a.Start(0.0f, 1.0f, 1.0f);
  b.Start(0.0f, 1.0f, 1.0f).SetLoops(-1);
  // The returned count includes the endless tween. No frame has run yet, so no value may ever be
  // recorded.
  EXPECT_EQ(tweens::KillAll(), 2);
  Frames(4);
  EXPECT_TRUE(a.values.empty());
  EXPECT_EQ(a.completions + b.completions, 0);
  EXPECT_EQ(Engine().activeCount(), 0);
}

TEST_F(TweenTest, CallbacksKillAndCompleteTweensDuringTheStep) {
  Recorder victim;
  Recorder finished;
  Recorder self;
  // Tweens are stepped in the order they were started, so this one's callback runs before the
  // other two have had their turn in the frame.
  Tween ts = self.Start(0.0f, 1.0f, 1.0f);  // first in the step
  Tween tv = victim.Start(0.0f, 1.0f, 1.0f);
  Tween tf = finished.Start(0.0f, 1.0f, 1.0f);
  ts.OnUpdate([&] {
    // The value is recorded before the update callback runs, so the size is 1 in the first frame.
    // The victim is killed before its first step, and the completed tween records only its end
    // value.
    if (self.values.size() == 1) {
      tv.Kill();      // a tween later in the step
      tf.Complete();  // another one, completed from inside the step
    } else {
      ts.Kill();  // the running tween itself
    }
  });
  Frames(3);
  EXPECT_TRUE(victim.values.empty());
  ExpectValues(finished.values, {1.0f});
  EXPECT_EQ(finished.completions, 1);
  ExpectValues(self.values, {0.25f, 0.5f});
  EXPECT_EQ(self.completions, 0);
  EXPECT_EQ(Engine().activeCount(), 0);
}

TEST_F(TweenTest, ATweenCompletingItselfInItsUpdateCompletesOnce) {
  Recorder r;
  Tween t = r.Start(0.0f, 1.0f, 1.0f);
  // The callback completes the tween that is being stepped. The step must then not complete it
  // again, nor may the second frame find it.
  t.OnUpdate([&] { t.Complete(); });
  Frames(2);
  ExpectValues(r.values, {0.25f, 1.0f});
  EXPECT_EQ(r.completions, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, TweensStartedInACallbackFirstMoveNextFrame) {
  Recorder later;
  Recorder first;
  first.Start(0.0f, 1.0f, 0.25f).OnComplete([&] { later.Start(0.0f, 1.0f, 0.5f); });
  Frames(1);
  EXPECT_TRUE(later.values.empty());
  Frames(2);
  // The new tween is not stepped in the frame that started it, so its 0.5 s fill the next two
  // frames: 0.5, then 1.
  ExpectValues(later.values, {0.5f, 1.0f});
}

TEST_F(TweenTest, AFailingCallbackIsOneExceptionLineAndTheStepGoesOn) {
  Recorder other;
  tweens::Virtual(0.0f, 1.0f, 0.25f, [](float) {}).OnComplete([] {
    throw std::runtime_error("script broke");
  });
  // Started after the failing tween and ending in the same frame, so it completes only if the step
  // survives the exception.
  other.Start(0.0f, 1.0f, 0.25f);
  Frames(1);
  EXPECT_EQ(m_Log->Count(LogLevel::Exception), 1u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "script broke"));
  EXPECT_EQ(other.completions, 1);
  EXPECT_EQ(Engine().activeCount(), 0);
}

TEST_F(TweenTest, ATweenOfADestroyedTargetIsKilledQuietly) {
  SceneObject& o = SceneObject::Create("doomed");
  int completions = 0;
  Tween t = tweens::LocalMove(o.transform(), {1, 1, 1}, 1.0f).OnComplete([&] { ++completions; });
  Frames(1);
  Destroy(o);
  Frames(2);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(m_Log->Count(LogLevel::Error) + m_Log->Count(LogLevel::Exception) +
                m_Log->Count(LogLevel::Warning),
            0u);
}

TEST_F(TweenTest, AStaleHandleDoesNotDriveTheRecycledTween) {
  Recorder r;
  Tween old = r.Start(0.0f, 1.0f, 0.25f);
  Frames(2);  // completed, killed and its core back in the pool
  const std::size_t pool = Engine().poolSize();
  Recorder fresh;
  Tween reused = fresh.Start(0.0f, 1.0f, 1.0f);
  // An unchanged pool size shows that no new core was made, so the old handle and the new tween
  // share one. The calls below must still be ignored: the new tween keeps its single loop and its
  // pace.
  EXPECT_EQ(Engine().poolSize(), pool);  // the same core, reused
  EXPECT_FALSE(old.IsActive());
  old.Kill();
  old.Complete();
  old.SetLoops(5);
  EXPECT_TRUE(reused.IsActive());
  EXPECT_EQ(reused.loops(), 1);
  Frames(1);
  ExpectValues(fresh.values, {0.25f});
}

TEST_F(TweenTest, AFreshEngineLeavesOldHandlesInactive) {
  Recorder r;
  Tween t = r.Start(0.0f, 1.0f, 1.0f);
  // The handle outlives the engine it came from, so asking or killing through it must be harmless.
  TweenEngine::ResetCurrent();
  EXPECT_FALSE(t.IsActive());
  t.Kill();
  Frames(2);
  EXPECT_TRUE(r.values.empty());
}

TEST_F(TweenTest, RepeatedStartsAndCompletionsReuseThePool) {
  std::size_t pool = 0;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 500; ++i) {
      tweens::Virtual(0.0f, 1.0f, 0.25f, nullptr);
    }
    Frames(1);
    // All 500 tweens are alive at once in the first round, which sets the pool's size. The later
    // rounds start only after the earlier tweens have ended, so they must find enough free cores.
    if (round == 0) {
      pool = Engine().poolSize();
    }
  }
  EXPECT_GE(pool, 500u);
  EXPECT_EQ(Engine().poolSize(), pool);
}

TEST_F(TweenTest, AutoPlayNoneLeavesNewTweensWaitingForPlay) {
  // Set before the tween is made, since it decides whether a new tween starts playing by itself.
  Engine().setAutoPlay(AutoPlay::None);
  Recorder r;
  Tween t = r.Start(0.0f, 1.0f, 1.0f);
  Frames(1);
  EXPECT_TRUE(r.values.empty());
  t.Play();
  Frames(1);
  ExpectValues(r.values, {0.25f});
}

}  // namespace
}  // namespace engine::testing
