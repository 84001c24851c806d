// The start-up sequence end to end: a first scene with CMain and the preparation panel, the
// packed content in D, the storage W, a server on 127.0.0.1 that plays the ad-link service and
// the hot-update storage, the analytics calls recorded from the Java bridge, and the framework
// start seen through one probe manager.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "engine/app/application.h"
#include "engine/assets/builtin_resources.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/loop.h"
#include "engine/native/java_bridge.h"
#include "engine/prefs/prefs.h"
#include "host/core/app_const.h"
#include "host/core/framework.h"
#include "host/core/host_context.h"
#include "host/core/main.h"
#include "host/prepare/game_prepared_mgr.h"
#include "host/util/utility.h"
#include "tests/host/prepare/panel_fixture.h"
#include "tests/support/local_http_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/request_pump.h"

namespace host::testing {

// Records every Java call's argument as "Class.method(arg)".
class RecordingJava : public engine::native::JavaBackend {
 public:
  std::vector<std::string> calls;
  void CallVoid(std::string_view className, std::string_view method,
                const std::optional<std::string>& arg) override {
    const std::string shortName(className.substr(className.rfind('.') + 1));
    calls.push_back(shortName + "." + std::string(method) + "(" + arg.value_or("") + ")");
  }
  std::optional<std::string> CallString(std::string_view, std::string_view,
                                        const std::optional<std::string>&) override {
    return std::nullopt;
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  using State = CGamePreparedMgr::PreparedState;

  void SetUp() override {
    engine::Application::setPlatform(engine::Platform::Editor);  // reads the Android lines
    engine::Application::setVersion("1.2.0");
    engine::Application::setSystemLanguage(engine::SystemLanguage::English);
    engine::Application::setPersistentDataPath((m_Dir / "W").string());
    engine::Application::setDataPath((m_Dir / "D").string());
    engine::native::SetJavaBackend(m_Java);
    SetFrameworkManagers({{"probe", [this] { ++m_FrameworkStarts; }, {}}});

    WriteLanguageFile(m_Dir / "D");
    Pack({{"lua/luaMain.lua", "luaMain = {}"}, {"a.bundle", "A0"}}, "1.2.0.3");

    auto& http = m_Http.server();
    http.Get("/adlink", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(m_Mutex);
      if (m_AdLink.empty()) {
        res.status = 500;
        return;
      }
      res.set_content(m_AdLink, "application/json");
    });
    http.Get("/update_control.txt", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(m_Mutex);
      if (m_Control.empty()) {
        res.status = 404;
        return;
      }
      res.set_content(m_Control, "text/plain");
    });
    http.Get("/res/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m_Mutex);
      const std::string name = req.matches[1];
      m_Fetched.push_back(name);
      if (m_FailOnce.erase(name) > 0 || !m_Remote.contains(name)) {
        res.status = 404;
        return;
      }
      res.set_content(m_Remote[name], "application/octet-stream");
    });
    m_Http.Start();
    CAppConst::DYNAMIC_PARAM_URL = m_Http.Url("/adlink");
    CAppConst::UPDATE_URL = m_Http.Url("/update_control.txt");
  }

  // The packed content: the files, their list and the version.
  void Pack(const std::vector<std::pair<std::string, std::string>>& files,
            const std::string& version) {
    std::string list;
    for (const auto& [name, content] : files) {
      morna_test::WriteRaw(m_Dir / "D" / "StreamingAssets" / name, content);
      list += name + "|" + CUtility::Md5(content) + "|" + std::to_string(content.size()) + "\n";
    }
    morna_test::WriteRaw(m_Dir / "D" / "StreamingAssets" / "files.txt", list);
    morna_test::WriteRaw(m_Dir / "D" / "StreamingAssets" / "version.txt", version);
  }

  // What the hot-update storage holds: the control file for `version` and the remote list.
  void Publish(const std::string& version, int mode,
               const std::vector<std::pair<std::string, std::string>>& files) {
    std::lock_guard lock(m_Mutex);
    const std::string base = m_Http.Url("/res");
    m_Control = version + "," + std::to_string(mode) + "\n" + version + "," + std::to_string(mode) +
                "\n" + base + "\n" + base +
                "\nhttps://store.example/app\nhttps://store.example/ios\n";
    std::string list;
    m_Remote.clear();
    for (const auto& [name, content] : files) {
      m_Remote[name] = content;
      list += name + "|" + CUtility::Md5(content) + "|" + std::to_string(content.size()) + "\n";
    }
    m_Remote["files.txt"] = list;
  }

  // A new start: the first scene with CMain and the panel root carrying the sequence. The
  // frame driver starts over (every object goes) while storage and preferences stay, as they
  // do between two launches of the game.
  CGamePreparedMgr& StartGame() {
    engine::Runtime::Reset();
    engine::BuiltinResources::ClearCache();
    m_Java->calls.clear();
    m_FrameworkStarts = 0;
    engine::SceneObject::Create("Main").AddComponent<CMain>();
    auto& root = engine::SceneObject::Create("UIGamePreparedPanel");
    BuildPanel(root);
    return root.AddComponent<CGamePreparedMgr>();
  }

  // Steps frames of 1/60 s (paced, so that the server's answers arrive) until `done`.
  template <class Pred>
  bool StepUntil(Pred done, double seconds = 10.0) {
    return morna_test::PumpUntil(
        [&] {
          engine::Runtime::Step(1.0 / 60.0);
          return done();
        },
        seconds);
  }
  bool RunToLaunch() {
    return StepUntil([&] { return m_FrameworkStarts > 0; });
  }

  std::string LocalVersion() const {
    return morna_test::ReadAll(m_Dir / "W" / "morna" / "version.txt");
  }
  std::vector<std::string> Fetched() {
    std::lock_guard lock(m_Mutex);
    return m_Fetched;
  }
  // The analytics calls in order, without the Java class names of other bridges.
  const std::vector<std::string>& Calls() const { return m_Java->calls; }

  morna_test::ScratchDir m_Dir;
  morna_test::LogCapture m_Log;  // before the contexts: it also hears the teardown
  std::shared_ptr<RecordingJava> m_Java = std::make_shared<RecordingJava>();
  morna_test::LocalHttpServer m_Http;
  std::mutex m_Mutex;
  std::string m_AdLink;
  std::string m_Control;
  std::map<std::string, std::string> m_Remote;
  std::set<std::string> m_FailOnce;
  std::vector<std::string> m_Fetched;
  int m_FrameworkStarts = 0;
  // Last, so they tear down first, while the server and everything above still exist.
  engine::Context m_Context;
  HostContext m_HostContext;
};

}  // namespace host::testing
