// CTweenHelper from a script: an instance made by the script, a move that calls back with its
// object, a refused operation whose error the script catches, and ChineseText's nil.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/lua_assets.h"
#include "engine/bindings/engine_types.h"
#include "engine/lua/binding.h"
#include "engine/render/lua_render.h"
#include "engine/tween/lua_tween.h"
#include "engine/ui/lua_ui.h"
#include "host/services/lua_tween_helper.h"
#include "tests/host/services/tween_helper_fixture.h"

namespace host {
namespace {

// Adds a Lua state with the helper and the engine types its arguments and results need. The checks
// run inside the script, so they see the values as Lua gets them.
class LuaTweenHelperTest : public testing::TweenHelperFixture {
 protected:
  void SetUp() override {
    TweenHelperFixture::SetUp();
    env = std::make_unique<engine::LuaEnv>();
    engine::BindEngineTypes(*env);
    engine::BindAssets(*env);
    engine::BindRender(*env);
    engine::BindUi(*env);
    engine::BindTween(*env);
    BindTweenHelper(*env);
    // Level 2 makes the error point at the line that called check instead of at check itself.
    env->DoString(R"lua(
      function check(cond, what) if not cond then error(what, 2) end end
    )lua");
  }
  void TearDown() override {
    // Tweens may still hold Lua functions as callbacks. The tween engine is dropped first, so that
    // these are let go while their Lua state still exists.
    engine::TweenEngine::ResetCurrent();
    env.reset();
    TweenHelperFixture::TearDown();
  }
  std::unique_ptr<engine::LuaEnv> env;
};

TEST_F(LuaTweenHelperTest, AScriptTweensWithTheHelper) {
  // A refused operation reaches the script as a Lua error that pcall can catch, while ChineseText
  // without its component just gives nil. Neither may leave a tween behind, hence the count of 1
  // for the move alone.
  env->DoString(R"lua(
    helper = CTweenHelper.new()
    go = engine.SceneObject.new("mover")
    got = nil
    tw = helper:LocalMove(go, engine.Vector3.new(2, 0, 0), engine.EaseType.Linear, 0.5,
                          function(o) got = o end, 0, false)
    check(tw:IsActive(), "a running tween")

    local ok, err = pcall(function()
      helper:Move(go, engine.Vector2.new(1, 1), engine.EaseType.Linear, 1, nil, 0, false)
    end)
    check(not ok and err:find("CTweenHelper Error : Move needs a UI rectangle"), tostring(err))
    check(helper:ChineseText(go, "hi", 1, nil, false) == nil, "no CUIText: nil")
    check(engine.Tweens.activeCount == 1, "only the move runs")
  )lua");
  // Two frames of a quarter second cover the move's 0.5 s.
  Frames(2);
  // Kill has to accept both a tween that is already over and nil, so a script can pass on whatever
  // an operation returned. The 10 s timer is still running when KillAll stops it.
  env->DoString(R"lua(
    check(got == go, "called back with its object")
    check(go.transform.localPosition.x == 2, "moved")
    check(not tw:IsActive(), "stopped")
    helper:Kill(tw)
    helper:Kill(nil)  -- the empty result of ChineseText
    local timer = helper:Empty(1, 10, nil)
    helper:KillAll()
    check(not timer:IsActive(), "killed")
  )lua");
}

}  // namespace
}  // namespace host
