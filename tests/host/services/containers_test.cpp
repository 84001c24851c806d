// Containers and the plain actions stepped directly with fixed frame times: on which step each
// child runs and when each container reports completion.
#include <string>
#include <vector>

#include "tests/host/services/action_fixture.h"

namespace {

using namespace morna_test;
using host::CDelayAction;
using host::CEventAction;
using host::CRepeatContainer;
using host::CRepeatForeverContainer;
using host::CSequenceContainer;
using host::CSpawnContainer;

// Steps `action` `frames` times with `dt`; returns the 1-based steps on which it reported true.
std::vector<int> CompletionSteps(host::IAction& action, int frames, float dt) {
  std::vector<int> done;
  for (int i = 1; i <= frames; ++i) {
    if (action.OnExecute(dt)) {
      done.push_back(i);
    }
  }
  return done;
}

using ContainerTest = ActionTest;

TEST_F(ContainerTest, DelayCompletesOnTheStepThatReachesItsTime) {
  struct Case {
    float delay;
    float dt;
    int firstStep;
  };
  for (Case c : {Case{0.5f, 0.2f, 3}, Case{0.0f, 0.2f, 1}, Case{-1.0f, 0.2f, 1},
                 Case{1.0f, 1.0f / 64, 64}}) {
    auto delay = CDelayAction::Allocate(c.delay);
    int step = 0;
    while (!delay->OnExecute(c.dt) && step < 1000) {
      ++step;
    }
    EXPECT_EQ(step + 1, c.firstStep) << "delay " << c.delay;
    delay->Reset();
    EXPECT_EQ(delay->timer(), 0.0f);
    delay->Dispose();
  }
}

// Frame times that add up exactly in float (sixty steps of 1/60 fall short of 1 s).
TEST_F(ContainerTest, SequenceOfAnEventAndADelayAtSixtyFourFramesASecond) {
  std::vector<int> fired;
  int step = 0;
  auto seq = CSequenceContainer::Allocate();
  seq->Append(CEventAction::Allocate([&] { fired.push_back(step); }))
      .Append(CDelayAction::Allocate(1.0f));
  const float dt = 1.0f / 64;
  std::vector<int> done;
  for (step = 1; step <= 70; ++step) {
    if (seq->OnExecute(dt)) {
      done.push_back(step);
    }
  }
  EXPECT_EQ(fired, std::vector<int>{1});
  // The delay accumulates from step 2 and completes on step 65; the sequence reports one
  // step later, and every step after that.
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.front(), 66);
  EXPECT_EQ(CompletionSteps(*CSequenceContainer::Allocate(), 1, dt), std::vector<int>{1})
      << "an empty sequence completes on its first step";
}

TEST_F(ContainerTest, SpawnCompletesOnTheFrameAfterItsLongestChild) {
  auto shortDelay = CDelayAction::Allocate(0.1f);
  auto longDelay = CDelayAction::Allocate(0.3f);
  auto spawn = CSpawnContainer::Allocate();
  spawn->Append(shortDelay).Append(longDelay);
  // 0.1 completes on step 1, 0.3 on step 3; the spawn on step 4.
  EXPECT_EQ(CompletionSteps(*spawn, 4, 0.1f), std::vector<int>{4});
  EXPECT_FLOAT_EQ(shortDelay->timer(), 0.1f) << "not stepped again after completing";
  EXPECT_FLOAT_EQ(longDelay->timer(), 0.3f);

  spawn->Reset();
  EXPECT_EQ(shortDelay->timer(), 0.0f);
  EXPECT_EQ(CompletionSteps(*spawn, 4, 0.1f), std::vector<int>{4});
  EXPECT_EQ(CompletionSteps(*CSpawnContainer::Allocate(), 1, 0.1f), std::vector<int>{1});
}

TEST_F(ContainerTest, RepeatRunsItsChildCountTimesAndAgainAfterReset) {
  int calls = 0;
  auto repeat = CRepeatContainer::Allocate(CEventAction::Allocate([&] { ++calls; }), 3);
  ASSERT_TRUE(repeat);
  EXPECT_EQ(CompletionSteps(*repeat, 3, 0.02f), std::vector<int>{3});
  EXPECT_EQ(calls, 3);
  repeat->Reset();
  EXPECT_EQ(CompletionSteps(*repeat, 3, 0.02f), std::vector<int>{3});
  EXPECT_EQ(calls, 6);

  for (int count : {0, -2}) {
    int zeroCalls = 0;
    auto none = CRepeatContainer::Allocate(CEventAction::Allocate([&] { ++zeroCalls; }), count);
    EXPECT_EQ(CompletionSteps(*none, 1, 0.02f), std::vector<int>{1});
    EXPECT_EQ(zeroCalls, 0) << "count " << count;
  }
}

