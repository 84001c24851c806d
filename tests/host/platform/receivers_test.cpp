/*
 * Checks how messages from the Java side reach script callbacks through receiver objects found by
 * name, and how long those objects live. Each test calls an InitSDK, sends text to an object and
 * method name, runs a frame so that it is delivered, then looks at the captured strings, the live
 * receivers or the log. Most tests run against the fake backend installed by the fixture, while
 * the last one replaces it with the desktop simulator. The order matters: a check made before the
 * frame has run would not see the message yet.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/native/java_bridge.h"
#include "engine/native/java_simulator.h"
#include "fake_java.h"
#include "host/core/host_context.h"
#include "host/platform/platform_sdks.h"
#include "tests/support/host_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using ::testing::ElementsAre;

// Live objects of that name among the roots of every loaded scene and the persistent scene.
int CountObjects(std::string_view name) {
  int n = 0;
  // Only root objects are compared, so a receiver placed under another object would not be
  // counted.
  auto countIn = [&](const engine::Scene& scene) {
    for (const auto& root : scene.roots()) {
      n += (!root->isDestroyed() && root->name() == name) ? 1 : 0;
    }
  };
  for (std::size_t i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    countIn(*engine::SceneManager::GetSceneAt(i));
  }
  // The persistent scene is visited on its own. If the indexed loop covered it too, an object
  // living there would count twice and the expected 1 would become 2.
  countIn(engine::SceneManager::persistentScene());
  return n;
}

// Loads a scene that starts empty and runs the frame that completes the change, so callers can
// count objects as soon as this returns.
void ChangeScene() {
  engine::SceneManager::LoadScene("next", [](engine::Scene&) {});
  engine::Runtime::Step(0.02);  // the old scene's objects go at the end of this frame
}

class ReceiverTest : public morna_test::HostTest {
 protected:
  void SetUp() override { engine::native::SetJavaBackend(std::make_shared<testing::FakeJava>()); }
  // A message from the Java side, delivered by the next frame.
  static void FromJava(const char* object, const char* method, const char* text) {
    engine::native::SendFromJava(object, method, text);
    engine::Runtime::Step(0.02);
  }
};

TEST_F(ReceiverTest, SecondLoginInitChangesNothingAndTheReceiverSurvivesSceneChanges) {
  std::vector<std::string> first;
  std::vector<std::string> second;
  CVeltrixLoginSDK::InitSDK(ScriptCallbackPair([&](const std::string& m) { first.push_back(m); }));
  // The second pair writes to its own vector, so an empty `second` at the end proves that the
  // first pair stayed in force.
  CVeltrixLoginSDK::InitSDK(ScriptCallbackPair([&](const std::string& m) { second.push_back(m); }));
  EXPECT_EQ(CountObjects("~CVeltrixLoginSDK"), 1);

  FromJava("~CVeltrixLoginSDK", "ListenCallBack", "{\"code\":0}");
  ChangeScene();
  EXPECT_EQ(CountObjects("~CVeltrixLoginSDK"), 1);
  FromJava("~CVeltrixLoginSDK", "ListenCallBack", "after scene change");

  EXPECT_THAT(first, ElementsAre("{\"code\":0}", "after scene change"));
  EXPECT_TRUE(second.empty());
}

TEST_F(ReceiverTest, EachAdvertInitAddsAReceiverAndTheLatestListenerGetsMessages) {
  std::vector<std::string> first;
  std::vector<std::string> second;
  std::vector<std::string> banner;
  CMaxAdSDK::InitSDK(ScriptListener([&](const std::string& m) { first.push_back(m); }));
  // Both receivers now bear the same name, yet the message below must arrive once, and at the
  // later listener only.
  CMaxAdSDK::InitSDK(ScriptListener([&](const std::string& m) { second.push_back(m); }));
  CTavoniBannerSDK::InitSDK(ScriptListener([&](const std::string& m) { banner.push_back(m); }));
  EXPECT_EQ(CountObjects("~CMaxAdSDK"), 2);
  EXPECT_EQ(CountObjects("~CTavoniBannerSDK"), 1);

  FromJava("~CMaxAdSDK", "ListenCallBack", "rewarded");
  FromJava("~CTavoniBannerSDK", "ListenCallBack", "shown");
  EXPECT_TRUE(first.empty());
  EXPECT_THAT(second, ElementsAre("rewarded"));
  EXPECT_THAT(banner, ElementsAre("shown"));

  // Advert receivers belong to the scene of their InitSDK.
  ChangeScene();
  EXPECT_EQ(CountObjects("~CMaxAdSDK"), 0);
  EXPECT_EQ(CountObjects("~CTavoniBannerSDK"), 0);
  // No object bears this name any more. The message is dropped with a warning that names the
  // target, and `second` keeps its single entry.
  FromJava("~CMaxAdSDK", "ListenCallBack", "lost");
  EXPECT_THAT(second, ElementsAre("rewarded"));
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Warning, "~CMaxAdSDK"));
}

TEST_F(ReceiverTest, ScriptErrorsInADeliveryAreLoggedAndLaterMessagesStillArrive) {
  int calls = 0;
  CTavoniAdSDK::InitSDK(ScriptListener([&](const std::string& m) {
    // Counted before the throw, so the failing delivery is included: "bad" makes 1 and "good"
    // makes 2.
    ++calls;
    if (m == "bad") {
      throw std::runtime_error("no such function listenCallBack");
    }
  }));
  FromJava("~CTavoniAdSDK", "ListenCallBack", "bad");
  FromJava("~CTavoniAdSDK", "ListenCallBack", "good");
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(m_Log->Contains("no such function listenCallBack"));
}

TEST_F(ReceiverTest, BackKeyRunsTheInstalledHandler) {
  CNativeBridgeSDK::InitSDK();
  FromJava("~CNativeBridgeSDK", "OnKeyDownEvent", "");  // no handler yet: nothing happens
  int presses = 0;
  SetBackButtonHandler([&] { ++presses; });
  FromJava("~CNativeBridgeSDK", "OnKeyDownEvent", "");
  EXPECT_EQ(presses, 1);

  // A further InitSDK adds a receiver here, as with the adverts and unlike the login, so 1 + 1
  // gives 2 until the scene goes.
  CNativeBridgeSDK::InitSDK();
  EXPECT_EQ(CountObjects("~CNativeBridgeSDK"), 2);
  ChangeScene();
  EXPECT_EQ(CountObjects("~CNativeBridgeSDK"), 0);
}

// The whole path on the desktop simulator: a login call answered by the simulation file with
// a message to the login receiver two frames later.
TEST_F(ReceiverTest, SimulatedLoginAnswersThroughTheReceiver) {
  namespace fs = std::filesystem;
  // Takes out the FakeJava set in SetUp, so that the calls below are answered from the simulation
  // file.
  engine::native::SetJavaBackend(nullptr);
  const morna_test::ScratchDir scratch;
  const fs::path sim = scratch / "login-sim.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // LoadSimulation reads the file.
  std::ofstream(sim) << R"({"com.sdk.login.LoginBridge": {
      "IsLogged": {"return": "1"},
      "Login": {"messages": [{"object": "~CVeltrixLoginSDK", "method": "ListenCallBack",
                              "text": {"code": 0}, "after": 2}]}}})";
  ASSERT_EQ(engine::native::LoadSimulation(sim).error(), "");
  fs::remove(sim);

  std::vector<std::string> got;
  CVeltrixLoginSDK::InitSDK(ScriptCallbackPair([&](const std::string& m) { got.push_back(m); }));
  CVeltrixLoginSDK::Login("google");
  // With "after" at 2, the first frame must deliver nothing and the second must deliver the
  // message. The JSON object given as "text" arrives as compact text, without the space after the
  // colon.
  engine::Runtime::Step(0.02);
  EXPECT_TRUE(got.empty());
  engine::Runtime::Step(0.02);
  EXPECT_THAT(got, ElementsAre("{\"code\":0}"));
  EXPECT_TRUE(CVeltrixLoginSDK::IsLogged("google"));
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Info, "java: com.sdk.login.LoginBridge.Login"));
}

}  // namespace
}  // namespace host
