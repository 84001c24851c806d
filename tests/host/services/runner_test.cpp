// The action runner: one pass per frame, newest first, stops outside and inside a pass, the
// container that stops itself and completes in the same pass, and failing steps.
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/host/services/action_fixture.h"

namespace {

using namespace morna_test;
using host::CActionMgr;
using host::CDelayAction;
using host::CEventAction;
using host::CRepeatContainer;
using host::CSequenceContainer;

// A sequence with a single event takes two steps: the first calls fn, the next one finds nothing
// left and completes. Tests that count passes or pooled sequences depend on this extra step.
std::shared_ptr<CSequenceContainer> SequenceOf(std::function<void()> fn) {
  auto seq = CSequenceContainer::Allocate();
  seq->Append(CEventAction::Allocate(std::move(fn)));
  return seq;
}

// A repeat of one event: it completes on the same step that calls the event.
std::shared_ptr<CRepeatContainer> OnceNow(std::function<void()> fn) {
  return CRepeatContainer::Allocate(CEventAction::Allocate(std::move(fn)), 1);
}

using RunnerTest = ActionTest;

// The manager is built here and not initialised, unlike runner_. Step, RunAction and StopAction
// write one error line each, and the refused RunAction adds nothing to the list.
TEST_F(RunnerTest, EveryOperationBeforeInitIsAnErrorLine) {
  CActionMgr fresh;
  auto seq = CSequenceContainer::Allocate();
  fresh.Step(0.02f);
  fresh.RunAction(seq);
  fresh.StopAction(seq);
  EXPECT_EQ(Errors(), 3u);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Error, "CActionMgr Error : not init"));
  EXPECT_EQ(fresh.runningCount(), 0u);
}

TEST_F(RunnerTest, NewestFirstAndAdditionsDuringAPassWaitForTheNextOne) {
  std::vector<std::string> calls;
  auto later = SequenceOf([&] { calls.push_back("added in pass"); });
  runner_->RunAction(SequenceOf([&] { calls.push_back("first"); }));
  runner_->RunAction(SequenceOf([&] {
    calls.push_back("second");
    runner_->RunAction(later);
  }));
  runner_->Step(0.02f);
  // The pass goes from the newest entry to the oldest. The sequence added by "second" is newer
  // than both, yet it is not stepped in the pass that added it.
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
  runner_->Step(0.02f);
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first", "added in pass"}));
  // The two sequences completed on that second pass and went back to their pool.
  EXPECT_EQ(Cached<CSequenceContainer>(), 2);
  runner_->Step(0.02f);
  EXPECT_EQ(runner_->runningCount(), 0u);
  // The sequence added in the first pass called its event in the second and completes in this
  // third one, one pass behind the other two.
  EXPECT_EQ(Cached<CSequenceContainer>(), 3);
}

TEST_F(RunnerTest, TheSameContainerTwiceIsSteppedTwicePerFrame) {
  auto delay = CDelayAction::Allocate(1.0f);
  auto seq = CSequenceContainer::Allocate();
  seq->Append(delay);
  runner_->RunAction(seq);
  runner_->RunAction(seq);
  runner_->Step(0.1f);
  // Two entries of the same container pass on 0.1 s each, so its delay advances 0.2 s per pass.
  EXPECT_FLOAT_EQ(delay->timer(), 0.2f);
  // Once it has gone back to its pool under one entry, the other entry leaves without
  // stepping or handing back what the pool now holds.
  for (int i = 0; i < 6; ++i) {
    // At 0.2 s per pass the 1 s delay is used up around the fifth pass; six more passes leave room
    // for the completion and for the second entry to go.
    runner_->Step(0.1f);
  }
  EXPECT_EQ(runner_->runningCount(), 0u);
  // A second hand-back would put the same object into the pool twice, and two later callers could
  // then be given one container.
  EXPECT_EQ(Cached<CSequenceContainer>(), 1);
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(RunnerTest, StopOutsideAPassRemovesWithoutHandingBack) {
  auto seq = SequenceOf([] {});
  runner_->RunAction(seq);
  runner_->StopAction(seq);
  EXPECT_EQ(runner_->runningCount(), 0u);
  EXPECT_EQ(Cached<CSequenceContainer>(), 0) << "the caller still owns it";
  // The child is still attached, so the stopped sequence was not reset and its owner can run it
  // again.
  EXPECT_EQ(seq->childCount(), 1u);

  // The entry is already gone, so a repeated stop is reported as an error line.
  runner_->StopAction(seq);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Error,
                              "CActionMgr Error : the action is not included in list"));
}

