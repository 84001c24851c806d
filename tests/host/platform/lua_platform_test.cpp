/*
 * Runs Lua scripts against the platform SDK bindings, with a fake Java back end recording the
 * calls and supplying the answers. Calls go from Lua through the wrappers to the fake; messages go
 * the other way, sent to a named object and delivered to the Lua callback or listener by stepping
 * a frame. The bindings and the back end have to be in place before a script runs, which SetUp
 * sees to.
 */
#include "host/platform/lua_platform_sdks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/lua/binding.h"
#include "engine/native/java_bridge.h"
#include "fake_java.h"
#include "host/core/host_context.h"
#include "host/platform/platform_sdks.h"
#include "tests/support/log_capture.h"

namespace host {
namespace {

using ::testing::HasSubstr;

class LuaPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BindPlatformSdks(m_Env);
    engine::native::SetJavaBackend(m_Java);
  }
  static void FromJava(const char* object, const char* text) {
    // Followed by a frame, so the message has reached Lua by the time the caller checks for it.
    engine::native::SendFromJava(object, "ListenCallBack", text);
    engine::Runtime::Step(0.02);
  }

  std::shared_ptr<testing::FakeJava> m_Java = std::make_shared<testing::FakeJava>();
  morna_test::LogCapture m_Log;  // first: it also hears the teardown
  engine::LuaEnv m_Env;          // outlives the contexts, which drop its references
  engine::Context m_Context;
  HostContext m_HostContext;
};

TEST_F(LuaPlatformTest, LoginCallbackPairGetsTableAndMessage) {
  // The first registration wins: the second InitSDK call does not replace the callback, so
  // second.got stays nil.
  m_Env.DoString(R"(
      first = {}
      second = {}
      CVeltrixLoginSDK.InitSDK(first, function(t, msg) t.got = msg end)
      CVeltrixLoginSDK.InitSDK(second, function(t, msg) t.got = msg end))");
  FromJava("~CVeltrixLoginSDK", "{\"code\":0}");
  EXPECT_EQ(m_Env.DoString<std::string>("return first.got"), "{\"code\":0}");
  EXPECT_TRUE(m_Env.DoString<bool>("return second.got == nil"));

  // The text "1" from Java becomes a Lua true. GetSDKUserId has no entry in the table, so its null
  // comes back as nil.
  m_Java->answers["IsLogged"] = "1";
  EXPECT_TRUE(m_Env.DoString<bool>("return CVeltrixLoginSDK.IsLogged('google') == true"));
  EXPECT_TRUE(m_Env.DoString<bool>("return CVeltrixLoginSDK.Logout() == nil"));
  EXPECT_TRUE(m_Env.DoString<bool>("return CVeltrixLoginSDK.GetSDKUserId('google') == nil"));
}

TEST_F(LuaPlatformTest, AdvertListenerIsTheObjectUnderThis) {
  // Here the last registration wins, unlike the login callback: the message reaches listener b
  // alone. The method gets its own table as self, which is how the name gets into the log.
  m_Env.DoString(R"(
      log = {}
      local function listener(name)
        return {name = name, listenCallBack = function(self, p) log[#log + 1] = self.name .. ":" .. p end}
      end
      CMaxAdSDK.InitSDK({this = listener("a")})
      CMaxAdSDK.InitSDK({this = listener("b")}))");
  FromJava("~CMaxAdSDK", "closed");
  EXPECT_EQ(m_Env.DoString<std::string>("return table.concat(log, ',')"), "b:closed");

  EXPECT_THAT(
      m_Env.DoString<std::string>("local ok, err = pcall(CTavoniAdSDK.InitSDK, {}); return err"),
      HasSubstr("CTavoniAdSDK.InitSDK: the table has no listener object under \"this\""));
  // The extra parentheses cut pcall's results down to the first one, the success flag.
  EXPECT_FALSE(m_Env.DoString<bool>("return (pcall(CTavoniBannerSDK.InitSDK, nil))"));

  // A listener without listenCallBack fails when a message comes; the failure is logged.
  m_Env.DoString("CTavoniBannerSDK.InitSDK({this = {}})");
  FromJava("~CTavoniBannerSDK", "shown");
  EXPECT_TRUE(m_Log->Contains("no such function listenCallBack"));
}

TEST_F(LuaPlatformTest, WrapperResultsAndFailuresReachScripts) {
  m_Java->answers["GetPhoneNotchScreenHeight"] = "88";
  EXPECT_EQ(m_Env.DoString<int>("return CNativeBridgeSDK.GetPhoneTopHeight()"), 88);
  // Digits followed by other characters are a failure and are not read as 12.
  m_Java->answers["GetPhoneNotchScreenHeight"] = "12ab";
  EXPECT_THAT(m_Env.DoString<std::string>(
                  "local ok, err = pcall(CNativeBridgeSDK.GetPhoneTopHeight); return err"),
              HasSubstr("GetPhoneTopHeight() fail"));

  // Forgets the notch-height calls above, so that the indices below start from zero.
  m_Java->calls.clear();
  m_Env.DoString(R"(
      CTavoniStatisticsSDK.CustomEvent("anything")
      CUMengSDK.CustomEvent("dot_2")
      CMaxAdSDK.ShowAd())");
  // Three script calls make two Java calls: the CTavoniStatisticsSDK event reaches Java not at
  // all.
  ASSERT_EQ(m_Java->calls.size(), 2u);
  EXPECT_EQ(m_Java->calls[0].method, "UmCustomEvent");
  EXPECT_EQ(m_Java->calls[1].method, "showAd");
  EXPECT_EQ(m_Java->calls[1].arg, std::nullopt);
}

}  // namespace
}  // namespace host
