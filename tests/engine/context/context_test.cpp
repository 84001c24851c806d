/*
 * Checks that a Context owns the engine's state and that the static calls work on the innermost
 * living one. A nested Context starts from defaults, and its end brings the outer one back
 * unchanged. Teardown runs callbacks and drops routines and hooks, and states shut down in reverse
 * order of creation. Journal and Order are function statics outside any Context, so they can be
 * read after one is gone, and the tests that use them clear them first.
 */
#include "engine/context/context.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "tests/support/log_capture.h"

namespace engine {
namespace {

std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Noted : public Component {
 public:
  void OnDestroy() override { Journal().push_back(name() + ":OnDestroy"); }
};

// The routine never finishes by itself, so a count of zero later on must come from the teardown.
Routine Forever() {
  for (;;) {
    co_await NextFrame{};
  }
}

TEST(ContextTest, AFreshContextStartsFromTheDefaultsAndTheOuterOneComesBack) {
  Context outer;
  // Version, time scale and frame count all get values that differ from the defaults, so a leak in
  // either direction between the contexts would be seen.
  Application::setVersion("9.9");
  Time::setTimeScale(0.5);
  SceneObject& kept = SceneObject::Create("outer object");
  const Ref<SceneObject> keptRef(&kept);
  Runtime::Step(0.1);
  {
    Context inner;
    EXPECT_EQ(&Context::current(), &inner);
    EXPECT_EQ(Application::version(), "1.0.0");
    EXPECT_EQ(Time::timeScale(), 1.0);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(SceneObject::Find("outer object"), nullptr);
    SceneObject::Create("inner object");
    Runtime::Step(0.1);
    EXPECT_EQ(Time::frameCount(), 1);
  }
  EXPECT_EQ(&Context::current(), &outer);
  EXPECT_EQ(Application::version(), "9.9");
  EXPECT_EQ(Time::timeScale(), 0.5);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_EQ(SceneObject::Find("inner object"), nullptr);
  // The Ref taken before the inner context existed must still find the same object, although
  // another object was created in between.
  EXPECT_EQ(keptRef.get(), &kept);
}

TEST(ContextTest, TeardownDestroysEveryObjectWithItsCallbacksAndDropsRoutinesAndHooks) {
  morna_test::LogCapture log;
  Journal().clear();
  Ref<SceneObject> object;
  // The hook captures this counter by reference, so it is declared outside the inner scope and
  // outlives the context.
  int hookRuns = 0;
  {
    Context context;
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    SceneObject& o = SceneObject::Create("a");
    Noted& noted = o.AddComponent<Noted>();
    RoutineScheduler::Start(noted, Forever());
    Runtime::AddHook(FramePhase::AfterUpdate, [&] { ++hookRuns; });
    Input::EnsureInstalled();
    Runtime::Step(0.02);
    object = &o;
    EXPECT_EQ(RoutineScheduler::count(), 1u);
  }
  EXPECT_EQ(Journal(), std::vector<std::string>{"a:OnDestroy"});
  EXPECT_TRUE(object.get() == nullptr);
  EXPECT_EQ(hookRuns, 1);
  // A hook that had survived would raise the counter to 2 here.
  Runtime::Step(0.02);  // the outer context has none of them
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(RoutineScheduler::count(), 0u);
  EXPECT_EQ(log->Count(LogLevel::Error) + log->Count(LogLevel::Exception), 0u);
}

std::vector<std::string>& Order() {
  static std::vector<std::string> order;
  return order;
}

struct Older {
  void Shutdown() { Order().push_back("older shutdown"); }
  ~Older() { Order().push_back("older freed"); }
};
struct Younger {
  // Asking for Older in the constructor creates it before Younger is complete, so the test below
  // gets both states by requesting one. Reverse order then lets Younger shut down while Older
  // still works.
  Younger() { CurrentState<Older>(); }  // needs Older during its teardown
  void Shutdown() { Order().push_back("younger shutdown"); }
  ~Younger() { Order().push_back("younger freed"); }
};

TEST(ContextTest, StatesTearDownYoungestFirstAndAllShutDownBeforeAnyIsFreed) {
  Order().clear();
  {
    Context context;
    CurrentState<Younger>();
  }
  EXPECT_EQ(Order(), (std::vector<std::string>{"younger shutdown", "older shutdown",
                                               "younger freed", "older freed"}));
}

struct Counted {
  // Atomic because, if the guard against double creation failed, several threads would run the
  // constructor at once.
  static inline std::atomic<int> made{0};
  Counted() { ++made; }
  int value = 7;
};

TEST(ContextTest, ThreadsAskingAtOnceShareOneState) {
  Context context;
  Counted::made = 0;
  std::vector<std::thread> threads;
  std::atomic<int> sum{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] { sum += context.Get<Counted>().value; });
  }
  for (auto& t : threads) {
    t.join();
  }
  EXPECT_EQ(Counted::made.load(), 1);
  // Eight threads each add 7, so 56 also shows that each of them saw an initialised value.
  EXPECT_EQ(sum.load(), 56);
}

}  // namespace
}  // namespace engine
