// Time and routines from Lua: waits counted in frames with a fixed frame time, enumerator
// tables, ownership, stopping, and errors that end one routine and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/bindings/bindings_fixture.h"

namespace engine::testing {
namespace {

// Starts Lua functions, coroutines and enumerator tables as routines and checks the frame in which
// each step runs. Scripts call note, which adds a label and the current frame number to the global
// log table, and Journal joins these entries into one string that fixes order and timing together.
// Frames advances the runtime by this fixed step, so a wait of 0.5 s takes five frames. A routine
// runs up to its first wait inside StartRoutine, which is why many journals begin with entries at
// frame 0.
constexpr double kDt = 0.1;

// Gives each test a host to own its routines and an empty journal.
class LuaLoopTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // host is the object's Transform, not the object: routines are started on a component. All
    // three names are globals, so the chunks of a test share them.
    Run(R"lua(
      host = engine.SceneObject.new("host").transform
      log = {}
      function note(what) log[#log + 1] = what .. "@" .. engine.Time.frameCount end
    )lua");
  }
  std::string Journal() { return Eval<std::string>("table.concat(log, ' ')"); }
};

// Game time follows the scale and unscaled time does not: at scale 0.5 a step of 0.1 gives a
// deltaTime of 0.05, while unscaledDeltaTime stays 0.1.
TEST_F(LuaLoopTest, TimeFromScripts) {
  Frames(3, kDt);
  EXPECT_EQ(Eval<int>("engine.Time.frameCount"), 3);
  EXPECT_NEAR(Eval<double>("engine.Time.deltaTime"), kDt, 1e-9);
  EXPECT_NEAR(Eval<double>("engine.Time.unscaledTime"), 3 * kDt, 1e-9);
  Run("engine.Time.timeScale = 0.5");
  Frames(1, kDt);
  EXPECT_NEAR(Eval<double>("engine.Time.deltaTime"), kDt / 2, 1e-9);
  EXPECT_NEAR(Eval<double>("engine.Time.unscaledDeltaTime"), kDt, 1e-9);
  Run("engine.Time.timeScale = -1");  // refused with an error line
  // The refused value must leave the earlier scale in force.
  EXPECT_DOUBLE_EQ(Eval<double>("engine.Time.timeScale"), 0.5);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "time scale -1 refused"));
  Run("engine.Time.fixedDeltaTime = 0.05");
  // Written from Lua and read through C++, to show that both sides use the same setting.
  EXPECT_DOUBLE_EQ(Time::fixedDeltaTime(), 0.05);
  EXPECT_GT(Eval<double>("engine.Time.realtimeSinceStartup"), 0.0);
  EXPECT_EQ(ErrorOf("engine.Time.frameCount = 1"),
            "chunk:1: static property 'frameCount' is read-only");
}

TEST_F(LuaLoopTest, CoroutineWaitsAFrameAndHalfASecond) {
  // Arguments after the function are passed to its first run, so label is "start".
  Run(R"lua(
    handle = host:StartRoutine(function(label)
      note(label)
      coroutine.yield()
      note("frame")
      coroutine.yield(engine.WaitForSeconds.new(0.5))
      note("half")
    end, "start")
  )lua");
  EXPECT_TRUE(Eval<bool>("handle.running"));
  Frames(10, kDt);
  // Started outside a frame (frame 0); the next frame is 1; 0.5 s of game time after frame 1
  // is frame 6 at 0.1 s a frame.
  EXPECT_EQ(Journal(), "start@0 frame@1 half@6");
  EXPECT_FALSE(Eval<bool>("handle.running"));
}

// Each MoveNext call sets Current to the next wait. Nil after step 1 waits one frame, to frame 1;
// 0.2 s after step 2 lasts two frames, to frame 3; nil again leads to frame 4, where step 4
// returns false. Six frames are run, so a routine that failed to end would add a step 5.
TEST_F(LuaLoopTest, EnumeratorTable) {
  Run(R"lua(
    local steps = {nil, engine.WaitForSeconds.new(0.2), nil}
    local e = {i = 0}
    function e:MoveNext()
      self.i = self.i + 1
      note("step" .. self.i)
      if self.i > 3 then return false end
      self.Current = steps[self.i]
      return true
    end
    host:StartRoutine(e)
  )lua");
  Frames(6, kDt);
  EXPECT_EQ(Journal(), "step1@0 step2@1 step3@3 step4@4");
}

