// Routines: every kind of wait, nesting, ownership (deactivate/destroy stop them), stopping,
// failures, and bodies that are not C++ coroutines.
#include <gtest/gtest.h>

#include <functional>

#include "loop_fixture.h"

namespace engine::testing {
namespace {

// Drives routines frame by frame through Runtime::Step and Frames, and checks the frame in which
// each wait resumes, what stops a routine, and when its body is cleaned up. A started body runs at
// once up to its first wait, inside StartRoutine; later steps come from the frames the test runs.
// Bodies report through references to the test's locals or through Note lines that TakeJournal
// reads back. Coroutine lambdas here take what they need as parameters, not captures: parameters
// are copied into the coroutine's frame, while captures would die with the temporary closure.
class Host : public Component {};

// Counts its destruction, to see when a routine's frame is cleaned up.
struct Guard {
  // Points at a counter in the test, which must outlive the routine that holds the guard.
  int* destroyed;
  // A body that never started has built no Guard, so dropping it adds nothing to the count.
  ~Guard() { ++*destroyed; }
};

class RoutineTest : public LoopTest {
 protected:
  // Each call creates its own scene object, so two hosts in one test can be deactivated, destroyed
  // or kept separately. The name also matters to a test that looks for it in the log.
  Host& MakeHost(const char* name = "host") {
    return SceneObject::Create(name).AddComponent<Host>();
  }
};

TEST_F(RoutineTest, EachWaitResumesInTheExpectedFrame) {
  struct Case {
    const char* name;
    double timeScale;
    // A factory rather than a finished Routine, because the routine has to be made and started
    // inside the case's own Context. The body keeps the reference and writes the frame number
    // through it once its wait is over.
    std::function<Routine(std::int64_t& resumedAt)> make;
    std::int64_t expectedFrame;  // 0: never (within 20 frames)
  };
  const Case cases[] = {
      {"next frame", 1,
       [](std::int64_t& at) -> Routine {
         co_await NextFrame{};
         at = Time::frameCount();
       },
       1},
      {"zero seconds still waits a frame", 1,
       [](std::int64_t& at) -> Routine {
         co_await WaitSeconds{0};
         at = Time::frameCount();
       },
       1},
      {"game seconds", 1,
       [](std::int64_t& at) -> Routine {
         // A step is 0.02 s, so 0.1 s of game time has passed in frame 5.
         co_await WaitSeconds{0.1};
         at = Time::frameCount();
       },
       5},
      {"game seconds at half speed", 0.5,
       [](std::int64_t& at) -> Routine {
         // At half speed a frame adds only 0.01 s of game time, which doubles the wait to 10
         // frames.
         co_await WaitSeconds{0.1};
         at = Time::frameCount();
       },
       10},
      {"unscaled seconds at half speed", 0.5,
       [](std::int64_t& at) -> Routine {
         // Unscaled time still gains 0.02 s a frame, so the time scale does not change the answer.
         co_await WaitUnscaledSeconds{0.1};
         at = Time::frameCount();
       },
       5},
      {"game seconds while paused", 0,
       [](std::int64_t& at) -> Routine {
         // Scale 0 adds no game time at all, so the loop below uses up its 20 steps and the result
         // stays 0.
         co_await WaitSeconds{0.1};
         at = Time::frameCount();
       },
       0},
      {"unscaled seconds while paused", 0,
       [](std::int64_t& at) -> Routine {
         co_await WaitUnscaledSeconds{0.1};
         at = Time::frameCount();
       },
       5},
      {"until", 1,
       [](std::int64_t& at) -> Routine {
         // The routine goes on in the very frame in which the condition first holds, not one
         // later.
         co_await WaitUntil{[] { return Time::frameCount() >= 3; }};
         at = Time::frameCount();
       },
       3},
      {"while", 1,
       [](std::int64_t& at) -> Routine {
         // The condition holds in frames 1 to 3 and first fails in frame 4, which is where the
         // body resumes.
         co_await WaitWhile{[] { return Time::frameCount() < 4; }};
         at = Time::frameCount();
       },
       4},
      {"two in a row", 1,
       [](std::int64_t& at) -> Routine {
         co_await NextFrame{};
         // The wait counts from the moment it is given: 0.02 + 0.04 = 0.06 s, reached in frame 3.
         co_await WaitSeconds{0.04};  // given in frame 1 at time 0.02
         at = Time::frameCount();
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Expected frames are absolute numbers, so each case needs a frame count that begins at zero.
    Context perCase;
    Time::setTimeScale(c.timeScale);
    std::int64_t resumedAt = 0;
    MakeHost().StartRoutine(c.make(resumedAt));
    // Ends at the first resume or after 20 frames. Zero can mean "not yet" because each body waits
    // at least a frame before it writes.
    for (int i = 0; i < 20 && resumedAt == 0; ++i) {
      Runtime::Step(kDt);
    }
    EXPECT_EQ(resumedAt, c.expectedFrame);
  }
}

TEST_F(RoutineTest, StartedInUpdateRunsAtOnceAndResumesAfterTheUpdates) {
  struct Starter : Tracer {
    void Update() override {
      // Traced before the routine starts, so "s:Update" comes ahead of the routine's first line.
      Tracer::Update();
      // Starts the routine once only; later updates just leave their trace.
      if (Time::frameCount() == 1) {
        StartRoutine([]() -> Routine {
          Note("routine:first part");
          // Given during the updates of frame 1, this wait ends in frame 2, after both objects'
          // Update and before their LateUpdate.
          co_await NextFrame{};
          Note("routine:second part");
          // Given in the middle of frame 2, so the end of that same frame still counts.
          co_await EndOfFrame{};
          Note("routine:end of frame");
          co_await EndOfFrame{};  // given at the end of a frame: the next frame's end
          Note("routine:next end of frame");
        }());
      }
    }
  };
  SceneObject::Create("s").AddComponent<Starter>();
  SceneObject::Create("t").AddComponent<Tracer>();
  // Frame 1 runs the first part, frame 2 the second part and its end of frame, and frame 3 the
  // last line.
  Frames(3);
  Lines journal = TakeJournal();
  // Keeps only Update, LateUpdate and the routine's own lines. The test for "On" at index 2 relies
  // on one-letter object names: in a line such as "s:OnEnable" the callback name begins right
  // after "s:".
  std::erase_if(journal, [](const std::string& s) {
    return s.find("FixedUpdate") != std::string::npos || s.find("OnGui") != std::string::npos ||
           s.find("On") == 2 || s.find("Start") != std::string::npos;
  });
  EXPECT_EQ(journal, (Lines{
                         "s:Update",
                         "routine:first part",
                         "t:Update",
                         "s:LateUpdate",
                         "t:LateUpdate",
                         "s:Update",
                         "t:Update",
                         "routine:second part",
                         "s:LateUpdate",
                         "t:LateUpdate",
                         "routine:end of frame",
                         "s:Update",
                         "t:Update",
                         "s:LateUpdate",
                         "t:LateUpdate",
                         "routine:next end of frame",
                     }));
}

// A call that runs to its end adds 2 to steps, one on each side of the wait. The failure comes
// after the second increment, so a failing child counts the same as a good one.
Routine Child(int& steps, bool fail) {
  ++steps;
  co_await NextFrame{};
  ++steps;
  if (fail) {
    throw std::runtime_error("child failed");
  }
}

Routine Immediate(int& steps) {
  ++steps;
  // With no wait in the body, this co_return is what makes the function a coroutine.
  co_return;
}

TEST_F(RoutineTest, AwaitingARoutineRunsItInlineAndSurfacesItsFailure) {
  int steps = 0;
  std::vector<std::int64_t> frames;
  bool caught = false;
  MakeHost().StartRoutine(
      [](int& steps, std::vector<std::int64_t>& frames, bool& caught) -> Routine {
        // The child's first part runs inside the parent's StartRoutine. When the child ends in
        // frame 1, the parent goes on in that same frame, so the first entry is 1.
        co_await Child(steps, false);
        frames.push_back(Time::frameCount());
        co_await Immediate(steps);  // ends without waiting: no frame lost
        frames.push_back(Time::frameCount());
        try {
          // The child throws in frame 2 and the exception comes out of this co_await, where the
          // parent can catch it like one from a plain call.
          co_await Child(steps, true);
        } catch (const std::runtime_error&) {
          caught = true;
        }
        frames.push_back(Time::frameCount());
      }(steps, frames, caught));
  EXPECT_EQ(steps, 1);  // the child started synchronously with its parent
  Frames(3);
  // Two from the first child, one from Immediate and two from the failing child.
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(frames, (std::vector<std::int64_t>{1, 1, 2}));
  EXPECT_TRUE(caught);
  // An exception that the parent catches is not logged; only one that leaves the outermost routine
  // is.
  EXPECT_EQ(m_Log->Count(LogLevel::Exception), 0u);
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutineToEnd) {
  Host& host = MakeHost();
  RoutineHandle worker = host.StartRoutine([]() -> Routine {
    // Frame 2 is at 0.04 s and frame 3 at 0.06 s, so the wait ends in frame 3.
    co_await WaitSeconds{0.05};
    Note("worker done");
  }());
  host.StartRoutine([](RoutineHandle worker) -> Routine {
    // The handle is a parameter of the waiting body, so it lives in that body's frame. The waiter
    // resumes in the frame in which the worker ends.
    co_await worker;
    Note("waiter resumed in frame " + std::to_string(Time::frameCount()));
    co_await worker;  // ended already: goes on at once
    Note("again in frame " + std::to_string(Time::frameCount()));
  }(worker));
  EXPECT_TRUE(worker.running());
  Frames(4);
  EXPECT_FALSE(worker.running());
  EXPECT_EQ(TakeJournal(), (Lines{"worker done", "waiter resumed in frame 3", "again in frame 3"}));
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesForGood) {
  Host& host = MakeHost();
  int destroyed = 0;
  int resumes = 0;
  auto loop = [](int& destroyed, int& resumes) -> Routine {
    // The loop below has no exit, so the guard can go only when the routine's frame is destroyed
    // from outside.
    Guard guard{&destroyed};
    for (;;) {
      co_await NextFrame{};
      ++resumes;
    }
  };
  RoutineHandle h = host.StartRoutine(loop(destroyed, resumes));
  Frames(2);
  EXPECT_EQ(resumes, 2);
  host.sceneObject().SetActive(false);
  host.sceneObject().SetActive(true);  // back on in the same frame: still stopped
  EXPECT_FALSE(h.running());
  Frames(3);
  EXPECT_EQ(resumes, 2);
  EXPECT_EQ(destroyed, 1);

  // Disabling only the component does not stop its routines.
  host.StartRoutine(loop(destroyed, resumes));
  host.setEnabled(false);
  Frames(2);
  // Two resumes from before the deactivation plus two from the new routine, whose component is
  // disabled all the while.
  EXPECT_EQ(resumes, 4);

  // A routine cannot start on an inactive object.
  host.sceneObject().SetActive(false);
  // A refused start gives back an empty handle and logs an error; it does not throw.
  EXPECT_TRUE(host.StartRoutine(loop(destroyed, resumes)).empty());
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "the object is inactive"));
  Frames(1);
  EXPECT_EQ(destroyed, 2);  // the refused one never ran; the stopped one is cleaned up
  EXPECT_EQ(RoutineScheduler::count(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerCleansTheRoutineUpBeforeTheOwnerGoes) {
  // Copies the guard count at the moment of its own OnDestroy, which shows whether the routine's
  // frame had gone by then. Both pointers are unset after AddComponent and must be filled in
  // before the object is destroyed.
  struct Owner : Component {
    int* destroyedBeforeMe;
    int* guardCount;
    void OnDestroy() override { *destroyedBeforeMe = *guardCount; }
  };
  int guards = 0;
  // Stays -1 if OnDestroy never runs, which neither 0 nor 1 could be mistaken for.
  int atOwnerDestroy = -1;
  int resumes = 0;
  SceneObject& o = SceneObject::Create("o");
  Owner& owner = o.AddComponent<Owner>();
  owner.destroyedBeforeMe = &atOwnerDestroy;
  owner.guardCount = &guards;
  owner.StartRoutine([](int& guards, int& resumes) -> Routine {
    Guard g{&guards};
    for (;;) {
      co_await NextFrame{};
      ++resumes;
    }
  }(guards, resumes));
  Runtime::Step(kDt);
  Destroy(o);
  Runtime::Step(kDt);  // destroyed before the routine pass: it never resumes again
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(guards, 1);
  EXPECT_EQ(atOwnerDestroy, 1);  // the routine's frame was gone before OnDestroy ran
  EXPECT_EQ(RoutineScheduler::count(), 0u);
}

TEST_F(RoutineTest, WhileEveryRoutineSleepsWhatEndsOrWakesOneStillActsAtTheNextPass) {
  // A pass after which every routine waits for a time finds nothing to do until one of those
  // times; each of these must still be seen at the next pass.
  struct Case {
    const char* name;
    // Runs between two frames, once the sleeper is waiting. It either ends the sleeper or starts a
    // second routine on the other host.
    std::function<void(Host& sleeper, Host& other, int& woken)> act;
    int destroyedAfter;  // guards of the sleeper gone after the next frame
    int wokenAfter;      // resumes of other routines after the next frame
  };
  const auto sleepAgain = [](int& destroyed) -> Routine {
    Guard guard{&destroyed};
    for (;;) {
      // Ten seconds are 500 frames, so within this test the sleeper never resumes by itself.
      co_await WaitSeconds{10};
    }
  };
  const auto wake = [](int& woken, double seconds) -> Routine {
    co_await WaitSeconds{seconds};
    ++woken;
  };
  const Case cases[] = {
      {"the sleeper's object deactivated",
       [](Host& sleeper, Host&, int&) { sleeper.sceneObject().SetActive(false); }, 1, 0},
      {"the sleeper's object destroyed",
       [](Host& sleeper, Host&, int&) { Destroy(sleeper.sceneObject()); }, 1, 0},
      {"the sleeper stopped", [](Host& sleeper, Host&, int&) { sleeper.StopAllRoutines(); }, 1, 0},
      {"another routine waiting a frame",
       [](Host&, Host& other, int& woken) {
         other.StartRoutine([](int& woken) -> Routine {
           co_await NextFrame{};
           ++woken;
         }(woken));
       },
       0, 1},
      {"another routine waiting less than the frame",
       [&](Host&, Host& other, int& woken) { other.StartRoutine(wake(woken, kDt / 2)); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context perCase;
    Host& sleeper = MakeHost("sleeper");
    // A separate object, so ending the sleeper's object leaves this one able to run routines.
    Host& other = MakeHost("other");
    int destroyed = 0;
    int woken = 0;
    sleeper.StartRoutine(sleepAgain(destroyed));
    // Brings the scheduler to the state under test, where the sleeper's far-off wait is the only
    // one left.
    Frames(3);
    c.act(sleeper, other, woken);
    // Exactly one step: an effect that showed up only later would fail the case.
    Runtime::Step(kDt);
    EXPECT_EQ(destroyed, c.destroyedAfter);
    EXPECT_EQ(woken, c.wokenAfter);
  }
}

TEST_F(RoutineTest, StoppingRoutines) {
  Host& host = MakeHost();
  Host& other = MakeHost("other");
  int a = 0, b = 0, self = 0;
  auto counter = [](int& n) -> Routine {
    for (;;) {
      co_await NextFrame{};
      ++n;
    }
  };
  RoutineHandle ha = host.StartRoutine(counter(a));
  host.StartRoutine(counter(b));
  // The routine needs its own handle, which exists only once StartRoutine has returned, so it gets
  // a pointer to a place that is filled in afterwards.
  RoutineHandle* selfHandle = new RoutineHandle();
  *selfHandle = host.StartRoutine([](int& n, RoutineHandle* me, Host& host) -> Routine {
    // This wait must come first. The part before it runs inside StartRoutine, when the handle has
    // not yet been assigned.
    co_await NextFrame{};
    ++n;
    host.StopRoutine(*me);  // stops itself: the rest of this step still runs
    ++n;
    // The stop takes hold here: the body is not resumed, the last increment never runs and self
    // ends at 2.
    co_await NextFrame{};
    ++n;
  }(self, selfHandle, host));
  Runtime::Step(kDt);
  other.StopRoutine(ha);  // not other's routine: no effect
  EXPECT_TRUE(ha.running());
  host.StopRoutine(ha);
  EXPECT_FALSE(ha.running());
  Runtime::Step(kDt);
  host.StopAllRoutines();
  Runtime::Step(kDt);
  EXPECT_EQ(a, 1);
  // One resume more than a, whose routine was stopped a step earlier.
  EXPECT_EQ(b, 2);
  EXPECT_EQ(self, 2);
  EXPECT_FALSE(selfHandle->running());
  EXPECT_EQ(RoutineScheduler::count(), 0u);
  // Freed last, when no routine is left that could still read through it.
  delete selfHandle;
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
  Host& host = MakeHost();
  RoutineHandle h = host.StartRoutine([]() -> Routine {
    co_await NextFrame{};
    // No parent awaits this routine, so the exception ends it and goes to the log, together with
    // the name of the owning object.
    throw std::runtime_error("routine broke");
  }());
  int fine = 0;
  // Runs on the same host beside the failing routine, to show that one failure stops neither its
  // owner nor its neighbours.
  host.StartRoutine([](int& fine) -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await NextFrame{};
      ++fine;
    }
  }(fine));
  Frames(3);
  EXPECT_FALSE(h.running());
  EXPECT_EQ(fine, 3);
  EXPECT_EQ(m_Log->Count(LogLevel::Exception), 1u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "routine broke"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "'host'"));
}

// A body driven step by step, as a script routine is: it says which wait comes next.
class ScriptedBody : public RoutineBody {
 public:
  ScriptedBody(std::vector<RoutineWait> waits, int* destroyed)
      : m_Waits(std::move(waits)), m_Destroyed(destroyed) {}
  ~ScriptedBody() override { ++*m_Destroyed; }
  // Each call is one step and returns the wait that must pass before the next call. Once the list
  // is used up it returns RoutineFinished, so two waits give three steps, numbered 0 to 2.
  RoutineWait Resume() override {
    Note("body step " + std::to_string(m_Next) + " in frame " + std::to_string(Time::frameCount()));
    // Moving an entry out is fine because the index only grows, so no entry is read twice.
    return m_Next < m_Waits.size() ? std::move(m_Waits[m_Next++]) : RoutineWait{RoutineFinished{}};
  }

 private:
  std::vector<RoutineWait> m_Waits;
  std::size_t m_Next = 0;
  int* m_Destroyed;
};

TEST_F(RoutineTest, PluggableBodiesAreDrivenLikeCoroutines) {
  int destroyed = 0;
  std::vector<RoutineWait> waits;
  waits.emplace_back(NextFrame{});
  waits.emplace_back(WaitSeconds{0.04});
  RoutineHandle h = MakeHost().StartRoutine(
      Routine(std::make_unique<ScriptedBody>(std::move(waits), &destroyed)));
  int calls = 0;
  // The function itself is the body and is called once per step: at the start, in frame 1 and in
  // frame 2, where the third call finishes it.
  MakeHost("fn").StartRoutine(Routine::FromFunction([&]() -> RoutineWait {
    return ++calls < 3 ? RoutineWait{NextFrame{}} : RoutineWait{RoutineFinished{}};
  }));
  Frames(4);
  // Step 0 runs inside StartRoutine. Step 1 follows in frame 1 at 0.02 s, and the 0.04 s wait then
  // ends at 0.06 s, in frame 3.
  EXPECT_EQ(TakeJournal(),
            (Lines{"body step 0 in frame 0", "body step 1 in frame 1", "body step 2 in frame 3"}));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(calls, 3);
}

TEST_F(RoutineTest, RoutinesOfKeptObjectsSurviveASceneChange) {
  auto ticker = [](int& n) -> Routine {
    for (;;) {
      co_await NextFrame{};
      ++n;
    }
  };
  int kept = 0, local = 0;
  Host& manager = MakeHost("MgrRoot");
  KeepAcrossScenes(manager.sceneObject());
  manager.StartRoutine(ticker(kept));
  MakeHost("panel").StartRoutine(ticker(local));
  // Gives both tickers one resume before the scene changes.
  Runtime::Step(kDt);
  SceneManager::LoadScene("level", nullptr);
  Frames(3);
  EXPECT_EQ(kept, 4);
  // No resume after the load: the panel went with its scene before the next routine pass.
  EXPECT_EQ(local, 1);
  EXPECT_EQ(RoutineScheduler::count(), 1u);
}

TEST_F(RoutineTest, ResetDropsRoutinesAndCleansTheirFrames) {
  int destroyed = 0;
  MakeHost().StartRoutine([](int& destroyed) -> Routine {
    Guard g{&destroyed};
    // Never reached in this test, so only the reset can destroy the guard, which was built when
    // the routine started.
    co_await WaitSeconds{100};
  }(destroyed));
  EXPECT_EQ(RoutineScheduler::count(), 1u);
  Runtime::Reset();
  EXPECT_EQ(RoutineScheduler::count(), 0u);
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace engine::testing
