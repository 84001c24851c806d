// What scripts see: CEventMgr with Lua listeners and arrays, and CDelayCallBack counting down
// on the engine's frames (stepped directly with fixed frame times).
#include "host/services/lua_services.h"

#include <memory>
#include <string>

#include "engine/bindings/engine_types.h"
#include "engine/loop/runtime.h"
#include "engine/lua/env.h"
#include "host/resource/default_pool.h"
#include "host/services/delay_callback.h"
#include "host/services/event_mgr.h"
#include "tests/host/services/services_fixture.h"

namespace {

// Gives each test its own Lua state with the engine types and the services bound. Scripts leave
// their trace in a Lua table and the C++ side compares it as one string, so a wrong order, a
// missing call and an extra call all show up in the same comparison.
class LuaServicesTest : public morna_test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    engine::BindEngineTypes(lua_);
    // The services are bound on top of the engine types, since the scripts pass engine.SceneObject
    // values into CDelayCallBack and read obj.name from what comes back.
    host::BindServices(lua_);
    host::CEventMgr::Instance()->Init();
    lua_.DoString("log = {} function note(s) log[#log + 1] = s end");
  }
  std::string Log() { return lua_.DoString<std::string>("return table.concat(log, ',')"); }
  // The global frame is raised before the step, so a callback run by the nth step sees frame equal
  // to n. The count carries on between calls: after Frames(1) and Frames(4) the next step is frame
  // 6. A step is 0.2 s, which the delays in these tests are chosen around.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      lua_.DoString("frame = (frame or 0) + 1");
      engine::Runtime::Step(0.2);
    }
  }

  // A member of the derived class, so it is destroyed before the base's context and log capture.
  engine::LuaEnv lua_;
};

TEST_F(LuaServicesTest, ScriptListenersGetArraysAsTablesAndIdsCountOn) {
  // show tells a missing argument (nil) from an empty table ({}), and note(p[1] == t ...) checks
  // that a table inside the array arrives as the very same Lua table rather than as a copy.
  lua_.DoString(R"(
    local mgr = CEventMgr.Instance
    local function show(params)
      if params == nil then return "nil" end
      local parts = {}
      for i = 1, #params do parts[i] = tostring(params[i]) end
      return "{" .. table.concat(parts, " ") .. "}"
    end
    first = mgr:RegisterEvent(3, function(p) note("a" .. show(p)) end, {"own", 2})
    second = mgr:RegisterEvent(9, function(p) note("b" .. show(p)) end)
    mgr:BroadcastEvent(3, false)
    mgr:BroadcastEvent(3, false, {true, 1.5})
    mgr:BroadcastEvent(9, false, {})
    mgr:BroadcastEvent(9, true)
    mgr:BroadcastEvent(9, false)
    local t = {}
    mgr:RegisterEvent(4, function(p) note(p[1] == t and "same table" or "other") end)
    mgr:BroadcastEvent(4, false, {t})
    mgr:RemoveByEventKey(4)
    mgr:RemoveByUniqueId(first)
    mgr:BroadcastEvent(3, false)
    mgr:Clear()
    third = mgr:RegisterEvent(3, function() end)
  )");
  // Without arguments the first listener of 3 gets the array it was registered with, and {true,
  // 1.5} takes that array's place for one broadcast. The two argument-less broadcasts of 9, the
  // first of them with true, leave a single bnil. Nothing follows "same table", so removal by id
  // silenced event 3.
  EXPECT_EQ(Log(), "a{own 2},a{true 1.5},b{},bnil,same table");
  EXPECT_EQ(lua_.Global<int>("first"), 1);
  EXPECT_EQ(lua_.Global<int>("second"), 2);
  // The listener of event 4 took id 3, and Clear does not start the count again, so an old id
  // cannot come to mean a new listener.
  EXPECT_EQ(lua_.Global<int>("third"), 4);
}

TEST_F(LuaServicesTest, AScriptErrorInAListenerIsLoggedAndTheOthersStillHearIt) {
  lua_.DoString(R"(
    local mgr = CEventMgr.Instance
    mgr:RegisterEvent(1, function() note("before") end)
    mgr:RegisterEvent(1, function() error("listener failed") end)
    mgr:RegisterEvent(1, function()
      note("after")
      mgr:RegisterEvent(1, function() note("late") end)
    end)
    mgr:BroadcastEvent(1, false)
  )");
  // The listener registered while event 1 is being broadcast does not hear that broadcast,
  // although it has the same key.
  EXPECT_EQ(Log(), "before,after");
  EXPECT_EQ(m_Log->Count(engine::LogLevel::Exception), 1u);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Exception, "listener failed"));
  engine::Runtime::Step(0.02);
  lua_.DoString("CEventMgr.Instance:BroadcastEvent(1, false)");
  // The second broadcast reaches the late listener from the first one. It also registers another
  // late listener, which again has to wait, so the log gains one "late" and not two.
  EXPECT_EQ(Log(), "before,after,before,after,late");
}