// ready is set between frames 2 and 3, so the condition is first seen as true in frame 3. The
// inner routine then waits 0.2 s, to frame 5, and the outer one goes on in that same frame.
// Waiting for the end of the frame does not cost another frame either.
TEST_F(LuaLoopTest, OtherWaits) {
  Run(R"lua(
    ready = false
    host:StartRoutine(function()
      coroutine.yield(engine.WaitUntil.new(function() return ready end))
      note("until")
      local inner = host:StartRoutine(function()
        coroutine.yield(engine.WaitForUnscaledSeconds.new(0.2))
      end)
      coroutine.yield(inner)
      note("joined")
      coroutine.yield(engine.WaitForEndOfFrame.new())
      note("end of frame")
    end)
  )lua");
  Frames(2, kDt);
  EXPECT_EQ(Journal(), "");
  Run("ready = true");
  Frames(5, kDt);
  EXPECT_EQ(Journal(), "until@3 joined@5 end of frame@5");
}

// Stops routines in three ways: by handle, by deactivating the owner, and all at once for one
// owner. Each call to ticker makes a new endless function, so none of the three ends by itself and
// every gap in the journal comes from a stop.
TEST_F(LuaLoopTest, StoppingRoutines) {
  Run(R"lua(
    local function ticker(name)
      return function() while true do note(name); coroutine.yield() end end
    end
    other = engine.SceneObject.new("other")
    a = host:StartRoutine(ticker("a"))
    b = host:StartRoutine(ticker("b"))
    c = other.transform:StartRoutine(ticker("c"))
  )lua");
  Frames(1, kDt);
  Run("host:StopRoutine(a)");
  EXPECT_FALSE(Eval<bool>("a.running"));
  EXPECT_TRUE(Eval<bool>("b.running"));
  Frames(1, kDt);
  Run("other:SetActive(false)");  // deactivating its object stops c for good
  Frames(1, kDt);
  // Activating the object again must not revive c. StopAllRoutines is called on host, so it
  // accounts for b alone.
  Run("other:SetActive(true); host:StopAllRoutines()");
  Frames(2, kDt);
  EXPECT_EQ(Journal(), "a@0 b@0 c@0 a@1 b@1 c@1 b@2 c@2 b@3");
  EXPECT_FALSE(Eval<bool>("b.running or c.running"));
  // A stopped routine must also leave the scheduler, not just cease to run.
  EXPECT_EQ(RoutineScheduler::count(), 0u);
}

// Both routines would go on for ever and depend on Lua functions. Once the environment is disposed
// they can no longer be resumed, and the next frame must pass with both gone and no exception
// logged.
TEST_F(LuaLoopTest, RoutinesEndQuietlyWithTheirEnvironment) {
  Run(R"lua(
    host:StartRoutine(function() while true do coroutine.yield() end end)
    host:StartRoutine({MoveNext = function() return true end})
  )lua");
  Frames(1, kDt);
  EXPECT_EQ(RoutineScheduler::count(), 2u);
  env().Dispose();
  Frames(1, kDt);
  EXPECT_EQ(RoutineScheduler::count(), 0u);
  EXPECT_EQ(m_Log->Count(LogLevel::Exception), 0u);
}

