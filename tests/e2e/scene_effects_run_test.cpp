// A real run of a game whose scene holds effect components and whose script plays a clip with
// a named callback on an animator and flashes a model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/script_game.h"

namespace {

TEST(SceneEffectsRunTest, SceneEffectsAndClipCallbacksRunInARealGame) {
  const morna_test::ScriptGame game(R"({"name": "effects-e2e", "firstScene": "main.json"})",
                                    R"({"objects": [
      {"name": "Main", "components": [{"type": "CMain"}, {"type": "CFrameworkAutoStart"}]},
      {"name": "Fan", "transform": {"rotation": [30, 0, 0]}, "components": [
        {"type": "MeshRenderer"}, {"type": "CRotateAnimation", "rotateSpeed": 90},
        {"type": "Animator"}]}]})",
                                    R"(
configMgr = {}
luaMain = {frames = 0}
function luaMain:init()
  local fan = engine.SceneObject.Find("Fan")
  fan:GetComponent("MeshRenderer").sharedMaterial = engine.Material.new("fan_dayAndNight", "")
  self.flash = CFlashModel.AddFlashEffect(fan)
  self.flash:PlayFlashEffect(engine.Color.new(1, 0, 0, 1), 1, 2)
  local animator = fan:GetComponent("Animator")
  local clip = engine.AnimationClip.new("spin", 1)
  AddAnimationEvent.AddEvent(animator, clip, "half", function()
    print("half at frame " .. self.frames)
  end, 0.5)
  animator:AddClip(clip, "spin")
  animator:Play("spin")
end
function luaMain:onUpdate()
  self.frames = self.frames + 1
  if self.frames == 10 then
    local fan = engine.SceneObject.Find("Fan")
    local e = fan.transform.localEulerAngles
    print(string.format("tilt %.1f turn %.1f ratio %.2f", e.x, e.z,
          self.flash.selfRenderer.material:GetFloat("_ColorRatio")))
    engine.Application.Quit()
  end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  const auto result = game.Run("--dt 0.125 --fast --frames 50");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("exception: "), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("info: half at frame "), std::string::npos) << result.errors;
  // Frames of 1/8 s: the turn goes on by 11.25 degrees a frame with the tilt held at 0, and the
  // flash amount steps by 0.25 between 0 and 1 (shown inverted on a day-and-night material).
  const std::size_t at = result.errors.find("info: tilt ");
  ASSERT_NE(at, std::string::npos) << result.errors;
  float tilt = -1;
  float turn = -1;
  float ratio = -1;
  ASSERT_EQ(std::sscanf(result.errors.c_str() + at, "info: tilt %f turn %f ratio %f", &tilt, &turn,
                        &ratio),
            3);
  EXPECT_EQ(tilt, 0.0f);
  EXPECT_GT(turn, 100.0f);
  EXPECT_NEAR(std::remainder(turn, 11.25f), 0.0f, 0.06f) << turn;
  EXPECT_NEAR(std::remainder(ratio, 0.25f), 0.0f, 1e-3f) << ratio;
}

}  // namespace
