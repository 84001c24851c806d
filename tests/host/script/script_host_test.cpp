/*
 * Runs the Lua host against real module files and checks what passes between engine, C++ and
 * script. Each test writes luaMain.lua, and other modules if needed, into a scratch storage
 * folder, calls Init on the manager to load them, and then steps the engine loop or sends events.
 * Results come back through Lua globals or through the captured log. The files must exist before
 * Init, and the Lua environment exists only between Init and Dispose, so scripts can be queried
 * only in that span.
 */
#include "host/script/script_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/runtime.h"
#include "engine/lua/script_error.h"
#include "host/core/app_const.h"
#include "host/core/host_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

// A Lua main module whose every call appends its name to the global list `calls`.
constexpr const char* kRecordingMain = R"(
calls = {}
local function record(name) return function(self, ...) calls[#calls + 1] = name end end
luaMain = {
  init = record("init"), onUpdate = record("onUpdate"), onCoUpdate = record("onCoUpdate"),
  onFixedUpdate = record("onFixedUpdate"), onLateUpdate = record("onLateUpdate"),
  onBackButtonClick = record("onBackButtonClick"),
}
function luaMain:onApplicationFocus(focus) calls[#calls + 1] = "focus " .. tostring(focus) end
configMgr = {}
function configMgr:getLanguage(id) return "text" .. id end
)";

class ScriptHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(storage_ / "morna" / "lua");
    engine::Application::setPersistentDataPath(storage_.string());
  }
  // This runs before the members are destroyed, so the Lua side is closed while both contexts are
  // still alive. One test has already called Dispose by then, so calling it again must be
  // harmless.
  void TearDown() override {
    if (CLuaMgr* mgr = CLuaMgr::Instance()) {
      mgr->Dispose();
    }
  }

  void WriteModule(const std::string& file, const std::string& source) {
    const auto path = storage_ / "morna" / "lua" / file;
    // The file name may contain a folder, as in "ui/panel.lua", so its parent directory is created
    // too.
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the module is fully on disk
    // before Init reads it. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << source;
  }

  // Needs a main module that defines the global `calls`, and a manager between Init and Dispose,
  // because GetLuaEnv() returns null outside that span.
  std::string Calls() {
    return CLuaMgr::Instance()->GetLuaEnv()->DoString<std::string>(
        "return table.concat(calls, ',')", "probe");
  }

  // storage_ is initialised from this member, so it must be declared first; it is then also
  // destroyed last, after the contexts.
  morna_test::ScratchDir scratch_;
  std::filesystem::path storage_ = scratch_.path();
  morna_test::LogCapture sink_;  // first: it also hears the teardown
  engine::Context m_Context;
  HostContext m_HostContext;
};

TEST_F(ScriptHostTest, InitRunsOnceAndEachFrameForwardsUpdateThenCoUpdate) {
  WriteModule("luaMain.lua", kRecordingMain);
  CLuaMgr* mgr = CLuaMgr::Instance();
  EXPECT_EQ(mgr->sceneObject().name(), "CLuaManager");
  // Instance() creates the component and its scene object, but the Lua environment is not there
  // until Init.
  EXPECT_EQ(mgr->GetLuaEnv(), nullptr);
  mgr->Init();
  EXPECT_EQ(Calls(), "init");

  // Each step of 0.02 s yields one fixed update followed by update, coroutine update and late
  // update, so two steps give the group of four twice.
  engine::Runtime::Step(0.02);
  engine::Runtime::Step(0.02);
  EXPECT_EQ(Calls(),
            "init,onFixedUpdate,onUpdate,onCoUpdate,onLateUpdate,onFixedUpdate,onUpdate,"
            "onCoUpdate,onLateUpdate");
  // The call ends in the script's configMgr:getLanguage, which puts "text" in front of the id.
  EXPECT_EQ(CLuaBridge::GetLanguage(7), "text7");
}

TEST_F(ScriptHostTest, FocusAndBackKeyAreForwardedOnlyWhileRunning) {
  WriteModule("luaMain.lua", kRecordingMain);
  CLuaMgr* mgr = CLuaMgr::Instance();
  mgr->OnBackButtonClick();  // before Init: nothing to call, nothing logged
  EXPECT_EQ(sink_->Count(engine::LogLevel::Exception), 0);
  mgr->Init();
  mgr->OnBackButtonClick();
  engine::Runtime::SetFocus(false);
  // Only one back click is listed: the one sent before Init is dropped, not queued for later.
  EXPECT_EQ(Calls(), "init,onBackButtonClick,focus false");
}

TEST_F(ScriptHostTest, AfterDisposeNothingIsForwarded) {
  WriteModule("luaMain.lua", R"(
count = 0
luaMain = {}
for _, name in ipairs({"init", "onUpdate", "onCoUpdate", "onFixedUpdate", "onLateUpdate",
                       "onBackButtonClick", "onApplicationFocus"}) do
  luaMain[name] = function() count = count + 1 end
end
configMgr = {}
)");
  CLuaMgr* mgr = CLuaMgr::Instance();
  mgr->Init();
  // Taken while the environment is alive, so that the test holds a reference into a Lua state that
  // Dispose then closes.
  engine::LuaTable main = mgr->GetLuaEnv()->Global<engine::LuaTable>("luaMain");
  mgr->Dispose();
  EXPECT_EQ(mgr->GetLuaEnv(), nullptr);
  engine::Runtime::Step(0.02);
  engine::Runtime::SetFocus(false);
  mgr->OnBackButtonClick();
  // With the environment gone, forwarding is judged by the log: a call into the closed state would
  // show up as an exception entry.
  EXPECT_EQ(sink_->Count(engine::LogLevel::Exception), 0);
  EXPECT_THROW(main.Get<int>("x"), engine::ScriptError);  // a held reference fails cleanly
}