// The failing routine yields once, so its error is raised while a frame is running and not inside
// StartRoutine. The steady one must still be noted in that frame and in those after it.
TEST_F(LuaLoopTest, ErrorEndsOnlyThatRoutine) {
  Run(R"lua(
    host:StartRoutine(function()
      while true do note("steady"); coroutine.yield() end
    end)
    local function explode() error("boom") end
    failing = host:StartRoutine(function()
      coroutine.yield()
      explode()
    end)
  )lua");
  Frames(3, kDt);
  EXPECT_EQ(Journal(), "steady@0 steady@1 steady@2 steady@3");
  EXPECT_FALSE(Eval<bool>("failing.running"));
  ASSERT_EQ(m_Log->Count(LogLevel::Exception), 1u);
  // Copies the entry, so it stays valid whatever the log does later.
  const LogEntry line = m_Log->entries().back();
  EXPECT_EQ(line.level, LogLevel::Exception);
  EXPECT_EQ(line.message, "Lua routine of Transform on 'host': chunk:5: boom");
  EXPECT_NE(line.stackTrace.find("stack traceback:"), std::string::npos);
  EXPECT_NE(line.stackTrace.find("chunk:5: in upvalue 'explode'"), std::string::npos)
      << line.stackTrace;
}

// Separates two kinds of mistake. An unusable body makes StartRoutine itself raise an error; a bad
// wait or an error inside the body belongs to the routine, so the call succeeds and the log gets
// an exception line. No frames are stepped, because the first run happens within StartRoutine.
TEST_F(LuaLoopTest, BadBodiesAndWaits) {
  struct Case {
    const char* code;
    const char* logged;  // the exception line, or "" when the call itself fails
    const char* error;
  };
  const Case cases[] = {
      {"host:StartRoutine(function() coroutine.yield(0.5) end)",
       "yielded a bad wait: a routine waits for nil (one frame), engine.WaitForSeconds, "
       "WaitForUnscaledSeconds, WaitForEndOfFrame, WaitUntil, WaitWhile or a RoutineHandle, "
       "not a number",
       "<no error>"},
      {"host:StartRoutine({MoveNext = function() return true end, Current = 'soon'})",
       "bad table field (a routine waits for nil", "<no error>"},
      {"host:StartRoutine({MoveNext = function() error('no more') end})", "chunk:1: no more",
       "<no error>"},
      {"host:StartRoutine(42)", "",
       "chunk:1: bad argument #1 to 'StartRoutine' (function, coroutine or enumerator table "
       "expected, got number)"},
      {"host:StartRoutine({})", "",
       "chunk:1: StartRoutine: the enumerator table has no function MoveNext"},
      {"host:StartRoutine(coroutine.running())", "",
       "chunk:1: StartRoutine: the coroutine is running or dead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Without this, a line logged by one case could satisfy or spoil the check of the next.
    m_Log->Clear();
    EXPECT_EQ(ErrorOf(c.code), c.error);
    if (*c.logged != '\0') {
      EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, c.logged));
    } else {
      EXPECT_EQ(m_Log->Count(LogLevel::Exception), 0u);
    }
  }
  // Neither a refused body nor a failed first run may leave an entry in the scheduler.
  EXPECT_EQ(RoutineScheduler::count(), 0u);
}

// A coroutine that has not started receives the extra arguments as its parameters; one already
// waiting at a yield simply goes on from there. After a wait the yield returns no values, hence
// "then 0".
TEST_F(LuaLoopTest, CoroutinesAndOwnersThatRefuse) {
  Run(R"lua(
    local fresh = coroutine.create(function(x)
      note("got " .. x)
      note("then " .. select("#", coroutine.yield()))
    end)
    host:StartRoutine(fresh, "given")
    local started = coroutine.create(function() coroutine.yield(); note("resumed") end)
    coroutine.resume(started)
    host:StartRoutine(started)
    sleeper = engine.SceneObject.new("sleeper")
    sleeper:SetActive(false)
    refused = sleeper.transform:StartRoutine(function() note("never") end)
  )lua");
  Frames(2, kDt);
  EXPECT_EQ(Journal(), "got given@0 resumed@0 then 0@1");
  // An inactive owner does not raise an error: the script still gets a handle, one that is not
  // running, and the log says why.
  EXPECT_FALSE(Eval<bool>("refused.running"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "the object is inactive"));
}

}  // namespace
}  // namespace engine::testing
