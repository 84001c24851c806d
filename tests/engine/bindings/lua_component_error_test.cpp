// A Lua error raised from a component's lifecycle call reaches the log with the script's
// traceback, not only its message.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/bindings/bindings_fixture.h"

namespace engine::testing {
namespace {

// Calls a Lua function every Update.
struct ScriptTicker : Component {
  LuaFunction tick;
  void Update() override { tick.Call<void>(); }
};

TEST_F(BindingTest, LuaErrorInUpdateKeepsItsTraceback) {
  ComponentRegistry::Register<ScriptTicker>("ScriptTicker");
  Run(R"lua(
    local function explode() error("boom") end
    function tick() explode() end
  )lua");
  SceneObject& object = SceneObject::Create("ticker");
  object.AddComponent<ScriptTicker>().tick = env().Global<LuaFunction>("tick");
  Frames(1, 0.1);
  ASSERT_EQ(m_Log->Count(LogLevel::Exception), 1u);
  const LogEntry line = m_Log->entries().back();
  EXPECT_EQ(line.message, "Update (ScriptTicker on 'ticker'): chunk:2: boom");
  EXPECT_NE(line.stackTrace.find("stack traceback:"), std::string::npos) << line.stackTrace;
  EXPECT_NE(line.stackTrace.find("in upvalue 'explode'"), std::string::npos) << line.stackTrace;
}

}  // namespace
}  // namespace engine::testing
