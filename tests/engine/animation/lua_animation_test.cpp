// What scripts reach of animation data and players, splines, 3D text and shaders.
#include "engine/animation/lua_animation.h"

#include <gtest/gtest.h>

#include "engine/animation/animation_registration.h"
#include "engine/assets/lua_assets.h"
#include "engine/bindings/engine_types.h"
#include "engine/context/context.h"
#include "engine/lua/env.h"
#include "engine/lua/script_error.h"
#include "engine/render/lua_render.h"
#include "engine/render/lua_shader.h"
#include "engine/render/render_registration.h"
#include "engine/ui/lua_text_mesh.h"
#include "engine/ui/lua_ui.h"
#include "engine/ui/ui_registration.h"
#include "tests/support/log_capture.h"

namespace {

// Runs Lua chunks against the engine's bindings and compares one returned string with the expected
// text. SetUp registers the component types, so that scripts can add them by name, and then binds
// each group of engine classes into the Lua state. A script packs its results into a single line
// with table.concat, so one comparison checks them all, in the order the script lists them. No
// engine frames are run: scripts step the animator themselves or read what a setter did at once.
class LuaAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterAnimationComponents();
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    engine::BindEngineTypes(m_Lua);
    engine::BindAssets(m_Lua);
    engine::BindRender(m_Lua);
    engine::BindShader(m_Lua);
    engine::BindUi(m_Lua);
    engine::BindTextMesh(m_Lua);
    engine::BindAnimation(m_Lua);
  }

  // Members are destroyed in reverse order: the context goes first, then the Lua state, and the
  // log capture last, so it is still there while the other two shut down.
  morna_test::LogCapture m_Log;
  engine::LuaEnv m_Lua;
  engine::Context m_Context;
};

TEST_F(LuaAnimationTest, AScriptBuildsACurveAClipAndPlaysItOnAnAnimator) {
  const auto result = m_Lua.DoString<std::string>(R"(
    local curve = engine.AnimationCurve.new({engine.Keyframe.new(0, 0), engine.Keyframe.new(2, 0)})
    curve:AddKey(engine.Keyframe.new(1, 5, 0, 0))
    local clip = engine.AnimationClip.new("bob", 2)
    clip.loop = true
    clip:SetCurve("", "localPosition.y", engine.AnimationCurve.Linear(0, 0, 2, 8))
    local ev = engine.AnimationEvent.new()
    ev.time = 1
    ev.functionName = "Ping"
    ev.stringParameter = "pong"
    clip:AddEvent(ev)
    local go = engine.SceneObject.new("bob")
    local animator = go:AddComponent("Animator")
    animator:AddClip(clip, "bob")
    animator:Play("bob", 0.25)
    animator:Step(0.5)
    local bad = pcall(function() clip:SetCurve("", "spin", curve) end)
    local state = animator.currentState
    return table.concat({curve:Evaluate(1), curve.length, go.transform.localPosition.y,
                         state.name, state.normalizedTime, tostring(animator.isPlaying),
                         clip.events[1].stringParameter, tostring(bad)}, " ")
  )");
  // The key added last, at time 1, is sorted between the other two, giving the value 5.0 and a
  // length of 3 keys. Play starts at a quarter of the 2 s clip, 0.5 s, and the step brings it to 1
  // s: half way, with y at half of 8. The last false is the pcall, as an unknown property raises
  // an error. Lua prints floats with ".0" and integers without, so the number types are checked
  // too.
  EXPECT_EQ(result, "5.0 3 4.0 bob 0.5 true pong false");
}

TEST_F(LuaAnimationTest, SplinesTextMeshesShadersAndSpritesAreThere) {
  const auto result = m_Lua.DoString<std::string>(R"(
    local V = engine.Vector3.new
    local spline = engine.Spline.new({V(0, 0, 0), V(3, 0, 0)}, false)
    engine.SplineManager.Register("line", spline)
    local go = engine.SceneObject.new("rider")
    local c = go:AddComponent("SplineController")
    c.spline = engine.SplineManager.Find("line")
    c.loopMode = engine.SplineLoopMode.PingPong
    c.distance = 1.5
    local text = go:AddComponent("TextMesh")
    text.text = "hi"
    text.anchor = engine.TextAnchor.MiddleCenter
    text.alignment = engine.TextAlignment.Right
    local same = engine.Shader.Find("UI/Default") == engine.Shader.Find("UI/Default")
    local noSprite = pcall(engine.Sprite.Create, nil, engine.Rect.new(0, 0, 1, 1),
                           engine.Vector2.new(0.5, 0.5))
    return table.concat({spline.length, go.transform.position.x, text.text,
                         tostring(text.alignment == engine.TextAlignment.Right),
                         tostring(same), tostring(engine.Shader.Find("") == nil),
                         tostring(noSprite), engine.SplineManager.controllerCount}, " ")
  )");
  // The straight spline is 3 long, and setting the distance to 1.5 moves the object there without
  // a frame. The false is the pcall around Sprite.Create, which raises an error for a nil texture.
  // The final 1 counts the controller on "rider", so a second one alive at this point would change
  // the result.
  EXPECT_EQ(result, "3.0 1.5 hi true true true false 1");
}

}  // namespace
