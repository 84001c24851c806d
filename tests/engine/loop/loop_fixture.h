// Shared set-up for the frame tests: a fresh engine context, the log captured in memory, and a call
// journal that components, hooks and routines write to.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/loop/loop.h"
#include "tests/support/log_capture.h"

namespace engine::testing {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
inline void Note(std::string entry) {
  Journal().push_back(std::move(entry));
}
inline std::vector<std::string> TakeJournal() {
  return std::exchange(Journal(), {});
}

class LoopTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.02;

  void SetUp() override {
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    Journal().clear();
  }
  static void Frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) {
      Runtime::Step(dt);
    }
  }

  morna_test::LogCapture m_Log;  // first: it also hears the teardown
  Context m_Context;
};

// Writes every lifecycle call as "name:Call" to the journal.
class Tracer : public Component {
 public:
  void OnCreate() override { Log("OnCreate"); }
  void OnEnable() override { Log("OnEnable"); }
  void OnDisable() override { Log("OnDisable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnGui() override { Log("OnGui"); }
  void OnFocusChanged(bool focused) override { Log(focused ? "Focus" : "Blur"); }
  void OnDestroy() override { Log("OnDestroy"); }
  void Log(const std::string& what) { Note(name() + ":" + what); }
};

using Lines = std::vector<std::string>;

}  // namespace engine::testing
