// A game whose scene holds a door, a script-bound trigger and a unit that walks through both,
// run by the real binary: layers and their matrix come from project.json, the door opens and
// closes by itself, and the script hears the trigger's enter and exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/script_game.h"

namespace {

TEST(TriggerGameTest, AWalkerOpensTheDoorAndTheScriptHearsTheGate) {
  const std::string project = R"({"name": "doors", "firstScene": "main.json",
      "layers": ["Default", "Worker", "Wall"], "ignoreLayerCollisions": [["Worker", "Wall"]]})";
  // The walker starts at x = -3 and moves 5 units a second (0.1 per fixed step): it is in the
  // door (-1..1) from about step 15 to 45, and in the gate (5..7) from 75 to 105. The wall is
  // on a layer the walker does not touch, so it never enters it.
  const std::string scene = R"({"objects": [
      {"name": "Main", "components": [{"type": "CMain"}, {"type": "CFrameworkAutoStart"}]},
      {"name": "Door", "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "CDoorController", "m_transform": {"ref": "Door/Leaf"}, "m_targetV3": [0, 3, 0]}],
       "children": [{"name": "Leaf"}]},
      {"name": "Wall", "layer": "Wall", "transform": {"position": [3, 0, 0]}, "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 2]}, {"type": "CCommonCollider"}]},
      {"name": "Gate", "transform": {"position": [6, 0, 0]}, "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "CCommonCollider"}]},
      {"name": "Walker", "layer": "Worker", "transform": {"position": [-3, 0, 0]}, "components": [
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "Rigidbody", "useGravity": false, "velocity": [5, 0, 0]},
        {"type": "CEnterTheDoorController"}]}
    ]})";
  const morna_test::ScriptGame game(project, scene, R"(
configMgr = {}
luaMain = {frames = 0}
local listener = {}
function listener:onTriggerEnter(other) print("enter " .. other.sceneObject.name) end
function listener:onTriggerStay(other) end
function listener:onTriggerExit(other) print("exit " .. other.sceneObject.name) end
function luaMain:init()
  print("worker layer " .. engine.LayerMask.NameToLayer("Worker"))
  engine.SceneObject.Find("Gate"):GetComponent("CCommonCollider"):Bind({this = listener})
  engine.SceneObject.Find("Wall"):GetComponent("CCommonCollider"):Bind({this = listener})
end
local function leaf() return engine.SceneObject.Find("Door/Leaf").transform.localPosition.y end
function luaMain:onUpdate()
  self.frames = self.frames + 1
  if self.frames == 42 then print(string.format("door at %.2f", leaf())) end
  if self.frames == 130 then
    print(string.format("door at %.2f", leaf()))
    local hit = engine.Physics.Raycast(engine.Vector3.new(0, 0, -5), engine.Vector3.new(0, 0, 1))
    print("ray hits " .. hit.collider.sceneObject.name)
    engine.Application.Quit()
  end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  const auto result = game.Run("--dt 0.02 --fast --frames 300");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("exception: "), std::string::npos) << result.errors;
  const std::string expected[] = {"info: worker layer 1", "info: door at 3.00",
                                  "info: enter Walker",   "info: exit Walker",
                                  "info: door at 0.00",   "info: ray hits Door"};
  std::size_t from = 0;
  for (const std::string& line : expected) {
    const std::size_t at = result.errors.find(line, from);
    ASSERT_NE(at, std::string::npos) << line << " (in order) in\n" << result.errors;
    from = at + line.size();
  }
  // The wall's layer does not touch the walker's: only the gate reports.
  const std::size_t first = result.errors.find("enter Walker");
  EXPECT_EQ(result.errors.find("enter Walker", first + 1), std::string::npos) << result.errors;
}

}  // namespace
