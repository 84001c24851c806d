// The frame: order of phases and lifecycle calls across frames, fixed steps, time and hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loop_fixture.h"

namespace engine::testing {
namespace {

using FrameTest = LoopTest;

TEST_F(FrameTest, OneFrameRunsEveryPhaseInOrder) {
  const FramePhase phases[] = {
      FramePhase::BeginFrame, FramePhase::FixedStep,       FramePhase::AfterUpdate,
      FramePhase::Tweens,     FramePhase::AfterLateUpdate, FramePhase::BeforeGui,
      FramePhase::Gui,        FramePhase::EndOfFrame};
  const char* names[] = {"BeginFrame",      "FixedStep", "AfterUpdate", "Tweens",
                         "AfterLateUpdate", "BeforeGui", "Gui",         "EndOfFrame"};
  for (int i = 0; i < 8; ++i) {
    Runtime::AddHook(phases[i], [name = names[i]] { Note(std::string("hook:") + name); });
  }
  SceneObject& o = SceneObject::Create("c");
  Tracer& tracer = o.AddComponent<Tracer>();
  tracer.RegisterMessage("Ping", [](const std::string& text) { Note("message:" + text); });
  tracer.StartRoutine([]() -> Routine {
    co_await NextFrame{};
    Note("routine:next frame");
    co_await EndOfFrame{};
    Note("routine:end of frame");
  }());
  SendMessage("c", "Ping", "hi");
  TakeJournal();

  Runtime::Step(kDt);
  Destroy(o);  // between frames: goes at the end of the next one
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{
                               "hook:BeginFrame",
                               "message:hi",
                               "c:Start",
                               "c:FixedUpdate",
                               "hook:FixedStep",
                               "c:Update",
                               "hook:AfterUpdate",
                               "routine:next frame",
                               "hook:Tweens",
                               "c:LateUpdate",
                               "hook:AfterLateUpdate",
                               "hook:BeforeGui",
                               "c:OnGui",
                               "hook:Gui",
                               "routine:end of frame",
                               "hook:EndOfFrame",
                               // second frame: the object is destroyed, so it gets no calls
                               // but its OnDisable/OnDestroy at the end
                               "hook:BeginFrame",
                               "hook:FixedStep",
                               "hook:AfterUpdate",
                               "hook:Tweens",
                               "hook:AfterLateUpdate",
                               "hook:BeforeGui",
                               "hook:Gui",
                               "hook:EndOfFrame",
                               "c:OnDisable",
                               "c:OnDestroy",
                           }));
}

// Adds a Tracer on a new object during its first Update, and destroys itself in its third.
class Spawner : public Tracer {
 public:
  int updates = 0;
  void Update() override {
    Tracer::Update();
    ++updates;
    if (updates == 1) {
      SceneObject::Create("late").AddComponent<Tracer>();
    } else if (updates == 3) {
      Destroy(sceneObject());
    }
  }
};

TEST_F(FrameTest, LifecycleAcrossFrames) {
  SceneObject::Create("first").AddComponent<Spawner>();
  EXPECT_EQ(TakeJournal(), (Lines{"first:OnCreate", "first:OnEnable"}));
  Frames(4);
  EXPECT_EQ(TakeJournal(), (Lines{
                               // frame 1: the new component is created and enabled at once
                               // but waits for its Start
                               "first:Start",
                               "first:FixedUpdate",
                               "first:Update",
                               "late:OnCreate",
                               "late:OnEnable",
                               "first:LateUpdate",
                               "first:OnGui",
                               // frame 2: Start before anything else, then creation order
                               "late:Start",
                               "first:FixedUpdate",
                               "late:FixedUpdate",
                               "first:Update",
                               "late:Update",
                               "first:LateUpdate",
                               "late:LateUpdate",
                               "first:OnGui",
                               "late:OnGui",
                               // frame 3: destroyed during its Update; later phases skip it
                               "first:FixedUpdate",
                               "late:FixedUpdate",
                               "first:Update",
                               "late:Update",
                               "late:LateUpdate",
                               "late:OnGui",
                               "first:OnDisable",
                               "first:OnDestroy",
                               // frame 4
                               "late:FixedUpdate",
                               "late:Update",
                               "late:LateUpdate",
                               "late:OnGui",
                           }));
}

