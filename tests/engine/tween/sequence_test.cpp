/*
 * Drives sequences and paths frame by frame and checks what they move and when their callbacks
 * run. The sequence tests build a timeline from tweens, intervals and callbacks, then step it in
 * 0.25 s frames, so each part is expected in a known frame. Where callback order matters, a
 * recorder notes the name and frame of every call, and the whole list is compared at once. The
 * path tests follow an object through given points, or query a path directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tween_fixture.h"

namespace engine::testing {
namespace {

// Records "name@frame" for every callback, so the frame each one ran in can be checked.
struct Timeline {
  std::vector<std::string> events;
  // Counts from 1: it is raised before each step, so a callback in the first step is noted as
  // "@1".
  int frame = 0;
  // The callback keeps a pointer to this Timeline, which must stay in place as long as a tween can
  // call it. The frame is read when the callback runs, not when it is made.
  std::function<void()> Mark(std::string name) {
    return [this, name] { events.push_back(name + "@" + std::to_string(frame)); };
  }
  // Used instead of the fixture's Frames, which would step the engine but leave the frame count
  // behind.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      Runtime::Step(0.25);
    }
  }
};

TEST_F(TweenTest, SequenceRunsItsPartsAtTheirTimes) {
  Timeline line;
  float a = 0.0f;
  float b = 0.0f;
  Tween ta = tweens::To(&a, 1.0f, 0.5f).SetEase(EaseType::Linear).OnComplete(line.Mark("a"));
  Tween tb = tweens::To(&b, 1.0f, 0.5f).SetEase(EaseType::Linear).OnComplete(line.Mark("b"));
  Tween seq = tweens::Sequence();
  seq.Append(ta)                         // 0 .. 0.5
      .AppendInterval(0.5f)              // .. 1.0
      .AppendCallback(line.Mark("cb1"))  // at 1.0
      .Insert(0.25f, tb)                 // 0.25 .. 0.75
      .InsertCallback(0.5f, line.Mark("cb0"))
      .PrependInterval(0.25f)  // everything 0.25 s later; 1.25 in all
      .OnComplete(line.Mark("seq"));
  // The appended parts take 0.5 + 0.5 = 1.0 s, the inserted tween ends inside them at 0.75, and
  // the prepended interval adds 0.25.
  EXPECT_FLOAT_EQ(seq.duration(), 1.25f);
  EXPECT_FALSE(ta.IsPlaying());  // the sequence drives it now

  line.Frames(1);  // t = 0.25: nothing has begun
  EXPECT_FLOAT_EQ(a, 0.0f);
  line.Frames(1);  // 0.5
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  line.Frames(1);  // 0.75
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  line.Frames(3);  // 1.0, 1.25, then nothing
  EXPECT_FLOAT_EQ(b, 1.0f);
  // Every time has moved by 0.25 s: "a" ends and cb0 sits at 0.75, frame 3; "b" ends at 1.0, frame
  // 4; cb1 sits at 1.25, frame 5, and runs before the sequence's own completion.
  EXPECT_EQ(line.events, (std::vector<std::string>{"a@3", "cb0@3", "b@4", "cb1@5", "seq@5"}));
  EXPECT_FALSE(seq.IsActive());
  EXPECT_FALSE(ta.IsActive());  // children go with their sequence
}

TEST_F(TweenTest, ACallbackAtTheStartRunsInTheFirstStep) {
  Timeline line;
  Tween seq = tweens::Sequence();
  seq.AppendCallback(line.Mark("first")).AppendInterval(0.5f).AppendCallback(line.Mark("last"));
  line.Frames(3);
  EXPECT_EQ(line.events, (std::vector<std::string>{"first@1", "last@2"}));
}

TEST_F(TweenTest, EndlessSequenceRepeatsThereAndBack) {
  SceneObject& o = SceneObject::Create("bobber");
  Transform& t = o.transform();
  Tween seq = tweens::Sequence();
  seq.Append(tweens::LocalMove(t, {2, 0, 0}, 0.5f).SetEase(EaseType::Linear))
      .Append(tweens::LocalMove(t, {0, 0, 0}, 0.5f).SetEase(EaseType::Linear))
      .SetLoops(-1);
  // One loop is four frames, and each frame moves x by 1. The second move starts from where the
  // first one left the object.
  const float expected[] = {1, 2, 1, 0, 1, 2, 1, 0, 1};
  for (float x : expected) {
    Frames(1);
    EXPECT_NEAR(t.localPosition().x, x, 1e-4f);
  }
  EXPECT_TRUE(seq.IsActive());
  seq.Kill();
  Frames(1);
  EXPECT_NEAR(t.localPosition().x, 1.0f, 1e-4f);
}

// The way back passes 0.25 s again in frame 3, so the callback runs a second time.
TEST_F(TweenTest, YoyoSequenceRunsItsCallbacksBothWays) {
  Timeline line;
  float v = 0.0f;
  Tween seq = tweens::Sequence();
  seq.Append(tweens::To(&v, 1.0f, 0.5f).SetEase(EaseType::Linear))
      .InsertCallback(0.25f, line.Mark("mid"))
      .SetLoops(2, LoopMode::Yoyo);
  line.Frames(2);
  EXPECT_FLOAT_EQ(v, 1.0f);
  line.Frames(1);
  EXPECT_FLOAT_EQ(v, 0.5f);
  line.Frames(1);
  EXPECT_FLOAT_EQ(v, 0.0f);
  EXPECT_EQ(line.events, (std::vector<std::string>{"mid@1", "mid@3"}));
}

TEST_F(TweenTest, SequencesRefuseTweensAlreadyPlayingOrTaken) {
  float v = 0.0f;
  Tween running = tweens::To(&v, 1.0f, 1.0f);
  // This frame sets the tween going; a tween not yet stepped could still be appended.
  Frames(1);
  Tween child = tweens::To(&v, 1.0f, 1.0f);
  Tween first = tweens::Sequence().Append(child);
  Tween second = tweens::Sequence().Append(child).Append(running);
  EXPECT_FLOAT_EQ(first.duration(), 1.0f);
  EXPECT_FLOAT_EQ(second.duration(), 0.0f);
  EXPECT_EQ(m_Log->Count(LogLevel::Warning), 2u);
}

// Both callbacks sit at time 0, so the kill must take effect between two callbacks of the same
// step.
TEST_F(TweenTest, KillingTheSequenceFromItsOwnCallbackStopsIt) {
  Timeline line;
  Tween seq = tweens::Sequence();
  seq.AppendCallback([&] { seq.Kill(); }).AppendCallback(line.Mark("never")).AppendInterval(1.0f);
  line.Frames(2);
  EXPECT_TRUE(line.events.empty());
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, PathsPassThroughTheirPoints) {
  const std::vector<Vector3> points = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  for (PathType type : {PathType::Linear, PathType::CatmullRom}) {
    SCOPED_TRACE(static_cast<int>(type));
    TweenEngine::ResetCurrent();
    SceneObject& o = SceneObject::Create("flyer");
    o.transform().setPosition({0, 0, 0});
    tweens::Path(o.transform(), points, 1.0f, type, PathMode::Full3D, 10).SetEase(EaseType::Linear);
    float nearest[3] = {1e9f, 1e9f, 1e9f};
    // The linear path is 6 units long, so 200 steps sample it every 0.03 units, close enough for
    // the 0.05 limit below.
    for (int i = 0; i < 200; ++i) {
      Runtime::Step(1.0 / 200);
      for (int p = 0; p < 3; ++p) {
        nearest[p] = std::min(nearest[p], Vector3::Distance(o.transform().position(), points[p]));
      }
    }
    for (float d : nearest) {
      EXPECT_LT(d, 0.05f);
    }
    ExpectNear(o.transform().position(), points.back());
  }
}

TEST_F(TweenTest, LinearPathKeepsAConstantSpeedAndTwoDimensionalModesHoldAnAxis) {
  TweenPath path;
  path.Set({{3, 0, 0}, {3, 1, 0}}, PathType::Linear, 10);
  path.Build({0, 0, 0});
  EXPECT_FLOAT_EQ(path.length(), 4.0f);
  // The path is 3 + 1 = 4 units long, so 0.75 of it is 3 units, the corner, and 0.875 is 3.5
  // units, half way up the second leg.
  ExpectNear(path.At(0.75f), {3, 0, 0});
  ExpectNear(path.At(0.875f), {3, 0.5f, 0});

  SceneObject& o = SceneObject::Create("walker");
  o.transform().setPosition({0, 5, 0});
  tweens::Path(o.transform(), {{4, 0, 4}}, 0.5f, PathType::Linear, PathMode::TopDown2D);
  Frames(2);
  // The target's y is 0, but the top-down mode keeps the object's own y of 5.
  ExpectNear(o.transform().position(), {4, 5, 4});
}

}  // namespace
}  // namespace engine::testing
