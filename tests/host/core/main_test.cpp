/*
 * Drives the host's startup through the engine loop: a first scene with a CMain in it, managers
 * created on demand under one shared root, and Init, which runs the registered start functions in
 * order. The tests on startup put lambdas in the manager list before the scene is loaded, then
 * step frames and compare what the lambdas recorded, so both the order and the number of calls are
 * checked. Log capture shows which failures were reported.
 */
#include "host/core/main.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/runtime.h"
#include "host/core/framework.h"
#include "host/core/host_context.h"
#include "host/core/mgr_base.h"
#include "tests/support/log_capture.h"

namespace host {
namespace {

class FakeMgrA : public CMgrBase {
 public:
  // The static reference belongs to this one type, so each fake manager has its own slot; the
  // string becomes the name of its scene object.
  static FakeMgrA* Instance() { return InstanceOf(s_Instance, "FakeMgrA"); }
  static inline engine::Ref<FakeMgrA> s_Instance;
};

class FakeMgrB : public CMgrBase {
 public:
  static FakeMgrB* Instance() { return InstanceOf(s_Instance, "FakeMgrB"); }
  static inline engine::Ref<FakeMgrB> s_Instance;
};

class CoreFixture : public ::testing::Test {
 protected:
  // Builds a first scene the way a scene file does: fields are set before OnCreate runs.
  CMain& LoadFirstScene() {
    // Filled in by the builder lambda and dereferenced at the end, so LoadScene has to run the
    // builder before it returns.
    CMain* main = nullptr;
    engine::SceneManager::LoadScene("first", [&](engine::Scene&) {
      auto& canvas = engine::SceneObject::Create("Canvas");
      auto& scaler = canvas.AddComponent<engine::CanvasScaler>();
      auto& entry = engine::SceneObject::Create("Main");
      main = &entry.AddComponent<CMain>();
      main->canvasScaler = &scaler;
    });
    return *main;
  }

  morna_test::LogCapture sink_;  // first: it also hears the teardown
  engine::Context m_Context;
  // Declared last and so destroyed first, while the engine context still exists.
  HostContext m_HostContext;
};

TEST_F(CoreFixture, ManagersShareOnePersistentRootWithAChildEach) {
  EXPECT_EQ(CMgrBase::root(), nullptr);
  FakeMgrA* a = FakeMgrA::Instance();
  ASSERT_NE(CMgrBase::root(), nullptr);
  EXPECT_EQ(CMgrBase::root()->name(), "MgrRoot");
  EXPECT_TRUE(CMgrBase::root()->keptAcrossScenes());
  EXPECT_EQ(CMgrBase::root()->transform().childCount(), 1);
  EXPECT_EQ(a->sceneObject().name(), "FakeMgrA");
  EXPECT_EQ(FakeMgrA::Instance(), a);

  FakeMgrB::Instance();
  EXPECT_EQ(CMgrBase::root()->transform().childCount(), 2);

  // A scene change leaves the managers alone.
  engine::SceneManager::LoadScene("other", [](engine::Scene&) {});
  engine::Runtime::Step(0.02);
  EXPECT_EQ(FakeMgrA::Instance(), a);
}

TEST_F(CoreFixture, AManagerWhoseObjectWasDestroyedIsCreatedAfresh) {
  FakeMgrA* first = FakeMgrA::Instance();
  // The static reference still points at the old manager, yet the next Instance() call has to
  // treat it as gone and build a new one at once.
  engine::Destroy(first->sceneObject());
  FakeMgrA* second = FakeMgrA::Instance();
  EXPECT_NE(second, first);
  // Gives any deferred destruction a frame to finish; the new manager has to survive it and be the
  // root's one remaining child.
  engine::Runtime::Step(0.02);
  EXPECT_EQ(FakeMgrA::Instance(), second);
  EXPECT_EQ(CMgrBase::root()->transform().childCount(), 1);
}

TEST_F(CoreFixture, CreationFitsTheCanvasAndRecordsTheInstance) {
  engine::Application::setDeviceModel("Pixel");
  // Set before the scene loads, because the fit is made while CMain is created. 1536 / 2048 is
  // 0.75 and gives 1; the later 1080 / 1920 is 0.5625 and would give 0, so a repeated fit would
  // show.
  engine::Application::setScreenSize(1536, 2048);
  CMain& main = LoadFirstScene();
  EXPECT_EQ(CMain::Instance(), &main);
  EXPECT_EQ(main.canvasScaler->matchWidthOrHeight(), 1.0f);

  // The fit is made once: a later change of screen size does not re-evaluate it.
  engine::Application::setScreenSize(1080, 1920);
  engine::Runtime::Step(0.02);
  EXPECT_EQ(main.canvasScaler->matchWidthOrHeight(), 1.0f);
}

TEST_F(CoreFixture, InitStartsManagersInOrderOnceAndTicksFromTheNextFrame) {
  std::vector<std::string> calls;
  SetFrameworkManagers({
      {"first", [&] { calls.push_back("init first"); }, [&] { calls.push_back("tick first"); }},
      {"second", [&] { calls.push_back("init second"); }, nullptr},
  });
  CMain& main = LoadFirstScene();
  engine::Runtime::Step(0.02);
  engine::Runtime::Step(0.02);
  EXPECT_TRUE(calls.empty()) << "frames before Init tick nothing";

  main.Init();
  EXPECT_TRUE(main.isInitFramework());
  // The second call logs one error and starts nothing: the final list holds each init once.
  main.Init();
  EXPECT_EQ(sink_->Count(engine::LogLevel::Error), 1);
  EXPECT_TRUE(sink_->Contains(engine::LogLevel::Error, "重复初始化"));

  // Two frames add two ticks of "first"; "second" has a null tick function and is passed over.
  engine::Runtime::Step(0.02);
  engine::Runtime::Step(0.02);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"init first", "init second", "tick first", "tick first"}));
}

TEST_F(CoreFixture, AFailingManagerStopsTheStartBeforeTheFlagIsSet) {
  std::vector<std::string> calls;
  SetFrameworkManagers({
      {"good", [&] { calls.push_back("good"); }, [&] { calls.push_back("tick"); }},
      {"bad", [] { throw std::runtime_error("luaMain.lua:3: boom"); }, nullptr},
      {"never", [&] { calls.push_back("never"); }, nullptr},
  });
  CMain& main = LoadFirstScene();
  // The exception from "bad" ends the start there and goes to the log instead of leaving Init, so
  // "never" is not reached.
  main.Init();
  EXPECT_FALSE(main.isInitFramework());
  EXPECT_EQ(calls, std::vector<std::string>{"good"});
  EXPECT_TRUE(sink_->Contains(engine::LogLevel::Exception, "luaMain.lua:3: boom"));
  // "good" has a tick function, but with the flag unset a frame does not call it.
  engine::Runtime::Step(0.02);
  EXPECT_EQ(calls, std::vector<std::string>{"good"});
}

TEST_F(CoreFixture, AutoStartInitsTheFrameworkOnItsFirstFrame) {
  int inits = 0;
  SetFrameworkManagers({{"m", [&] { ++inits; }, nullptr}});
  CMain& main = LoadFirstScene();
  main.sceneObject().AddComponent<CFrameworkAutoStart>();
  engine::Runtime::Step(0.02);
  EXPECT_TRUE(main.isInitFramework());
  // A second frame must not start the framework again: inits stays at 1, and no "already
  // initialised" error is logged.
  engine::Runtime::Step(0.02);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(sink_->Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace host
