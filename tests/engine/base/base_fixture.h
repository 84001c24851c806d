// Shared set-up for the scene-graph tests: a clean world, the base component types registered,
// and the log captured in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/log/log.h"

namespace engine::testing {

class BaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::Reset();
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    log::ClearSinks();
    log::AddSink(m_Log);
  }
  void TearDown() override {
    SceneManager::Reset();
    log::ResetSinks();
  }
  // What the frame's destroy phase does.
  static void EndOfFrame() { World::FlushDestroyQueue(); }

  std::shared_ptr<MemorySink> m_Log = std::make_shared<MemorySink>();
};

// Records lifecycle calls as "name:Call" into a shared list.
class Recorder : public Component {
 public:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  void OnCreate() override { Note("OnCreate"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what) { Calls().push_back(name() + ":" + what); }
};

}  // namespace engine::testing
