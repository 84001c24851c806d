// Tweens driven from a script: a move with a completion callback, a sequence with callbacks,
// a handle kept past its tween's end, a failing callback, and the ease factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/lua_assets.h"
#include "engine/bindings/engine_types.h"
#include "engine/lua/binding.h"
#include "engine/render/lua_render.h"
#include "engine/tween/lua_tween.h"
#include "engine/ui/lua_ui.h"
#include "tests/support/tween_fixture.h"

namespace engine::testing {
namespace {

// Each test gets its own script environment on top of the fixture's fresh engine. Globals set in
// one DoString chunk stay visible to the later chunks of the same test, which is how a script
// object is checked again after some frames have run.
class LuaTweenTest : public TweenTest {
 protected:
  void SetUp() override {
    TweenTest::SetUp();
    env = std::make_unique<LuaEnv>();
    BindEngineTypes(*env);
    BindAssets(*env);
    BindRender(*env);
    BindUi(*env);
    BindTween(*env);
    // Level 2 makes a failed check report the line of the script that called it, not the line
    // inside check.
    env->DoString(R"lua(
      function check(cond, what) if not cond then error(what, 2) end end
      V3 = engine.Vector3.new
    )lua");
  }
  void TearDown() override {
    TweenEngine::ResetCurrent();  // drops the callbacks before their environment goes
    env.reset();
    TweenTest::TearDown();
  }
  std::unique_ptr<LuaEnv> env;
};

// The move covers 4 units in 1 s, which is four frames. After two of them the linear ease gives x
// = 4 * 0.5 = 2.
TEST_F(LuaTweenTest, AScriptMovesAnObjectAndHearsOfTheEnd) {
  env->DoString(R"lua(
    obj = engine.SceneObject.new("mover")
    done = 0
    tw = engine.Tweens.LocalMove(obj.transform, V3(4, 0, 0), 1)
      :SetEase(engine.EaseType.Linear)
      :OnComplete(function() done = done + 1 end)
    check(tw:IsActive() and tw.tweenType == engine.TweenType.Tweener, "a fresh tweener")
    check(tw.duration == 1 and tw.ease == engine.EaseType.Linear, "its settings")
  )lua");
  Frames(2);
  env->DoString(R"lua(
    check(math.abs(obj.transform.localPosition.x - 2) < 1e-4, "half way")
    check(done == 0, "not done yet")
  )lua");
  Frames(2);
  // The tween has ended by now, so Kill and SetLoops go through a handle whose tween is gone.
  // Neither may raise a script error or bring the tween back.
  env->DoString(R"lua(
    check(obj.transform.localPosition.x == 4, "at the end")
    check(done == 1, "completed once")
    check(not tw:IsActive(), "auto-killed")
    tw:Kill()  -- a stale handle: nothing happens
    tw:SetLoops(3)
    check(engine.Tweens.activeCount == 0, "nothing left")
  )lua");
}

// One loop lasts 0.5 + 0.25 = 0.75 s, as callbacks take no time, so two loops end exactly on the
// sixth frame.
TEST_F(LuaTweenTest, AScriptBuildsASequenceWithCallbacksAndLoops) {
  env->DoString(R"lua(
    log = {}
    value = 0
    local v = engine.Tweens.Virtual(0, 10, 0.5, function(x) value = x end)
      :SetEase(engine.EaseType.Linear)
    seq = engine.Tweens.Sequence()
      :AppendCallback(function() log[#log + 1] = "start" end)
      :Append(v)
      :AppendInterval(0.25)
      :AppendCallback(function() log[#log + 1] = "end" end)
      :SetLoops(2, engine.LoopMode.Restart)
    check(seq.tweenType == engine.TweenType.Sequence and seq.duration == 0.75, "sequence")
  )lua");
  Frames(6);
  env->DoString(R"lua(
    check(table.concat(log, ",") == "start,end,start,end", table.concat(log, ","))
    check(value == 10, "value " .. value)
    check(not seq:IsActive(), "finished")
  )lua");
}

// Both tweens end in the same frame and the failing one is started first, so the second completes
// only if the error stays inside the first callback.
TEST_F(LuaTweenTest, AFailingScriptCallbackIsOneExceptionLine) {
  env->DoString(R"lua(
    survived = false
    engine.Tweens.Virtual(0, 1, 0.25, function() end):OnComplete(function() error("boom") end)
    engine.Tweens.Virtual(0, 1, 0.25, function() end):OnComplete(function() survived = true end)
  )lua");
  Frames(1);
  EXPECT_EQ(m_Log->Count(LogLevel::Exception), 1u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "boom"));
  env->DoString(R"lua( check(survived, "the other tween completed") )lua");
}

// The inputs are binary fractions, so exact comparison works: InQuad gives 0.5 * 0.5 = 0.25, and
// InBack with overshoot 0 is the plain cube, 0.125. In SetLoops(2, 1) the second argument is the
// loop mode, here Yoyo.
TEST_F(LuaTweenTest, EaseFactoryAndEnumerationsByNumber) {
  env->DoString(R"lua(
    local f = engine.Easing.Function(engine.EaseType.InQuad)
    check(f(0.5) == 0.25, "in quad")
    check(engine.Easing.Evaluate(engine.EaseType.OutQuad, 0.5) == 0.75, "out quad")
    check(engine.Easing.Evaluate(engine.EaseType.InBack, 0.5, 0) == 0.125, "no overshoot")
    check(engine.LoopMode.Yoyo == 1 and engine.EaseType.Linear == 1, "numeric values")
    check(engine.Tweens.defaultEase == engine.EaseType.OutQuad, "default ease")
    -- scripts may pass the numbers themselves
    local t = engine.Tweens.Virtual(0, 1, 1, nil):SetLoops(2, 1):SetEase(2)
    check(t.loopMode == engine.LoopMode.Yoyo and t.ease == engine.EaseType.InSine, "by number")
    engine.Tweens.KillAll()
    check(not t:IsActive(), "killed")
  )lua");
}

}  // namespace
}  // namespace engine::testing
