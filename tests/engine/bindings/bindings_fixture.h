// Shared set-up for the engine-type binding tests: a fresh frame driver and scene graph, the
// log captured in memory, and one Lua environment with every engine type registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/bindings/engine_types.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/lua/binding.h"
#include "engine/prefs/prefs.h"

namespace engine::testing {

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime::Reset();
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    Application::Reset();
    Prefs::Close();
    log::ClearSinks();
    log::AddSink(m_Log);
    m_Env = std::make_unique<LuaEnv>();
    BindEngineTypes(*m_Env);
  }
  void TearDown() override {
    Runtime::Reset();
    m_Env.reset();
    Prefs::Close();
    Application::Reset();
    log::ResetSinks();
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

  std::shared_ptr<MemorySink> m_Log = std::make_shared<MemorySink>();
  std::unique_ptr<LuaEnv> m_Env;
};

}  // namespace engine::testing