TEST_F(FrameTest, DisabledComponentsWaitForStartUntilEnabled) {
  SceneObject& o = SceneObject::Create("c");
  Tracer& t = o.AddComponent<Tracer>();
  t.setEnabled(false);
  Frames(2);
  EXPECT_FALSE(t.hasStarted());
  t.setEnabled(true);
  TakeJournal();
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(),
            (Lines{"c:Start", "c:FixedUpdate", "c:Update", "c:LateUpdate", "c:OnGui"}));
  o.SetActive(false);
  Frames(2);
  EXPECT_EQ(TakeJournal(), (Lines{"c:OnDisable"}));
}

TEST_F(FrameTest, FixedStepsFollowGameTime) {
  struct Case {
    const char* name;
    double dt, fixed, scale;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {"one per frame", 0.02, 0.02, 1, 10, 10}, {"uneven frames", 0.05, 0.02, 1, 2, 5},
      {"short frames", 0.01, 0.02, 1, 10, 5},   {"half speed", 0.02, 0.02, 0.5, 10, 5},
      {"paused", 0.02, 0.02, 0, 10, 0},         {"long stall is capped", 10.0, 0.02, 1, 1, 16},
      {"double speed", 0.02, 0.02, 2, 10, 20},  {"capped, then doubled", 10.0, 0.02, 2, 1, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context perCase;
    int steps = 0;
    Runtime::AddHook(FramePhase::FixedStep, [&] {
      ++steps;
      EXPECT_TRUE(Time::inFixedStep());
      EXPECT_DOUBLE_EQ(Time::deltaTime(), c.fixed);
    });
    Time::setFixedDeltaTime(c.fixed);
    Time::setTimeScale(c.scale);
    Frames(c.frames, c.dt);
    EXPECT_EQ(steps, c.expectedSteps);
    EXPECT_LE(Time::fixedTime(), Time::time() + 1e-9);
  }
}

TEST_F(FrameTest, TimeAdvancesScaledAndUnscaled) {
  Time::setTimeScale(0.5);
  Frames(3);
  EXPECT_EQ(Time::frameCount(), 3);
  EXPECT_NEAR(Time::time(), 0.03, 1e-12);
  EXPECT_NEAR(Time::unscaledTime(), 0.06, 1e-12);
  EXPECT_NEAR(Time::deltaTime(), 0.01, 1e-12);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.02, 1e-12);
  EXPECT_FALSE(Time::inFixedStep());

  Time::setTimeScale(-1);
  Time::setFixedDeltaTime(0);
  EXPECT_EQ(Time::timeScale(), 0.5);
  EXPECT_EQ(Time::fixedDeltaTime(), 0.02);
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 2u);

  Runtime::Step(-5);  // a negative frame time counts as none
  EXPECT_NEAR(Time::time(), 0.03, 1e-12);

  // A long frame is capped to 1/3 s of real time before the scale multiplies it.
  Time::setTimeScale(2.0);
  Runtime::Step(1.0);
  EXPECT_NEAR(Time::deltaTime(), 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0, 1e-12);
  EXPECT_NEAR(Time::time(), 0.03 + 2.0 / 3.0, 1e-12);

  const double wall = Time::realtimeSinceStartup();
  EXPECT_GT(wall, 0.0);
  EXPECT_GE(Time::realtimeSinceStartup(), wall);
}