TEST_F(ContainerTest, RepeatForeverRestartsItsSequenceTwoFramesAfterEachDelay) {
  std::vector<int> fired;
  int step = 0;
  auto seq = CSequenceContainer::Allocate();
  seq->Append(CEventAction::Allocate([&] { fired.push_back(step); }))
      .Append(CDelayAction::Allocate(0.05f));
  auto forever = CRepeatForeverContainer::Allocate(seq);
  ASSERT_TRUE(forever);
  for (step = 1; step <= 15; ++step) {
    EXPECT_FALSE(forever->OnExecute(0.02f));
  }
  // Event on 1; the delay completes on 4 (0.06); the sequence reports on 5 and is reset; the
  // restarted sequence fires the event on 6.
  EXPECT_EQ(fired, (std::vector<int>{1, 6, 11}));

  forever->Reset();
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Error,
                              "CRepeatForeverContainer Error : dont allow call 'Reset'"));
}

TEST_F(ContainerTest, RefusedNestingLogsAndLeavesTheContainerAlone) {
  auto forever = [] { return CRepeatForeverContainer::Allocate(CDelayAction::Allocate(1)); };
  auto repeat = [] { return CRepeatContainer::Allocate(CDelayAction::Allocate(1), 2); };

  auto seq = CSequenceContainer::Allocate();
  EXPECT_EQ(&seq->Append(forever()), seq.get());
  EXPECT_EQ(seq->childCount(), 0u);
  auto spawn = CSpawnContainer::Allocate();
  spawn->Append(forever());
  EXPECT_EQ(spawn->childCount(), 0u);

  EXPECT_EQ(CRepeatContainer::Allocate(repeat(), 2), nullptr);
  EXPECT_EQ(CRepeatContainer::Allocate(forever(), 2), nullptr);
  EXPECT_EQ(CRepeatForeverContainer::Allocate(repeat()), nullptr);
  EXPECT_EQ(CRepeatForeverContainer::Allocate(forever()), nullptr);

  std::vector<std::string> errors;
  for (const auto& e : m_Log->entries()) {
    if (e.level == engine::LogLevel::Error) {
      errors.push_back(e.message);
    }
  }
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "CSequenceContainer Error : dont allow append CRepeatForeverContainer",
                        "CSpawnNodeContainer Error :dont allow append CRepeatForeverContainer",
                        "CRepeatContainer Error :dont allow allocate CRepeatContainer",
                        "CRepeatContainer Error :dont allow allocate CRepeatForeverContainer",
                        "CRepeatForeverContainer Error :dont allow allocate CRepeatContainer",
                        "CRepeatForeverContainer Error :dont allow allocate "
                        "CRepeatForeverContainer",
                    }));
  // Repeats may hold sequences and spawns, and an empty child is accepted (it fails a step).
  EXPECT_NE(CRepeatContainer::Allocate(CSequenceContainer::Allocate(), 1), nullptr);
  EXPECT_NE(CRepeatForeverContainer::Allocate(CSpawnContainer::Allocate()), nullptr);
  EXPECT_NE(CRepeatContainer::Allocate(nullptr, 1), nullptr);
}

TEST_F(ContainerTest, DisposingASequenceHandsBackTheWholeTree) {
  engine::SceneObject& go = engine::SceneObject::Create("target");
  auto spawn = CSpawnContainer::Allocate();
  spawn->Append(host::CMoveAction::Allocate(&go, {1, 2, 3}, 1, 0))
      .Append(host::CMoveAction::Allocate(&go, {4, 5, 6}, 1, 0));
  auto seq = CSequenceContainer::Allocate();
  seq->Append(spawn);
  ASSERT_EQ(Cached<host::CMoveAction>() + Cached<CSpawnContainer>() + Cached<CSequenceContainer>(),
            0);
  seq->Dispose();
  EXPECT_EQ(Cached<host::CMoveAction>(), 2);
  EXPECT_EQ(Cached<CSpawnContainer>(), 1);
  EXPECT_EQ(Cached<CSequenceContainer>(), 1);
  // Handed back empty, and handed out again first.
  EXPECT_EQ(CSequenceContainer::Allocate().get(), seq.get());
  EXPECT_EQ(seq->childCount(), 0u);
  EXPECT_EQ(seq->index(), 0);

  // A second Dispose of something already cached is refused by its pool.
  auto delay = CDelayAction::Allocate(1);
  delay->Dispose();
  delay->Dispose();
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Error, "recycle obj is null or repeat recycle"));
  EXPECT_EQ(Cached<CDelayAction>(), 1);
}

}  // namespace
