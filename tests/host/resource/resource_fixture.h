// Shared set-up of the resource-manager tests: a writable storage folder whose bundle root
// holds bundles packed for the test, a fresh engine context, and frame stepping.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/app/application.h"
#include "engine/assets/bundle.h"
#include "engine/common/text.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "host/resource/resource_mgr.h"
#include "tests/support/bundle_fixture.h"

namespace morna_test {

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::setPersistentDataPath(m_Dir.path() / "storage");
    m_Root = m_Dir.path() / "storage" / "morna";
  }

  // Packs the source into the bundle root.
  void Pack() {
    const auto result = m_Src.Pack(m_Root);
    ASSERT_TRUE(result.ok()) << result.error();
  }
  // Packs text-only bundles: each name with its declared dependencies.
  void PackPlain(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
    for (const auto& [name, deps] : bundles) {
      m_Src.File(name + "/note.txt", name).Define(name, {name + "/note.txt"}, deps);
    }
    Pack();
  }
  host::CResourceMgr& Mgr() {
    host::CResourceMgr* mgr = host::CResourceMgr::Instance();
    EXPECT_NE(mgr, nullptr);
    return *mgr;
  }
  // The manager after Init.
  host::CResourceMgr& Ready() {
    Mgr().Init();
    return Mgr();
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::Runtime::Step(0.02);
    }
  }
  // Steps frames (giving the background thread time) until `done` holds; false if it never does.
  static bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) {
        return true;
      }
      Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  int Count(std::string_view name) {
    const host::CGameAsset* record = Mgr().FindLoaded(name);
    if (record == nullptr) {
      record = Mgr().FindWaitingForUnload(name);
    }
    return record != nullptr ? record->refCount() : -1000;
  }
  std::shared_ptr<host::CLoadInfo> Request(const std::string& name,
                                           host::LoadCompletedDelegate callback = {}) {
    auto info = std::make_shared<host::CLoadInfo>();
    info->assetBundleName = name;
    info->assetBundlePath = (m_Root / engine::text::ToLowerAscii(name)).string();
    info->loadCompleted = std::move(callback);
    return info;
  }

  ScratchDir m_Dir;
  fs::path m_Root;
  BundleSource m_Src{m_Dir.path() / "src"};
  // Its teardown destroys every object and unloads every bundle still loaded.
  engine::Context m_Context;
};

}  // namespace morna_test
