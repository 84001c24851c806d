// What scripts see: CFlashModel, CMapItemEffect with its Lua callback, AddAnimationEvent.
#include "host/scene/lua_scene_effects.h"

#include <gtest/gtest.h>

#include "engine/animation/animation_registration.h"
#include "engine/animation/lua_animation.h"
#include "engine/assets/lua_assets.h"
#include "engine/bindings/engine_types.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/lua/env.h"
#include "engine/render/lua_render.h"
#include "engine/render/render_registration.h"
#include "engine/ui/lua_ui.h"
#include "engine/ui/ui_registration.h"
#include "host/scene/effect_registration.h"
#include "tests/support/log_capture.h"

namespace {

class LuaSceneEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterRenderComponents();
    engine::RegisterUiComponents();
    engine::RegisterAnimationComponents();
    host::RegisterSceneEffectComponents();
    engine::BindEngineTypes(m_Lua);
    engine::BindAssets(m_Lua);
    engine::BindRender(m_Lua);
    engine::BindUi(m_Lua);
    engine::BindAnimation(m_Lua);
    host::BindSceneEffects(m_Lua);
    // The scripts report through note(), which appends to a global list, so callbacks can be
    // checked from C++ after any number of frames.
    m_Lua.DoString("log = {} function note(s) log[#log + 1] = s end");
  }
  // Joining the list in call order lets one string comparison check which callbacks ran, how often
  // and in what order.
  std::string Log() { return m_Lua.DoString<std::string>("return table.concat(log, ',')"); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Four of these steps make exactly one second.
      engine::Runtime::Step(0.25);
    }
  }

  // Members are destroyed in reverse order: the context goes first, while the Lua state its
  // callbacks belong to still exists, and the log capture goes last.
  morna_test::LogCapture m_Log;
  engine::LuaEnv m_Lua;
  engine::Context m_Context;
};

TEST_F(LuaSceneEffectsTest, TheUnlockBlendCallsBackWithTableAndObjectAndAgainWithoutNewOnes) {
  // Names used by later chunks are globals, because a Lua local ends with its chunk. The material
  // is read before and after the effect is added, which shows that adding it gives the image a
  // material of its own.
  m_Lua.DoString(R"(
    item = engine.SceneObject.new("item")
    local image = item:AddComponent("Image")
    shared = image.material
    effect = item:AddComponent("CMapItemEffect")
    own = image.material
    owner = {name = "map"}
    effect:ShowUnlockEffect(2, function(t, go) note(t.name .. ":" .. go.name) end, owner)
  )");
  EXPECT_TRUE(m_Lua.DoString<bool>("return own ~= shared"));
  EXPECT_FLOAT_EQ(m_Lua.DoString<float>("return own:GetVector('_OffsetCenter').x"), 0.5f);
  // One second of a two-second blend gives 0.5, and the callback must still be waiting.
  Frames(4);
  EXPECT_FLOAT_EQ(m_Lua.DoString<float>("return own:GetFloat('_Blend')"), 0.5f);
  EXPECT_EQ(Log(), "");
  Frames(4);
  EXPECT_EQ(Log(), "map:item");
  EXPECT_NEAR(m_Lua.DoString<float>("return own:GetFloat('_Blend')"), 1.0f, 1e-5f);
  Frames(4);
  EXPECT_EQ(Log(), "map:item") << "once";

  // Passing nil for both keeps the function and table of the earlier call, so the same entry is
  // logged a second time when the one-second blend ends.
  m_Lua.DoString("effect:ShowUnlockEffect(1, nil, nil)");
  Frames(4);
  EXPECT_EQ(Log(), "map:item,map:item");

  // A duration of 0 starts no blend: the value set by SetBlend stays at 0.3 and the function given
  // here is not run, even after two seconds.
  m_Lua.DoString("effect:SetBlend(0.3) effect:ShowUnlockEffect(0, function() note('never') end)");
  Frames(8);
  EXPECT_FLOAT_EQ(m_Lua.DoString<float>("return own:GetFloat('_Blend')"), 0.3f);
  EXPECT_EQ(Log(), "map:item,map:item");

  // Without a table the function gets the object alone; an error in it is one exception line.
  m_Lua.DoString(R"(effect:ShowUnlockEffect(0.25, function(go) note(go.name) error("boom") end))");
  // The blend of 0.25 s is over after one frame, and the second shows that the callback does not
  // repeat. note() comes before the error, so "item" is logged although the function then fails.
  Frames(2);
  EXPECT_EQ(Log(), "map:item,map:item,item");
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Exception, "boom"));
}

TEST_F(LuaSceneEffectsTest, FlashAndAnimationEventsAreReachable) {
  // The second AddEvent uses an event name the clip already has, so it returns false and its
  // function is not attached. The event added through AddScript takes a delay and a nil animator
  // instead.
  m_Lua.DoString(R"(
    local go = engine.SceneObject.new("model")
    go:AddComponent("MeshRenderer").sharedMaterial = engine.Material.new("m", "")
    flash = CFlashModel.AddFlashEffect(go)
    flash:PlayFlashEffect(engine.Color.new(1, 0, 0, 1), 1, 2)
    hero = engine.SceneObject.new("hero")
    local animator = hero:AddComponent("Animator")
    local clip = engine.AnimationClip.new("attack", 1)
    ok1 = AddAnimationEvent.AddEvent(animator, clip, "hit", function() note("hit") end, 0.25)
    ok2 = AddAnimationEvent.AddEvent(animator, clip, "hit", function() note("twice") end, 0.5)
    AddAnimationEvent.AddScript(hero):AddEventDelay(nil, clip, "late", function() note("late") end, 0.75)
    animator:AddClip(clip, "attack")
    animator:Play("attack")
  )");
  // One second covers the whole clip, passing the events at 0.25 s and 0.75 s.
  Frames(4);
  // The flag tells a pulse that has come back to 0 after a full period from one that was stopped.
  EXPECT_TRUE(m_Lua.DoString<bool>("return ok1 and not ok2 and flash.m_IsFlash"));
  EXPECT_FLOAT_EQ(
      m_Lua.DoString<float>("return flash.selfRenderer.material:GetFloat('_ColorRatio')"),
      0.0f);  // up to 1 and back in 1 s
  EXPECT_EQ(Log(), "hit,late");
}

}  // namespace
