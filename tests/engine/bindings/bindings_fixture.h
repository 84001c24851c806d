// Shared set-up for the engine-type binding tests: a fresh engine context, the
// log captured in memory, and one Lua environment with every engine type registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/bindings/engine_types.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/lua/binding.h"
#include "engine/prefs/prefs.h"
#include "tests/support/log_capture.h"

namespace engine::testing {

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    m_Env = std::make_unique<LuaEnv>();
    BindEngineTypes(*m_Env);
  }

  LuaEnv& env() { return *m_Env; }
  void Run(const std::string& code) { m_Env->DoString(code); }
  template <class R>
  R Eval(const std::string& code) {
    return m_Env->DoString<R>("return " + code);
  }
  // The message of the script error `code` raises, or "<no error>".
  std::string ErrorOf(const std::string& code) {
    try {
      m_Env->DoString(code);
    } catch (const ScriptError& e) {
      return e.message();
    }
    return "<no error>";
  }
  static void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) {
      Runtime::Step(dt);
    }
  }

  morna_test::LogCapture m_Log;   // first: it also hears the teardown
  std::unique_ptr<LuaEnv> m_Env;  // outlives the context, so objects go while Lua is there
  Context m_Context;
};

}  // namespace engine::testing