TEST_F(FrameTest, HooksCanBeRemovedAndFailWithoutStoppingTheFrame) {
  int aCount = 0;
  int lateAdded = 0;
  int selfRemoving = 0;
  int id = 0;
  Runtime::AddHook(FramePhase::AfterUpdate, [] { throw std::runtime_error("hook broke"); });
  id = Runtime::AddHook(FramePhase::AfterUpdate, [&] {
    ++selfRemoving;
    Runtime::RemoveHook(id);
  });
  Runtime::AddHook(FramePhase::AfterUpdate, [&] {
    if (++aCount == 1) {
      Runtime::AddHook(FramePhase::AfterUpdate, [&] { ++lateAdded; });
    }
  });
  Frames(3);
  EXPECT_EQ(aCount, 3);
  EXPECT_EQ(selfRemoving, 1);
  EXPECT_EQ(lateAdded, 2);  // starts with the frame after it was added
  EXPECT_FALSE(Runtime::RemoveHook(id));
  EXPECT_EQ(m_Log->Count(LogLevel::Exception), 3u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "hook broke"));
}

TEST_F(FrameTest, ExceptionsInUpdateAreLoggedAndOthersStillRun) {
  struct Broken : Component {
    void Update() override { throw std::runtime_error("bad update"); }
  };
  SceneObject::Create("broken").AddComponent<Broken>();
  SceneObject::Create("fine").AddComponent<Tracer>();
  TakeJournal();
  Frames(2);
  EXPECT_EQ(m_Log->Count(LogLevel::Exception), 2u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "Update"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "'broken'"));
  const Lines journal = TakeJournal();
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "fine:Update"), 2);
}

TEST_F(FrameTest, FocusChangesReachActiveEnabledComponentsOnce) {
  SceneObject::Create("on").AddComponent<Tracer>();
  SceneObject::Create("disabled").AddComponent<Tracer>().setEnabled(false);
  SceneObject& inactive = SceneObject::Create("inactive");
  inactive.AddComponent<Tracer>();
  inactive.SetActive(false);
  TakeJournal();
  Runtime::SetFocus(true);  // already focused
  Runtime::SetFocus(false);
  Runtime::SetFocus(false);
  Runtime::SetFocus(true);
  EXPECT_EQ(TakeJournal(), (Lines{"on:Blur", "on:Focus"}));
  EXPECT_TRUE(Runtime::focused());
}

TEST_F(FrameTest, StepInsideAFrameIsRefused) {
  int frames = 0;
  Runtime::AddHook(FramePhase::BeginFrame, [&] {
    ++frames;
    EXPECT_TRUE(Runtime::inFrame());
    Runtime::Step(kDt);
  });
  Runtime::Step(kDt);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FALSE(Runtime::inFrame());
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "inside a frame"));
}

// Types that override only some frame calls: each call reaches exactly the components whose
// type overrides it, in creation order, also once a type has left a call's list and for
// components made after that.
class OnlyUpdate : public Component {
 public:
  void Update() override { Note(name() + ":Update"); }
};
class OnlyLate : public Component {
 public:
  void LateUpdate() override { Note(name() + ":LateUpdate"); }
};
class Quiet : public Component {};

TEST_F(FrameTest, EachFrameCallReachesTheTypesThatOverrideItInCreationOrder) {
  SceneObject::Create("a").AddComponent<OnlyUpdate>();
  SceneObject::Create("q").AddComponent<Quiet>();
  SceneObject::Create("b").AddComponent<OnlyLate>();
  Runtime::Step(kDt);
  SceneObject::Create("c").AddComponent<OnlyUpdate>();
  SceneObject::Create("d").AddComponent<OnlyLate>();
  SceneObject& e = SceneObject::Create("e");
  e.AddComponent<Quiet>();
  e.AddComponent<OnlyUpdate>();
  TakeJournal();
  Frames(2);
  const Lines frame = {"a:Update", "c:Update", "e:Update", "b:LateUpdate", "d:LateUpdate"};
  Lines both = frame;
  both.insert(both.end(), frame.begin(), frame.end());
  EXPECT_EQ(TakeJournal(), both);

  // A destroyed one leaves its lists; the others keep their order.
  Destroy(*SceneObject::Find("c"));
  Frames(2);
  TakeJournal();
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"a:Update", "e:Update", "b:LateUpdate", "d:LateUpdate"}));
}