TEST_F(RunnerTest, StopFromInsideAStepRemovesAndHandsBackAfterThePass) {
  auto victim = CSequenceContainer::Allocate();
  victim->Append(CDelayAction::Allocate(10));
  std::shared_ptr<CSequenceContainer> stopper;
  stopper = SequenceOf([&] {
    runner_->StopAction(victim);
    EXPECT_TRUE(runner_->isLocked());
    EXPECT_EQ(Cached<CSequenceContainer>(), 0) << "nothing is handed back inside the pass";
  });
  // The victim is added first and is therefore the older entry; the stopper is stepped before it
  // and asks for the stop while the pass is still running.
  runner_->RunAction(victim);
  runner_->RunAction(stopper);
  runner_->Step(0.02f);
  EXPECT_FALSE(runner_->isLocked());
  EXPECT_EQ(runner_->runningCount(), 1u) << "the stopper still runs; its sequence ends next";
  EXPECT_EQ(Cached<CSequenceContainer>(), 1);
  // Handing back a sequence hands back its children too, here the 10 s delay that had not
  // finished.
  EXPECT_EQ(Cached<CDelayAction>(), 1);
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(RunnerTest, AContainerStoppedInItsOwnStepThatCompletesIsHandedBackOnce) {
  // Declared before it is assigned because the lambda captures it by reference and reads it only
  // when the step runs.
  std::shared_ptr<CRepeatContainer> self;
  // The container now has two reasons to leave in the same pass: the stop it asked for and its own
  // completion. Only one of them may hand it back.
  self = OnceNow([&] { runner_->StopAction(self); });
  host::IActionContainer* const object = self.get();
  runner_->RunAction(self);
  runner_->Step(0.02f);
  EXPECT_EQ(runner_->runningCount(), 0u);
  EXPECT_EQ(Cached<CRepeatContainer>(), 1);
  EXPECT_EQ(Cached<CEventAction>(), 1);
  EXPECT_EQ(Errors(), 0u) << "no second hand-back";
  // Allocating again gives the same address, which shows that the object really went through the
  // pool.
  EXPECT_EQ(CRepeatContainer::Allocate(nullptr, 1).get(), object);
}

TEST_F(RunnerTest, DeferredRemovalLeavesAContainerAllocatedAnewInThePassAlone) {
  // The newest entry stops itself and completes; the older one, stepped after it in the same
  // pass, takes the same object back out of the pool and runs it anew.
  int reusedRuns = 0;
  std::shared_ptr<CRepeatContainer> first;
  std::shared_ptr<CRepeatContainer> reused;
  host::IActionContainer* firstObject = nullptr;
  // Added before first, so it is stepped after it in the pass, when first has already completed
  // and its object lies in the pool.
  auto allocator = SequenceOf([&] {
    auto seq = CSequenceContainer::Allocate();
    // 0.03 s needs two steps of 0.02 s, so the reused container cannot finish early and must
    // survive the clean-up at the end of the first pass.
    seq->Append(CDelayAction::Allocate(0.03f));
    seq->Append(CEventAction::Allocate([&] { ++reusedRuns; }));
    reused = CRepeatContainer::Allocate(seq, 1);
    runner_->RunAction(reused);
  });
  first = OnceNow([&] { runner_->StopAction(first); });
  firstObject = first.get();
  runner_->RunAction(allocator);
  runner_->RunAction(first);
  runner_->Step(0.02f);
  ASSERT_EQ(reused.get(), firstObject) << "the pool handed the same object out again";
  EXPECT_EQ(runner_->runningCount(), 2u) << "the allocator's sequence and the reused repeat";
  // The stop was meant for the container's earlier use. If the deferred removal went by address
  // alone, it would take out the new run and this count would be 1.
  EXPECT_EQ(Cached<CRepeatContainer>(), 0);

  for (int i = 0; i < 5; ++i) {
    runner_->Step(0.02f);
  }
  EXPECT_EQ(reusedRuns, 1) << "the reused container ran to its end";
  EXPECT_EQ(runner_->runningCount(), 0u);
  EXPECT_EQ(Errors(), 0u);
}

TEST_F(RunnerTest, AFailingStepIsOneExceptionLineAndItsContainerLeaves) {
  int otherSteps = 0;
  auto other = CSequenceContainer::Allocate();
  // The 5 s delay keeps this container running beyond the few short steps here, so it leaves only
  // when it is stopped.
  other->Append(CEventAction::Allocate([&] { ++otherSteps; })).Append(CDelayAction::Allocate(5));
  runner_->RunAction(other);
  // Added last, so it throws before the older container has had its turn in the pass.
  runner_->RunAction(SequenceOf([] { throw std::runtime_error("callback failed"); }));
  runner_->Step(0.02f);
  EXPECT_FALSE(runner_->isLocked());
  EXPECT_EQ(Exceptions(), 1u);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Exception, "callback failed"));
  EXPECT_EQ(otherSteps, 1) << "the older container still ran in that pass";
  EXPECT_EQ(runner_->runningCount(), 1u);
  EXPECT_EQ(Cached<CSequenceContainer>(), 1);
  // The failed sequence is handed back with its event, just like one that completed. The other
  // container's event stays with its sequence and is not counted.
  EXPECT_EQ(Cached<CEventAction>(), 1);

  // The runner goes on: stops from later steps still work.
  runner_->RunAction(SequenceOf([&] { runner_->StopAction(other); }));
  // The first of these passes stops the older container; the second lets the stopping sequence
  // itself complete.
  runner_->Step(0.02f);
  runner_->Step(0.02f);
  EXPECT_EQ(runner_->runningCount(), 0u);
  EXPECT_EQ(Exceptions(), 1u);
}

TEST_F(RunnerTest, ATweenActionWhoseTargetWasDestroyedFailsItsStep) {
  auto& go = engine::SceneObject::Create("gone");
  auto seq = CSequenceContainer::Allocate();
  seq->Append(host::CMoveAction::Allocate(&go, {1, 0, 0}, 0.5f, 0));
  runner_->RunAction(seq);
  // The first step starts the tween while the target still exists; the object is destroyed between
  // two steps.
  runner_->Step(0.02f);
  ASSERT_EQ(tweener_->tweens.size(), 1u);
  engine::Destroy(go);
  // The action looks at its target again on this step and throws. The runner turns that into one
  // log line and removes the sequence.
  runner_->Step(0.02f);
  EXPECT_EQ(Exceptions(), 1u);
  EXPECT_TRUE(
      m_Log->Contains(engine::LogLevel::Exception, "CMoveAction: the target has been destroyed"));
  EXPECT_EQ(runner_->runningCount(), 0u);
  // Without the kill the tween would go on working on a transform that no longer exists.
  EXPECT_TRUE(tweener_->tweens.at(1).killed) << "handing the action back kills its tween";
}

}  // namespace