TEST_F(LuaServicesTest, DelayedCallbackFiresOnceOnTheStepThatUsesUpItsDelay) {
  // The callback gets the name and the object; when an owner table is passed last, that table
  // comes first, as in a Lua method call. The owner is a local of the script, so the pending call
  // has to keep it alive until it fires.
  lua_.DoString(R"(
    go = engine.SceneObject.new("holder")
    CDelayCallBack.AddDelayCallBack(go, 0.5, "plain", function(name, obj)
      note(name .. "@" .. frame .. ":" .. obj.name)
    end)
    other = engine.SceneObject.new("other")
    local owner = {tag = "owner"}
    CDelayCallBack.AddDelayCallBack(other, 0.3, "with table", function(t, name, obj)
      note(t.tag .. " " .. name .. "@" .. frame .. ":" .. obj.name)
    end, owner)
    never = engine.SceneObject.new("never")
    CDelayCallBack.AddDelayCallBack(never, 0, "zero", function() note("zero") end)
    CDelayCallBack.AddDelayCallBack(never, -1, "negative", function() note("negative") end)
  )");
  Frames(6);
  // 0.5 - 0.6 <= 0 on the third step; 0.3 - 0.4 on the second.
  EXPECT_EQ(Log(), "owner with table@2:other,plain@3:holder");
  // Delays of 0 and -1 neither run their callback within the six steps nor write an exception
  // line.
  EXPECT_EQ(m_Log->Count(engine::LogLevel::Exception), 0u);
}

TEST_F(LuaServicesTest, ASecondCallReplacesThePendingOneAndReusesTheComponent) {
  lua_.DoString(R"(
    go = engine.SceneObject.new("holder")
    CDelayCallBack.AddDelayCallBack(go, 0.3, "first", function(name) note(name .. "@" .. frame) end)
  )");
  Frames(1);
  lua_.DoString(R"(
    CDelayCallBack.AddDelayCallBack(go, 0.5, "second", function(name) note(name .. "@" .. frame) end)
  )");
  // The new delay starts from its full 0.5 and does not inherit the 0.1 left of the first: 0.3
  // after frame 2, 0.1 after frame 3, below zero on frame 4. Had the first call survived,
  // "first@2" would stand in the log.
  Frames(4);
  EXPECT_EQ(Log(), "second@4");
  auto* go = engine::SceneObject::Find("holder");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->GetComponents<host::CDelayCallBack>().size(), 1u);
  ASSERT_NE(go->GetComponent<host::CDelayCallBack>(), nullptr) << "stays after the call";

  lua_.DoString(R"(
    CDelayCallBack.AddDelayCallBack(go, 0.1, "again", function(name) note(name .. "@" .. frame) end)
  )");
  // The component that has already fired is armed again by a new call, and 0.1 is used up by the
  // very next step, frame 6.
  Frames(1);
  EXPECT_EQ(Log(), "second@4,again@6");
  EXPECT_EQ(go->GetComponents<host::CDelayCallBack>().size(), 1u);
}

TEST_F(LuaServicesTest, AnInactiveObjectWaitsAndADestroyedOneNeverCalls) {
  lua_.DoString(R"(
    sleeper = engine.SceneObject.new("sleeper")
    CDelayCallBack.AddDelayCallBack(sleeper, 0.3, "sleeper", function(name) note(name .. "@" .. frame) end)
    doomed = engine.SceneObject.new("doomed")
    CDelayCallBack.AddDelayCallBack(doomed, 0.1, "doomed", function(name) note(name) end)
    engine.Object.Destroy(doomed)
    failing = engine.SceneObject.new("failing")
    CDelayCallBack.AddDelayCallBack(failing, 0.1, "failing", function() error("delayed call failed") end)
  )");
  Frames(1);  // sleeper: 0.1 left
  lua_.DoString("sleeper:SetActive(false)");
  Frames(3);
  lua_.DoString("sleeper:SetActive(true)");
  Frames(2);
  // Frames 2 to 4 pass while the object is inactive and take nothing from its delay, so the
  // remaining 0.1 runs out on frame 5. The doomed object was destroyed before the first step and
  // leaves no entry.
  EXPECT_EQ(Log(), "sleeper@5");
  // The failing callback was due on frame 1. One line after six frames means that a call which
  // raised an error is not tried again.
  EXPECT_EQ(m_Log->Count(engine::LogLevel::Exception), 1u);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Exception, "CDelayCallBack 'failing'"));
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Exception, "delayed call failed"));
}

}  // namespace
