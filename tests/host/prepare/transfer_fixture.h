// Shared set-up for the transfer tests: a clean frame driver, in-memory preferences, the log in
// memory, a storage folder W and a packed content folder D under a temporary folder, and a
// component that runs the transfer's routines and records what the transfer reports.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "host/core/host_context.h"
#include "host/prepare/hot_update_transfer.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace host::testing {

class RecordingSteps : public IHotUpdateSteps {
 public:
  std::vector<std::string> events;
  void OnExtractionStart(int count) override { events.push_back("start:" + std::to_string(count)); }
  void OnExtractionEnd() override { events.push_back("end"); }
  void OnExtractionFailed() override { events.push_back("extraction failed"); }
  void OnExtractionSkipped() override { events.push_back("skipped"); }
  void OnDownloadFailed() override { events.push_back("failed"); }
};

class RoutineOwner : public engine::Component {};

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Owner = &engine::SceneObject::Create("~CGamePreparedMgr").AddComponent<RoutineOwner>();
    m_Paths.bundleRoot = (m_Dir / "W" / "morna").string() + "/";
    m_Paths.contentPath = (m_Dir / "D" / "StreamingAssets").string() + "/";
    m_Paths.platform = engine::Platform::Desktop;
    m_Paths.appVersion = "1.2.0";
    MakeTransfer();
  }
  void TearDown() override { m_Transfer.reset(); }

  void MakeTransfer() {
    m_Transfer = std::make_unique<CHotUpdateTransfer>(*m_Owner, m_Steps, m_Paths);
  }

  std::filesystem::path Root() const { return m_Dir / "W" / "morna"; }
  std::filesystem::path Content() const { return m_Dir / "D" / "StreamingAssets"; }

  // Steps frames of 1/60 s until `done` holds; false after 10 s of wall time.
  template <class Pred>
  bool StepUntil(Pred done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) {
        return false;
      }
      engine::Runtime::Step(1.0 / 60.0);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  morna_test::ScratchDir m_Dir;
  morna_test::LogCapture m_Log;  // before the contexts: it also hears the teardown
  RecordingSteps m_Steps;
  RoutineOwner* m_Owner = nullptr;
  HotUpdatePaths m_Paths;
  std::unique_ptr<CHotUpdateTransfer> m_Transfer;
  engine::Context m_Context;
  HostContext m_HostContext;
};

// Files below `root`, relative, sorted, with "/" between folders.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& root) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(root)) {
    return names;
  }
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) {
      names.push_back(e.path().lexically_relative(root).generic_string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace host::testing
