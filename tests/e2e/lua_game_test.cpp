/*
 * Writes small Lua games to a scratch folder, runs the morna binary on them as a separate process,
 * and judges the run by its exit code and the log on its error stream. A test puts its script, and
 * where needed a scene or JSON event file, on disk before it calls Run, since the child process
 * sees nothing but files and command-line options. A fixed --dt makes frame numbers repeatable, so
 * scripts print them and tests compare them exactly. Info lines are the channel from Lua back to
 * C++. Most scripts quit themselves, with --frames as the upper bound if the awaited event does
 * not come.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

// Splits at newlines and drops them. A trailing newline adds no empty last line, but blank lines
// inside the text are kept: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The info lines of a run's log, in order; an exception line fails the test.
std::vector<std::string> InfoLinesWithoutExceptions(const std::string& log) {
  std::vector<std::string> info;
  for (const auto& line : Lines(log)) {
    // The prefix stays on the line, so expected lists have to spell out "info: " too. Lines with
    // another prefix, such as "error: ", are dropped without failing the test.
    if (line.starts_with("info: ")) {
      info.push_back(line);
    }
    // EXPECT rather than ASSERT: a fatal assertion returns without a value and so does not compile
    // in a function that returns a vector. The loop goes on and reports further exception lines as
    // well.
    EXPECT_FALSE(line.starts_with("exception: ")) << line;
  }
  return info;
}

// A game folder whose first scene starts the framework at once, and a storage folder whose
// Lua root holds the given luaMain.lua.
class LuaGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ / "game");
    // WriteMain opens its file with an ofstream, which does not create folders. Without this line
    // the script would silently not be written.
    std::filesystem::create_directories(root_ / "storage" / "morna" / "lua");
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // process is started. The same holds for the other one-statement writes here.
    std::ofstream(root_ / "game" / "project.json")
        << R"({"name": "lua-e2e", "firstScene": "main.json"})";
    // The default scene. A test that needs more objects writes main.json again before Run, which
    // truncates this one.
    std::ofstream(root_ / "game" / "main.json") << R"({"objects": [{"name": "Main", "components": [
        {"type": "CMain"}, {"type": "CFrameworkAutoStart"}]}]})";
  }

  void WriteMain(const std::string& source) {
    std::ofstream(root_ / "storage" / "morna" / "lua" / "luaMain.lua") << source;
  }

  // The two folders are quoted here, but extra is appended as it stands, so a caller must put
  // ShellQuote around any path it passes in it.
  testsupport::ProcessResult Run(const std::string& extra) {
    return RunProcess(std::string(MORNA_BINARY_DIR) + "/morna run " +
                      ShellQuote((root_ / "game").string()) + " --storage " +
                      ShellQuote((root_ / "storage").string()) + " " + extra);
  }

  // Must stay declared before root_: members are initialised in declaration order, and root_ reads
  // scratch_.path().
  morna_test::ScratchDir scratch_;
  std::filesystem::path root_ = scratch_.path();
};

TEST_F(LuaGameTest, InitPrintsAndTheThirdUpdateQuits) {
  WriteMain(R"(
configMgr = {}
luaMain = {frames = 0}
function luaMain:init() print("hello from init") end
function luaMain:onUpdate()
  self.frames = self.frames + 1
  print("update " .. self.frames)
  if self.frames == 3 then engine.Application.Quit() end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  auto result = Run("--dt 0.02 --frames 100");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The game has no bundles, so the resource manager's one line about the missing manifest
  // is the only other thing on the log.
  const std::vector<std::string> info = InfoLinesWithoutExceptions(result.errors);
  // Comparing the whole list also proves that Quit ended the run: with 100 frames allowed, a run
  // that went on would add "info: update 4".
  EXPECT_EQ(info, (std::vector<std::string>{"info: hello from init", "info: update 1",
                                            "info: update 2", "info: update 3"}));
}

// The counter is raised before the faulty statement, so the failed first update still counts and
// the third one prints and quits. The exit code stays 0 although an exception was logged.
TEST_F(LuaGameTest, AScriptErrorNamesFileAndLineAndTheGameGoesOn) {
  WriteMain(R"(
configMgr = {}
luaMain = {frames = 0}
function luaMain:init() end
function luaMain:onUpdate()
  self.frames = self.frames + 1
  if self.frames == 1 then local x = nil; x.field = 1 end
  if self.frames == 3 then print("still running"); engine.Application.Quit() end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  auto result = Run("--dt 0.02 --frames 100");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.errors.find("exception: luaMain.onUpdate: "), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("luaMain.lua:7:"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("info: still running"), std::string::npos) << result.errors;
}

}  // namespace

namespace {

TEST_F(LuaGameTest, ASimulatedLoginAnswersTheScriptCallback) {
  WriteMain(R"(
configMgr = {}
luaMain = {frames = 0}
local listener = {name = "listener"}
function luaMain:init()
  CVeltrixLoginSDK.InitSDK(listener, function(t, text)
    print("callback " .. t.name .. " " .. text)
    engine.Application.Quit()
  end)
  CVeltrixLoginSDK.Login("google")
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  // The scripted answer to Login. Its text arrives as the callback's second argument, while the
  // listener table given to InitSDK arrives as the first, hence "callback listener login-ok".
  std::ofstream(root_ / "sim.json") << R"({"com.sdk.login.LoginBridge": {"Login": {"messages": [
      {"object": "~CVeltrixLoginSDK", "method": "ListenCallBack", "text": "login-ok", "after": 2}]}}})";
  const auto record = root_ / "calls.jsonl";
  auto result = Run("--dt 0.02 --frames 20 --sdk-sim " + ShellQuote((root_ / "sim.json").string()) +
                    " --sdk-record " + ShellQuote(record.string()));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The newline in the expected text pins the end of the log line, so nothing may follow the
  // method name.
  EXPECT_NE(result.errors.find("info: java: com.sdk.login.LoginBridge.Login\n"), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("info: callback listener login-ok"), std::string::npos)
      << result.errors;
  EXPECT_EQ(result.errors.find("google"), std::string::npos) << "the argument is never logged";

  std::ifstream in(record);
  std::stringstream calls;
  // If the record file is missing or empty, nothing is inserted, calls.str() is empty and both
  // checks below fail.
  calls << in.rdbuf();
  EXPECT_NE(calls.str().find(R"("method":"Login")"), std::string::npos) << calls.str();
  // The record must hold the argument that the log must not, which shows that it did reach the
  // bridge call.
  EXPECT_NE(calls.str().find(R"("arg":"google")"), std::string::npos) << calls.str();
}

}  // namespace

namespace {

TEST_F(LuaGameTest, AnInputScriptPressesAButtonWhoseClickReachesALuaListener) {
  // Replaces the scene from SetUp, adding an event system and a canvas with the button that both
  // the Lua script and the input file address as Canvas/btn_ok.
  std::ofstream(root_ / "game" / "main.json") << R"({"objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Main", "components": [{"type": "CMain"}, {"type": "CFrameworkAutoStart"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}],
     "children": [
       {"name": "btn_ok", "components": [
         {"type": "UIRect", "anchoredPosition": [0, -300], "sizeDelta": [300, 120]},
         {"type": "Image"}, {"type": "Button"}]}]}]})";
  WriteMain(R"(
configMgr = {}
luaMain = {}
function luaMain:init()
  local button = engine.SceneObject.Find("Canvas/btn_ok"):GetComponent("Button")
  button.onClick:AddListener(function()
    print("clicked in frame " .. engine.Time.frameCount)
    engine.Application.Quit()
  end)
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  std::ofstream(root_ / "clicks.json")
      << R"({"events": [{"frame": 5, "type": "down", "path": "Canvas/btn_ok"},
                        {"frame": 6, "type": "up", "path": "Canvas/btn_ok"}]})";
  auto result =
      Run("--dt 0.02 --frames 30 --input " + ShellQuote((root_ / "clicks.json").string()));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The press is in frame 5 and the release in frame 6, so the listener has to run in the frame of
  // the release, not a frame later.
  EXPECT_NE(result.errors.find("info: clicked in frame 6"), std::string::npos) << result.errors;
}

TEST_F(LuaGameTest, InputScriptFocusEventsReachOnApplicationFocus) {
  WriteMain(R"(
configMgr = {}
luaMain = {}
function luaMain:init() end
function luaMain:onApplicationFocus(focused)
  print("focus " .. tostring(focused) .. " in frame " .. engine.Time.frameCount)
  if focused then engine.Application.Quit() end
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  std::ofstream(root_ / "focus.json") << R"({"events": [{"frame": 4, "type": "focusLost"},
                                                         {"frame": 7, "type": "focusGained"}]})";
  auto result = Run("--dt 0.02 --frames 30 --input " + ShellQuote((root_ / "focus.json").string()));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const std::vector<std::string> info = InfoLinesWithoutExceptions(result.errors);
  // The exact list also rules out a focus call at start-up or a repeated one. The script quits on
  // the gained focus, so the loss in frame 4 leaves the run going until frame 7.
  EXPECT_EQ(info, (std::vector<std::string>{"info: focus false in frame 4",
                                            "info: focus true in frame 7"}));
}

}  // namespace

namespace {

TEST_F(LuaGameTest, ADelayedCallbackAndABroadcastArriveAtTheirFrames) {
  // The framework starts in frame 1; the managers and the callback's component take their
  // first step in frame 2. A listener registered during the broadcast of frame 2 takes effect
  // at the event manager's step of frame 3; 0.05 s at 0.02 s a frame runs out in frame 4.
  WriteMain(R"(
configMgr = {}
luaMain = {}
local EVENT = 7
local function frame() return engine.Time.frameCount end
function luaMain:init()
  local mgr = CEventMgr.Instance
  local added = false
  mgr:RegisterEvent(EVENT, function(params)
    print("event " .. params[1] .. " in frame " .. frame())
    if not added then
      added = true
      mgr:RegisterEvent(EVENT, function() print("late listener in frame " .. frame()) end)
    end
  end)
  local holder = engine.SceneObject.new("holder")
  CDelayCallBack.AddDelayCallBack(holder, 0.05, "intro", function(t, name, go)
    print("delay " .. name .. " on " .. go.name .. " " .. t.tag .. " in frame " .. frame())
  end, {tag = "with table"})
end
function luaMain:onUpdate()
  print("update in frame " .. frame())
  if frame() <= 3 then CEventMgr.Instance:BroadcastEvent(EVENT, false, {"ping"}) end
  if frame() == 5 then engine.Application.Quit() end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  auto result = Run("--dt 0.02 --frames 100");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const std::vector<std::string> info = InfoLinesWithoutExceptions(result.errors);
  // The delay has counted 0.02 s after frame 2, 0.04 after frame 3 and 0.06 after frame 4, where
  // it passes 0.05. Broadcasts stop after frame 3, so frame 4 has no event line. The added flag
  // keeps the broadcast of frame 3 from registering a second late listener. Within a frame the
  // update line comes before the delay line.
  EXPECT_EQ(info, (std::vector<std::string>{
                      "info: update in frame 2",
                      "info: event ping in frame 2",
                      "info: update in frame 3",
                      "info: event ping in frame 3",
                      "info: late listener in frame 3",
                      "info: update in frame 4",
                      "info: delay intro on holder with table in frame 4",
                      "info: update in frame 5",
                  }));
}

TEST_F(LuaGameTest, ChainedTweensADelayedCallbackAndABroadcastArriveInOrder) {
  WriteMain(R"(
configMgr = {}
luaMain = {}
local EVENT = 7
local function frame() return engine.Time.frameCount end
function luaMain:init()
  local helper = CTweenHelper.new()
  local go = engine.SceneObject.new("mover")
  CEventMgr.Instance:RegisterEvent(EVENT, function(params)
    print("event " .. params[1] .. " in frame " .. frame())
  end)
  -- 1/8 s out, then 1/8 s back (four frames of 1/32 s each, sums that are exact).
  helper:LocalMove(go, engine.Vector3.new(2, 0, 0), engine.EaseType.Linear, 0.125, function(o)
    print("out at " .. o.transform.localPosition.x .. " in frame " .. frame())
    helper:LocalMove(o, engine.Vector3.new(0, 0, 0), engine.EaseType.Linear, 0.125, function(p)
      print("back at " .. p.transform.localPosition.x .. " in frame " .. frame())
      CEventMgr.Instance:BroadcastEvent(EVENT, false, {"done"})
    end, 0, false)
  end, 0, false)
  CDelayCallBack.AddDelayCallBack(go, 0.1875, "halfway", function(t, name)
    print("delay " .. name .. " in frame " .. frame())
  end, {})
end
function luaMain:onUpdate()
  if frame() == 10 then engine.Application.Quit() end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  // The step is 1/32 s, which binary floating point holds exactly, so rounding cannot shift an end
  // by a frame.
  auto result = Run("--dt 0.03125 --frames 100");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const std::vector<std::string> info = InfoLinesWithoutExceptions(result.errors);
  // The first move takes four steps, frames 1 to 4. Its callback starts the second, which takes
  // frames 5 to 8. The delay of 0.1875 s is six steps, counted from frame 2, and so ends in frame
  // 7. The broadcast reaches its listener within frame 8. Positions print as 2.0 and 0.0 because
  // Lua writes floats with a decimal part.
  EXPECT_EQ(info, (std::vector<std::string>{
                      "info: out at 2.0 in frame 4",
                      "info: delay halfway in frame 7",
                      "info: back at 0.0 in frame 8",
                      "info: event done in frame 8",
                  }))
      << result.errors;
}

}  // namespace

namespace {

// On a desktop the Escape key is the device's back key: with the native bridge's receiver made,
// it reaches luaMain:onBackButtonClick in the next frame, once per press; before the bridge
// exists it reaches nothing, as on a device.
TEST_F(LuaGameTest, EscapeIsTheBackKeyOnceTheNativeBridgeIsUp) {
  WriteMain(R"(
configMgr = {}
luaMain = {}
function luaMain:init() end
function luaMain:onUpdate()
  if engine.Time.frameCount == 5 then CNativeBridgeSDK.InitSDK() end
end
function luaMain:onBackButtonClick() print("back in frame " .. engine.Time.frameCount) end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
  // The press in frame 3 comes before InitSDK in frame 5 and must be lost. The one in frame 8
  // arrives in frame 9, the keyDown of frame 12 in frame 13, and the keyUp of frame 15 must cause
  // no call.
  std::ofstream(root_ / "keys.json") << R"({"events": [{"frame": 3, "type": "key", "key": "escape"},
      {"frame": 8, "type": "key", "key": "escape"}, {"frame": 12, "type": "keyDown", "key": "escape"},
      {"frame": 15, "type": "keyUp", "key": "escape"}]})";
  auto result =
      Run("--dt 0.02 --fast --frames 20 --input " + ShellQuote((root_ / "keys.json").string()));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const auto info = InfoLinesWithoutExceptions(result.errors);
  // Keeps just the back-key lines, so other info lines in the log do not affect the comparison.
  std::vector<std::string> backs;
  for (const auto& line : info) {
    if (line.starts_with("info: back in frame ")) {
      backs.push_back(line);
    }
  }
  // The script does not quit, so the run goes on to its 20-frame limit and a wrong call after the
  // keyUp of frame 15 would still show up here.
  EXPECT_EQ(backs, (std::vector<std::string>{"info: back in frame 9", "info: back in frame 13"}))
      << result.errors;
}

}  // namespace
