// The services in the real framework start: the action runner first and the event manager
// second, the runner ticked by the entry component once per frame from the frame after Init,
// and both classes reachable by the scripts' init.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/scene.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/runtime.h"
#include "host/core/host_context.h"
#include "host/core/main.h"
#include "host/script/host_setup.h"
#include "host/script/script_host.h"
#include "host/services/action_containers.h"
#include "host/services/action_mgr.h"
#include "host/services/actions.h"
#include "host/services/event_mgr.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = m_Dir.path();
    std::filesystem::create_directories(storage_ / "morna" / "lua");
    // The script has to be on disk before CMain::Init runs luaMain:init. Its init stores the types
    // of two bound functions in the global "seen", which a test reads back.
    std::ofstream(storage_ / "morna" / "lua" / "luaMain.lua") << R"(
configMgr = {}
luaMain = {}
function luaMain:init()
  seen = type(CEventMgr.Instance.RegisterEvent) .. " " .. type(CDelayCallBack.AddDelayCallBack)
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)";
    engine::Application::setPersistentDataPath(storage_.string());
    host::RegisterAllComponents();
    host::SetFrameworkManagers(host::HostFrameworkManagers());
  }
  // TearDown runs before the fixture's members are destroyed, so the script environment is
  // disposed while both contexts still exist.
  void TearDown() override { host::CLuaMgr::Instance()->Dispose(); }

  // Creates the entry component inside the load callback but does not call its Init, so a test can
  // step frames before the framework starts. The return relies on the callback having run by the
  // time LoadScene returns; otherwise main would still be null.
  host::CMain& LoadFirstScene() {
    host::CMain* main = nullptr;
    engine::SceneManager::LoadScene("first", [&](engine::Scene&) {
      main = &engine::SceneObject::Create("Main").AddComponent<host::CMain>();
    });
    return *main;
  }

  morna_test::LogCapture m_Log;  // first: it also hears the teardown
  morna_test::ScratchDir m_Dir;
  engine::Context m_Context;
  // Declared after the engine context, so it is built after it and destroyed before it.
  host::HostContext m_HostContext;
  std::filesystem::path storage_;
};

TEST_F(FrameworkTest, OnlyTheActionRunnerIsTickedByTheEntryComponent) {
  std::vector<std::string> names;
  std::vector<std::string> ticked;
  for (const host::FrameworkManager& m : host::HostFrameworkManagers()) {
    names.push_back(m.name);
    // An empty tick function marks a manager that the entry component does not step.
    if (m.tick) {
      ticked.push_back(m.name);
    }
  }
  // Stops the test here if the list is too short, since names[0] and names[1] are read without a
  // bounds check.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "CActionMgr");
  EXPECT_EQ(names[1], "CEventMgr");
  EXPECT_EQ(names.back(), "CLuaMgr");
  EXPECT_EQ(ticked, std::vector<std::string>{"CActionMgr"});
}

TEST_F(FrameworkTest, TheRunnerIsTickedOncePerFrameFromTheFrameAfterInit) {
  host::CActionMgr* runner = host::CActionMgr::Instance();
  runner->Init();  // so that RunAction is accepted before the framework starts
  int early = 0;
  auto before = host::CSequenceContainer::Allocate();
  before->Append(host::CEventAction::Allocate([&] { ++early; }));
  // Serves as a probe: its event would fire on the runner's first tick, so early stays 0 only if
  // none of the three frames before Init ticks the runner.
  runner->RunAction(before);
  host::CMain& main = LoadFirstScene();
  for (int i = 0; i < 3; ++i) {
    engine::Runtime::Step(0.2);
  }
  EXPECT_EQ(early, 0) << "frames before Init tick nothing";

  main.Init();
  ASSERT_TRUE(main.isInitFramework()) << m_Log->entries().back().message;
  // Both halves are "function" only if the two classes were bound before luaMain:init ran.
  EXPECT_EQ(host::CLuaMgr::Instance()->GetLuaEnv()->Global<std::string>("seen"),
            "function function");
  EXPECT_EQ(host::CEventMgr::Instance()->sceneObject().transform().parent()->sceneObject().name(),
            "MgrRoot");

  // Delay 0.5 at 0.2 s frames: done on the third tick, the event on the fourth.
  int firedAt = 0;
  int frame = 0;
  auto seq = host::CSequenceContainer::Allocate();
  // The callback reads frame by reference, so it records the frame in which it fires rather than
  // the 0 it holds here.
  seq->Append(host::CDelayAction::Allocate(0.5f)).Append(host::CEventAction::Allocate([&] {
    firedAt = frame;
  }));
  runner->RunAction(seq);
  // The delay reaches 0.6 on frame 3, past its 0.5, and the event fires on frame 4. The sequence
  // reports its end one step later, on frame 5, so six frames are enough for the runner to let go
  // of it.
  for (frame = 1; frame <= 6; ++frame) {
    engine::Runtime::Step(0.2);
  }
  EXPECT_EQ(firedAt, 4);
  EXPECT_EQ(runner->runningCount(), 0u);
  EXPECT_EQ(m_Log->Count(engine::LogLevel::Exception), 0u);
}

}  // namespace