TEST_F(ScriptHostTest, AModuleThatOnlyReturnsItsTableFailsInit) {
  // The host looks for a global named luaMain and ignores what the module returns, so a local
  // table is not found.
  WriteModule("luaMain.lua", "local t = {init = function() end}\nreturn t\n");
  EXPECT_THROW(CLuaMgr::Instance()->Init(), engine::ScriptError);
  engine::Runtime::Step(0.02);  // no main object: no calls, no errors
  EXPECT_EQ(sink_->Count(engine::LogLevel::Exception), 0);
}

TEST_F(ScriptHostTest, ModuleNamesAreFileNamesInTheLuaRoot) {
  // Both a file "ui.main.lua" and a file "ui/main.lua" are written, with different texts, so the
  // result shows which one was loaded. A dot stays part of the file name, unlike in standard Lua,
  // where it stands for a folder; only a slash leads into a folder.
  WriteModule("luaMain.lua", R"(
local dotted = require 'ui.main'
local nested = require 'ui/panel'
luaMain = {init = function() result = dotted .. "+" .. nested end}
configMgr = {}
)");
  WriteModule("ui.main.lua", "return 'dotted file'");
  WriteModule("ui/main.lua", "return 'folder file'");
  WriteModule("ui/panel.lua", "return 'panel'");
  CLuaMgr::Instance()->Init();
  EXPECT_EQ(CLuaMgr::Instance()->GetLuaEnv()->Global<std::string>("result"), "dotted file+panel");
}

TEST_F(ScriptHostTest, AMissingModuleLogsItsFullPath) {
  WriteModule("luaMain.lua", "require 'nowhere'\n");
  // The failed require passes out of Init as a ScriptError, besides the log line that names the
  // full path.
  EXPECT_THROW(CLuaMgr::Instance()->Init(), engine::ScriptError);
  const std::string expected =
      "lua file is non-exist : " + (storage_ / "morna" / "lua" / "nowhere.lua").string();
  EXPECT_TRUE(sink_->Contains(engine::LogLevel::Error, expected));
}

TEST_F(ScriptHostTest, AFailingFrameCallIsLoggedWithFileAndLineAndTheGameGoesOn) {
  WriteModule("luaMain.lua", R"(
frames = 0
luaMain = {init = function() end, onCoUpdate = function() end, onLateUpdate = function() end,
           onFixedUpdate = function() end}
function luaMain:onUpdate()
  frames = frames + 1
  if frames == 1 then error("boom") end
end
configMgr = {}
)");
  CLuaMgr::Instance()->Init();
  engine::Runtime::Step(0.02);
  engine::Runtime::Step(0.02);
  // The counter reaches 2 because the second frame calls onUpdate again after the first call
  // failed.
  EXPECT_EQ(CLuaMgr::Instance()->GetLuaEnv()->Global<int>("frames"), 2);
  // This must stop the test on failure, since the next line reads the first log entry.
  ASSERT_EQ(sink_->Count(engine::LogLevel::Exception), 1);
  const engine::LogEntry entry = sink_->entries().front();
  EXPECT_NE(entry.message.find("luaMain.lua:7: boom"), std::string::npos) << entry.message;
  EXPECT_NE(entry.stackTrace.find("luaMain.lua:7"), std::string::npos) << entry.stackTrace;
}

TEST_F(ScriptHostTest, ScriptsReadConstantsAndWriteSettings) {
  // The work is done inside init, so Init has already run it when the globals are read. Assigning
  // GAME_SERVER_URL in Lua changes the C++ static itself, as the check on CAppConst shows.
  WriteModule("luaMain.lua", R"(
luaMain = {init = function()
  seen = CAppConst.APP_NAME .. "|" .. CAppConst.ENCODE_KEY .. "|" .. CAppConst.GAME_FRAME
  CAppConst.GAME_SERVER_URL = "https://set.by.script"
  root = CAppConst.AssetBundleRootPath
  mgrName = CLuaMgr.Instance.sceneObject.name
end}
configMgr = {}
)");
  CLuaMgr::Instance()->Init();
  engine::LuaEnv* env = CLuaMgr::Instance()->GetLuaEnv();
  EXPECT_EQ(env->Global<std::string>("seen"), "morna|plumTide|45");
  EXPECT_EQ(CAppConst::GAME_SERVER_URL, "https://set.by.script");
  EXPECT_EQ(env->Global<std::string>("root"), storage_.string() + "/morna/");
  EXPECT_EQ(env->Global<std::string>("mgrName"), "CLuaManager");  // a component in scripts too
}

}  // namespace
}  // namespace host