// A component that can leave and rejoin the Update walk, and on its Update flips another one.
class Napper : public Component {
 public:
  void Update() override {
    Note(name() + ":Update");
    if (m_Flip != nullptr) {
      m_Flip->Want(m_FlipTo);
    }
  }
  void Want(bool wanted) { SetFrameCallWanted(FrameCall::Update, wanted); }
  Napper* m_Flip = nullptr;
  bool m_FlipTo = true;
};

TEST_F(FrameTest, IdleComponentsLeaveTheUpdateWalkAndRejoinInCreationOrder) {
  Napper& a = SceneObject::Create("a").AddComponent<Napper>();
  Napper& b = SceneObject::Create("b").AddComponent<Napper>();
  Napper& c = SceneObject::Create("c").AddComponent<Napper>();
  Runtime::Step(kDt);
  TakeJournal();

  b.Want(false);
  EXPECT_FALSE(b.wantsFrameCall(FrameCall::Update));
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"a:Update", "c:Update"}));

  // Disabling and enabling again does not bring an idle one back; asking does, in its place.
  b.setEnabled(false);
  b.setEnabled(true);
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"a:Update", "c:Update"}));
  b.Want(true);
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"a:Update", "b:Update", "c:Update"}));

  // Wanting again while disabled gives nothing until it is enabled.
  b.Want(false);
  b.setEnabled(false);
  b.Want(true);
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"a:Update", "c:Update"}));
  b.setEnabled(true);

  // Changes made during the walk reach later components in the same walk.
  b.Want(false);
  a.m_Flip = &b;
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"a:Update", "b:Update", "c:Update"}));
  a.m_Flip = &c;
  a.m_FlipTo = false;
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"a:Update", "b:Update"}));
}

TEST_F(FrameTest, ALongWalkVisitsExactlyTheWantedComponentsInOrder) {
  // Long runs of idle entries, across the walk's eight-at-a-time reads, with changes made during
  // the walk to entries before and after the running one.
  constexpr int kCount = 29;
  std::vector<Napper*> nappers;
  for (int i = 0; i < kCount; ++i) {
    nappers.push_back(&SceneObject::Create(std::to_string(i)).AddComponent<Napper>());
  }
  Runtime::Step(kDt);
  TakeJournal();
  const auto expected = [&] {
    Lines lines;
    for (Napper* n : nappers) {
      if (n->wantsFrameCall(FrameCall::Update)) {
        lines.push_back(n->name() + ":Update");
      }
    }
    return lines;
  };
  for (const std::vector<int>& wanted : std::vector<std::vector<int>>{
           {}, {0}, {28}, {7, 8}, {15, 16, 17}, {1, 9, 27}, {0, 8, 16, 24, 28}}) {
    for (int i = 0; i < kCount; ++i) {
      nappers[i]->Want(std::find(wanted.begin(), wanted.end(), i) != wanted.end());
    }
    const Lines lines = expected();
    Runtime::Step(kDt);
    EXPECT_EQ(TakeJournal(), lines) << "wanted: " << ::testing::PrintToString(wanted);
  }

  // 9 wakes 26, later in the list: in this walk; then 3, earlier: from the next frame.
  for (Napper* n : nappers) {
    n->Want(false);
  }
  nappers[9]->Want(true);
  nappers[9]->m_Flip = nappers[26];
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"9:Update", "26:Update"}));
  nappers[9]->m_Flip = nappers[3];
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"9:Update", "26:Update"}));
  Runtime::Step(kDt);
  EXPECT_EQ(TakeJournal(), (Lines{"3:Update", "9:Update", "26:Update"}));
}

}  // namespace
}  // namespace engine::testing
