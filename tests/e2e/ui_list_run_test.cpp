// A virtualised list of 10,000 items in a real `morna run`: the scene file builds it, the
// script fills it, an input script drags it and throws it, and the log tells which items the
// listener saw enter and leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/script_game.h"

namespace {

using testsupport::ShellQuote;

// A 600x1000 view in the middle of the 1080x1920 screen, rows of 100 with a gap of 20.
constexpr const char* kScene = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Main", "components": [{"type": "CMain"}, {"type": "CFrameworkAutoStart"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "list", "components": [
       {"type": "UIRect", "sizeDelta": [600, 1000]},
       {"type": "CUIList", "direction": "Vertical", "spacing": [0, 20]}],
     "children": [
       {"name": "scv_view", "components": [
          {"type": "UIRect", "sizeDelta": [600, 1000]},
          {"type": "Image", "color": "#202830"},
          {"type": "ScrollRect", "content": {"ref": "Canvas/list/scv_view/scv_content"},
           "horizontal": false}],
        "children": [
          {"name": "scv_content", "components": [
             {"type": "UIRect", "pivot": [0.5, 1], "sizeDelta": [600, 1000],
              "anchoredPosition": [0, 500]}]},
          {"name": "pfb_item", "components": [
             {"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
              "sizeDelta": [600, 100]},
             {"type": "CUIText", "text": "row"}]}
        ]}
     ]}
  ]}
]})";

constexpr const char* kMain = R"(
configMgr = {}
function configMgr:getLanguage(id) return "text" .. id end
local listener = {}
function listener:onItemShow(item)
  item.go:GetComponent("CUIText").text = "row " .. item.index
  print("show " .. item.index)
end
function listener:onItemHide(item) print("hide " .. item.index) end
function listener:onItemRefresh(item) end
luaMain = {frames = 0}
function luaMain:init()
  self.list = engine.SceneObject.Find("Canvas/list"):GetComponent("CUIList")
  self.list:Init(10000, {this = listener})
end
function luaMain:onUpdate()
  self.frames = self.frames + 1
  if self.frames == 240 then
    local first, last = math.huge, -1
    for key in pairs(self.list.activeList) do
      first = math.min(first, key); last = math.max(last, key)
    end
    print("in view " .. first .. " " .. last)
    engine.Application.Quit()
  end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)";

// A slow drag up by 200 pixels, then a throw of 600 pixels in 10 frames that inertia carries on.
std::string InputScript() {
  std::ostringstream out;
  out << R"({"events": [{"frame": 10, "type": "down", "x": 540, "y": 900})";
  for (int i = 1; i <= 10; ++i) {
    out << R"(, {"frame": )" << 10 + i << R"(, "type": "move", "x": 540, "y": )" << 900 + 20 * i
        << "}";
  }
  out << R"(, {"frame": 21, "type": "up", "x": 540, "y": 1100})";
  out << R"(, {"frame": 40, "type": "down", "x": 540, "y": 700})";
  for (int i = 1; i <= 10; ++i) {
    out << R"(, {"frame": )" << 40 + i << R"(, "type": "move", "x": 540, "y": )" << 700 + 60 * i
        << "}";
  }
  out << R"(, {"frame": 51, "type": "up", "x": 540, "y": 1300}]})";
  return out.str();
}

TEST(UiListRunTest, AScrolledListShowsAndHidesEachItemThatPassesOnce) {
  const morna_test::ScriptGame game(R"({"name": "list-e2e", "firstScene": "main.json"})", kScene,
                                    kMain);
  std::ofstream(game.root() / "input.json") << InputScript();

  const auto result = game.Run("--input " + ShellQuote((game.root() / "input.json").string()) +
                               " --dt 0.0166667 --fast --frames 400");
  ASSERT_EQ(result.exitCode, 0) << result.errors;

  // Replay the log: a show adds an item to the view, a hide takes it out; neither repeats.
  std::set<int> inView;
  int shows = 0, hides = 0, first = -1, last = -1, lastShown = -1;
  std::istringstream lines(result.errors);
  for (std::string line; std::getline(lines, line);) {
    // The game has no bundles: the resource manager's line about the manifest is expected.
    if (!line.starts_with("error: CResourceMgr Error : manifest")) {
      EXPECT_FALSE(line.starts_with("exception: ") || line.starts_with("error: ")) << line;
    }
    if (line.starts_with("info: show ")) {
      const int index = std::stoi(line.substr(11));
      EXPECT_TRUE(inView.insert(index).second) << "shown twice: " << index;
      EXPECT_GT(index, lastShown) << "the list only moved towards later items";
      lastShown = index;
      ++shows;
    } else if (line.starts_with("info: hide ")) {
      const int index = std::stoi(line.substr(11));
      ASSERT_FALSE(inView.empty()) << line;
      EXPECT_EQ(index, *inView.begin()) << "the top item leaves first";
      EXPECT_EQ(inView.erase(index), 1u) << "hidden while not in view: " << index;
      ++hides;
    } else if (line.starts_with("info: in view ")) {
      std::istringstream(line.substr(14)) >> first >> last;
    }
  }
  ASSERT_GE(last, 0) << result.errors;
  // The drag moved two rows out; the throw carried the list past the first screen.
  EXPECT_GE(hides, 15) << result.errors;
  EXPECT_EQ(shows - hides, static_cast<int>(inView.size()));
  std::set<int> expected;
  for (int i = first; i <= last; ++i) {
    expected.insert(i);
  }
  EXPECT_EQ(inView, expected) << "what the listener was told is what the list shows";
}

}  // namespace
