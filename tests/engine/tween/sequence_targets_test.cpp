// Sequences whose tweens lose their targets: an endless sequence ends with the objects it moves
// (quietly, as a tween of a destroyed target does), while one that still drives something, or
// that has no target at all, keeps running.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/tween_fixture.h"

namespace engine::testing {
namespace {

// The two halves of a there-and-back motion and the object to destroy to end it.
struct Motion {
  Tween there;
  Tween back;
  Object* doomed = nullptr;
};

Motion MoveObject() {
  SceneObject& o = SceneObject::Create("bobber");
  return {tweens::LocalMove(o.transform(), {2, 0, 0}, 0.5f),
          tweens::LocalMove(o.transform(), {0, 0, 0}, 0.5f), &o};
}

// Only the component goes: its object lives on.
Motion FadeComponent() {
  CanvasGroup& group = SceneObject::Create("panel").AddComponent<CanvasGroup>();
  return {tweens::Fade(group, 0.0f, 0.5f), tweens::Fade(group, 1.0f, 0.5f), &group};
}

Motion SlideRect() {
  SceneObject& o = SceneObject::Create("badge");
  UIRect& rect = *o.SetTransformType<UIRect>();
  return {tweens::AnchorPos(rect, {10, 0}, 0.5f), tweens::AnchorPos(rect, {0, 0}, 0.5f), &o};
}

struct LostTargetCase {
  const char* name;
  std::function<Motion()> start;
  LoopMode mode;
  int framesBeforeDestroy;  // of 0.25 s; the loop is there 0.5 s, back 0.5 s, a 0.5 s pause
  bool nested;              // the motion is a sequence of its own inside the endless one
};

TEST_F(TweenTest, AnEndlessSequenceEndsQuietlyWhenItsTweensLoseTheirTarget) {
  const LostTargetCase cases[] = {
      {"object, going there", MoveObject, LoopMode::Restart, 1, false},
      {"component, in the pause (the rewind finds it)", FadeComponent, LoopMode::Restart, 5, false},
      {"rectangle, running backwards", SlideRect, LoopMode::Yoyo, 7, false},
      {"object, nested sequence", MoveObject, LoopMode::Yoyo, 3, true},
      {"component, nested, second loop", FadeComponent, LoopMode::Restart, 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Motion m = c.start();
    int seqCompletions = 0;
    int seqUpdates = 0;
    int childCompletions = 0;
    int midLoops = 0;
    m.there.OnComplete([&] { ++childCompletions; });
    m.back.OnComplete([&] { ++childCompletions; });
    Tween seq = tweens::Sequence();
    if (c.nested) {
      seq.Append(tweens::Sequence().Append(m.there).Append(m.back));
    } else {
      seq.Append(m.there).Append(m.back);
    }
    seq.AppendInterval(0.5f)
        .InsertCallback(0.75f, [&] { ++midLoops; })
        .SetLoops(-1, c.mode)
        .OnUpdate([&] { ++seqUpdates; })
        .OnComplete([&] { ++seqCompletions; });
    Frames(c.framesBeforeDestroy);
    ASSERT_TRUE(seq.IsActive());
    ASSERT_EQ(Engine().activeCount(), 1);
    Destroy(*m.doomed);
    const int updates = seqUpdates;
    const int childDone = childCompletions;
    const int loops = midLoops;

    Frames(4);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(m.there.IsActive());
    EXPECT_FALSE(m.back.IsActive());
    EXPECT_EQ(Engine().activeCount(), 0);
    EXPECT_EQ(seqUpdates, updates) << "no update after the target went";
    EXPECT_EQ(childCompletions, childDone);
    EXPECT_EQ(midLoops, loops) << "its callbacks end with it";
    EXPECT_EQ(seqCompletions, 0);
    EXPECT_EQ(m_Log->Count(LogLevel::Error) + m_Log->Count(LogLevel::Exception) +
                  m_Log->Count(LogLevel::Warning),
              0u);
    TweenEngine::ResetCurrent();
  }
}

TEST_F(TweenTest, ASequenceKeepsRunningWhatStillHasSomethingToDrive) {
  SceneObject& doomed = SceneObject::Create("doomed");
  SceneObject& kept = SceneObject::Create("kept");
  float value = 0.0f;
  Tween inner = tweens::Sequence()
                    .Append(tweens::LocalMove(doomed.transform(), {4, 0, 0}, 0.5f))
                    .Append(tweens::LocalMove(doomed.transform(), {0, 0, 0}, 0.5f));
  Tween seq = tweens::Sequence();
  seq.Insert(0.0f, inner)
      .Insert(0.0f, tweens::LocalMove(kept.transform(), {2, 0, 0}, 0.5f).SetEase(EaseType::Linear))
      .Insert(0.5f, tweens::LocalMove(kept.transform(), {0, 0, 0}, 0.5f).SetEase(EaseType::Linear))
      .Insert(0.0f, tweens::To(&value, 1.0f, 1.0f).SetEase(EaseType::Linear))
      .SetLoops(-1);
  Frames(1);
  Destroy(doomed);
  const float expected[] = {2, 1, 0, 1, 2, 1, 0, 1};  // from 0.5 s on
  for (float x : expected) {
    Frames(1);
    EXPECT_NEAR(kept.transform().localPosition().x, x, 1e-4f);
  }
  EXPECT_FALSE(inner.IsActive()) << "the part that lost its target ends";
  EXPECT_TRUE(seq.IsActive());
  EXPECT_NEAR(value, 0.25f, 1e-4f) << "the value tween loops on";

  // A value tween has no target to lose: once the other object goes too it still runs.
  Destroy(kept);
  Frames(4);
  EXPECT_TRUE(seq.IsActive());
  EXPECT_NEAR(value, 0.25f, 1e-4f);
  seq.Kill();
}

TEST_F(TweenTest, ASequenceWithoutTargetsRunsOnWhateverIsDestroyed) {
  int ticks = 0;
  int innerTicks = 0;
  Tween seq = tweens::Sequence();
  seq.AppendCallback([&] { ++ticks; })
      .AppendInterval(0.5f)
      .Append(tweens::Sequence().AppendInterval(0.25f).AppendCallback([&] { ++innerTicks; }))
      .SetLoops(-1);
  // A tween of an object that goes runs beside it and ends alone.
  SceneObject& o = SceneObject::Create("other");
  Tween move = tweens::LocalMove(o.transform(), {1, 0, 0}, 10.0f).SetLoops(-1);
  Frames(1);
  Destroy(o);
  Frames(10);  // 2.75 s: four loops of 0.75 s begun, three ended
  EXPECT_FALSE(move.IsActive());
  EXPECT_TRUE(seq.IsActive());
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(innerTicks, 3);
  EXPECT_EQ(Engine().activeCount(), 1);
}

}  // namespace
}  // namespace engine::testing
