// What scripts see of the game-server client and the notification scheduler: the Lua shapes
// (a table of headers, a reply function, int64 send times) and the error texts, plus the
// scheduler's place in the framework start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/lua/binding.h"
#include "engine/native/java_bridge.h"
#include "fake_java.h"
#include "host/core/host_context.h"
#include "host/platform/lua_platform_sdks.h"
#include "host/platform/platform_sdks.h"
#include "host/script/host_setup.h"
#include "host/util/lua_utility.h"
#include "tests/support/local_http_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using ::testing::HasSubstr;

class LuaPlatformServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BindPlatformSdks(m_Env);
    BindUtility(m_Env);
    engine::native::SetJavaBackend(m_Java);
    engine::Application::setPersistentDataPath(m_Dir.path().string());
    RegisterPlatformComponents();  // also installs CUtility.GetServerTime's forwarding
  }
  // Steps frames until a Lua condition holds, because the replies come back over HTTP while the
  // test runs. It gives up after 5000 rounds of at least 2 ms, so a reply that never comes fails
  // the test after 10 seconds or more instead of hanging it.
  bool FramesUntil(const char* condition) {
    for (int i = 0; i < 5000; ++i) {
      if (m_Env.DoString<bool>(std::string("return ") + condition)) {
        return true;
      }
      engine::Runtime::Step(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::shared_ptr<testing::FakeJava> m_Java = std::make_shared<testing::FakeJava>();
  morna_test::LogCapture m_Log;
  morna_test::ScratchDir m_Dir;
  morna_test::LocalHttpServer m_Server;
  // Declared before the contexts and so destroyed after them, because they may still hold Lua
  // functions.
  engine::LuaEnv m_Env;
  engine::Context m_Context;
  HostContext m_HostContext;
};

TEST_F(LuaPlatformServicesTest, ScriptsLogInAndAskForTheServerTime) {
  std::string headers;
  m_Server.server().Post("/login", [&](const httplib::Request& req, httplib::Response& res) {
    // Written by the request handler; the test reads it only after the reply has been seen in Lua.
    headers = req.get_header_value("A") + "," + req.get_header_value("B");
    res.set_content("welcome", "text/plain");
  });
  m_Server.server().Post("/time", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("t=" + req.body, "text/plain");
  });
  m_Server.Start();
  m_Env.SetGlobal("base", m_Server.Url());
  // The first Login comes before InitSDK and has to fail; pcall keeps the error from ending the
  // script. ok and err are local, so whatever C++ checks later is copied to a global.
  m_Env.DoString(R"(
      owner = {}
      local ok, err = pcall(CVeltrixServerSDK.Login, base .. "/login", {}, "")
      early = err
      CVeltrixServerSDK.InitSDK(owner, function(t, msg) t.got = msg end)
      CVeltrixServerSDK.Login(base .. "/login", {A = "1", B = "2"}, "secret")
      CUtility.GetServerTime(base .. "/time", "42", {}, function(body) time = body end))");
  EXPECT_THAT(m_Env.Global<std::string>("early"),
              HasSubstr("call CVeltrixServerSDK.InitSDK first"));
  // Waits for both replies, since the two requests may finish in either order.
  ASSERT_TRUE(FramesUntil("owner.got ~= nil and time ~= nil"));
  EXPECT_EQ(m_Env.DoString<std::string>("return owner.got"), "LoginSuccess|welcome");
  EXPECT_EQ(m_Env.DoString<std::string>("return time"), "t=42");
  EXPECT_EQ(headers, "1,2");

  m_Env.DoString("CVeltrixServerSDK.UploadGameData(nil); CVeltrixServerSDK.RequestGameData()");
  // Login and GetServerTime go to the HTTP server and not to Java, so these two calls are the
  // whole list.
  ASSERT_EQ(m_Java->calls.size(), 2u);
  EXPECT_EQ(m_Java->calls[0].method, "UploadData");
  // A Lua nil arrives as an absent argument, not as an empty string.
  EXPECT_FALSE(m_Java->calls[0].arg.has_value());
}

TEST_F(LuaPlatformServicesTest, ScriptsKeepNotifications) {
  // 4102444800 is the start of the year 2100 in Unix time. It lies ahead of the clock, so
  // OnExitGame schedules it, and it is above 2147483647, so it would not survive a 32-bit
  // conversion on its way from Lua.
  m_Env.DoString(R"(
      local sdk = CLocalNotificationSDK.Instance
      local ok, err = pcall(sdk.AddNotification, sdk, "p", "1", "t", "b", 0)
      early = err
      sdk:Init()
      ok, err = pcall(sdk.Init, sdk)
      again = err
      sdk:AddNotification("castle", "3", "Castle", "ready", 4102444800)
      sdk:DeleteNotification("none", "0")
      launch = sdk:GetLaunchType()
      sdk:OnExitGame())");
  EXPECT_THAT(m_Env.Global<std::string>("early"), HasSubstr("Must call Initialize() first."));
  EXPECT_THAT(m_Env.Global<std::string>("again"),
              HasSubstr("NotificationsManager already initialized."));
  // No launch data was set, and scripts see that as an empty string and not as nil.
  EXPECT_EQ(m_Env.Global<std::string>("launch"), "");
  EXPECT_TRUE(m_Log.Contains("创建推送计划ready"));
  EXPECT_TRUE(std::filesystem::exists(m_Dir / "notifications.bin"));
}

TEST(FrameworkStartTest, TheSchedulerStartsAfterTheResourcesAndBeforeTheScripts) {
  std::vector<std::string> names;
  for (const FrameworkManager& m : HostFrameworkManagers()) {
    names.push_back(m.name);
  }
  // Gives the position of a name in the start order, or the size of the list when the name is
  // missing.
  const auto at = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // Checked first, because a missing scheduler would get the list size as its position and could
  // pass the next comparison.
  ASSERT_LT(at("CLocalNotificationSDK"), static_cast<long>(names.size()));
  EXPECT_LT(at("CResourceMgr"), at("CLocalNotificationSDK"));
  // The scheduler has to come directly before the script manager, with nothing started in between.
  EXPECT_EQ(at("CLocalNotificationSDK") + 1, at("CLuaMgr"));
}

}  // namespace
}  // namespace host
