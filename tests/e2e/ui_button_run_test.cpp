// A real `morna run` whose input script clicks and long-presses a CUIButton from the scene
// file; the button's Lua listeners print what they hear. And `morna api` lists the class.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

// Builds a throwaway game on disk, runs the morna binary on it as a child process, and judges the
// run by its exit code and captured text. The first test writes the project, scene, Lua script and
// input events before launching, because the process knows the game only through those files. The
// second needs no game and searches what `morna api` prints. A plain find proves that a line
// appeared. Count restarts one character after each match, so it also sees overlapping ones, and
// proves that a line appeared exactly once.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(UIButtonRunTest, AScriptedClickAndLongPressReachTheButtonsLuaListeners) {
  morna_test::ScratchDir scratch;
  const std::filesystem::path root = scratch.path();
  std::filesystem::create_directories(root / "game");
  std::filesystem::create_directories(root / "storage" / "morna" / "lua");
  std::ofstream(root / "game" / "project.json")
      << R"({"name": "button-e2e", "firstScene": "main.json"})";
  // The names form the path "Canvas/btn_play", which the Lua script and the input events both use
  // to reach the button, so a rename has to be made in all three.
  std::ofstream(root / "game" / "main.json") << R"({"objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Main", "components": [{"type": "CMain"}, {"type": "CFrameworkAutoStart"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
     "children": [
       {"name": "btn_play", "components": [
         {"type": "UIRect", "sizeDelta": [300, 120]}, {"type": "Image"},
         {"type": "CUIButton", "transition": "Animation"}]}]}]})";
  // The listeners are added in init, before the first scripted press in frame 5. Each prints the
  // frame count, which lets the test check when it fired and not just that it did.
  std::ofstream(root / "storage" / "morna" / "lua" / "luaMain.lua") << R"(
configMgr = {}
luaMain = {}
function luaMain:init()
  local button = engine.SceneObject.Find("Canvas/btn_play"):GetComponent("CUIButton")
  button:AddClick(function() print("clicked in frame " .. engine.Time.frameCount) end, false)
  button:AddLongPress(function()
    print("long press in frame " .. engine.Time.frameCount)
  end, false)
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)";
  // A click in frames 5-6, then a hold of one second (50 frames of 0.02 s) from frame 20.
  std::ofstream(root / "input.json")
      << R"({"events": [{"frame": 5, "type": "down", "path": "Canvas/btn_play"},
                        {"frame": 6, "type": "up", "path": "Canvas/btn_play"},
                        {"frame": 20, "type": "down", "path": "Canvas/btn_play"},
                        {"frame": 70, "type": "up", "path": "Canvas/btn_play"}]})";
  // The fixed step ties frame numbers to time, so the result does not depend on the machine's
  // speed. With 90 frames the run goes on for about 20 after the last release, and a late or
  // repeated callback would still be logged.
  const auto result = RunProcess(
      std::string(MORNA_BINARY_DIR) + "/morna run " + ShellQuote((root / "game").string()) +
      " --storage " + ShellQuote((root / "storage").string()) + " --dt 0.02 --frames 90 --input " +
      ShellQuote((root / "input.json").string()));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The click belongs to the release in frame 6, not to the press in frame 5.
  EXPECT_NE(result.errors.find("info: clicked in frame 6"), std::string::npos) << result.errors;
  // Pressed in frame 20; 0.6 s later is frame 50 (51 once the sum of frame times rounds down).
  EXPECT_TRUE(result.errors.find("info: long press in frame 50") != std::string::npos ||
              result.errors.find("info: long press in frame 51") != std::string::npos)
      << result.errors;
  // The button is released twice, but the release in frame 70 ends a long press and must not count
  // as a second click.
  EXPECT_EQ(Count(result.errors, "clicked in frame"), 1u) << result.errors;
  // The first press lasts one frame (0.02 s), too short for a long press. The second goes on 0.4 s
  // past the threshold and must not fire again.
  EXPECT_EQ(Count(result.errors, "long press in frame"), 1u) << result.errors;
  EXPECT_EQ(Count(result.errors, "exception: "), 0u) << result.errors;
}

TEST(UIButtonRunTest, TheApiListsTheButtonWithItsListenerSignatures) {
  const auto result = RunProcess(std::string(MORNA_BINARY_DIR) + "/morna api");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // The open "(ua: " makes the parameter name part of the check, so renaming it in the listing
  // fails here too.
  for (const char* expected : {"CUIButton", "obj:AddClick(ua: ", "obj:AddLongPress(ua: ",
                               "obj:AddDoubleClick(ua: ", "obj.onLongPress", "obj.OnDoubleClick"}) {
    EXPECT_NE(result.output.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
