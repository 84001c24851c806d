// Shared set-up for the scene-graph tests: a fresh engine context, the base component types
// registered, and the log captured in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "tests/support/log_capture.h"

namespace engine::testing {

class BaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::Clear();
    RegisterBaseComponents();
  }
  // What the frame's destroy phase does.
  static void EndOfFrame() { World::FlushDestroyQueue(); }

  morna_test::LogCapture m_Log;  // first: it also hears the teardown
  Context m_Context;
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
