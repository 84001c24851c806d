// The list and the small parts from a script: a Lua table as the listener, the item records,
// the enumerations, the value-changed callback, errors that reach the script, a missing
// listener function that is logged while the list goes on, CUIText's key and Nevigate.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bindings/engine_types.h"
#include "engine/lua/binding.h"
#include "engine/tween/lua_tween.h"
#include "engine/ui/lua_ui.h"
#include "host/ui/list_registration.h"
#include "host/ui/lua_ui_list.h"
#include "host/ui/scroll_view_nevigation.h"
#include "host/ui/ui_text.h"
#include "tests/host/ui/list_fixture.h"

namespace host::testing {
namespace {

// Adds a Lua state to the list fixture, with the engine types, UI, tween and list bindings loaded.
// The list itself comes from Build, which each test calls with its own settings.
class LuaListTest : public ListTest {
 protected:
  void SetUp() override {
    RegisterUiListComponents();
    env = std::make_unique<engine::LuaEnv>();
    engine::BindEngineTypes(*env);
    engine::BindUi(*env);
    engine::BindTween(*env);
    BindUiList(*env);
    // Level 2 makes the error name the line that called check, not the helper. An error that no
    // pcall catches leaves DoString and fails the test.
    env->DoString(R"lua(
      function check(cond, what) if not cond then error(what, 2) end end
    )lua");
  }
  // Ends the Lua state while the engine and host contexts, which are members of the base class,
  // still exist.
  void TearDown() override { env.reset(); }

  std::unique_ptr<engine::LuaEnv> env;
};

TEST_F(LuaListTest, AScriptFillsTheListThroughItsListenerTable) {
  // Without inertia the content stays exactly where a drag leaves it, so the positions below can
  // be exact.
  Build({.inertia = false});
  // The listener goes in under the key "this" and is called in method form. A 400 high view holds
  // four rows of 100, so Init shows items 0 to 3, and item 0 has its centre at -50, half a row
  // below the content's top. The globals set here are read again by the next chunk.
  env->DoString(R"lua(
    check(CUIList.EDirection.Vertical == 0 and CUIList.EDirection.Horizontal == 1, "EDirection")
    check(CUIList.EAdsorbDirection.NegativeDirection == 1, "EAdsorbDirection")
    list = engine.SceneObject.Find("Canvas/list"):GetComponent("CUIList")
    check(list.direction == CUIList.EDirection.Vertical and not list.isLoop, "editor fields")
    events = {}
    seen = {}
    listener = {}
    function listener:onItemShow(item)
      check(self == listener, "method form")
      seen[item.index] = item
      events[#events + 1] = "show " .. item.index .. " " .. item.go.name .. " " .. item.y
    end
    function listener:onItemHide(item) events[#events + 1] = "hide " .. item.index end
    function listener:onItemRefresh(item) end
    changes = 0
    owner = {}
    list:BindValueChangedCallback(function(t, extra)
      check(t == owner and extra == nil, "the table alone")
      changes = changes + 1
    end, owner)
    list:Init(20, {this = listener})
    check(#events == 4 and events[1] == "show 0 item0 -50.0", events[1])
    local keys = {}
    for key, item in pairs(list.activeList) do keys[#keys + 1] = key; check(item.index == key, "key") end
    table.sort(keys)
    check(#keys == 4 and keys[1] == 0 and keys[4] == 3, "activeList keys")
    check(rawequal(list.activeList[2], seen[2]), "the same record every time")
    events = {}
  )lua");
  // One row's height in four moves of 25: row 0 leaves at the top and row 4 enters at the bottom.
  Drag({0, 100}, 4);
  // The show is heard before the hide. Row 4's centre is at -(4 * 100 + 50) = -450, and each of
  // the four moves counts as a value change.
  env->DoString(R"lua(
    check(#events == 2 and events[1] == "show 4 item4 -450.0" and events[2] == "hide 0",
          table.concat(events, ", "))
    check(changes >= 4, "value-changed callback: " .. changes)
    list:RollToIndex(10, 0.1)
  )lua");
  // Ten frames last about 0.17 s, longer than the 0.1 s roll. Row 10 starts 10 * 100 = 1000 down,
  // inside the 1600 the content can scroll.
  Frames(10);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 1000.0f);
}

TEST_F(LuaListTest, AMissingListenerFunctionIsLoggedAndTheListGoesOn) {
  Build({.inertia = false});
  env->DoString(R"lua(
    list = engine.SceneObject.Find("Canvas/list"):GetComponent("CUIList")
    shown = 0
    list:Init(20, {this = {onItemShow = function(self, item) shown = shown + 1 end}})
  )lua");
  Drag({0, 100}, 4);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Exception, "no such function onItemHide"));
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4}));
  // Four shows from Init and one for item 4. The failing hide of item 0 does not cost the list
  // that show.
  EXPECT_EQ(env->Global<int>("shown"), 5);

  // No "this" at all: no listener, the clones are still placed.
  env->DoString("list:Init(20, {})");
  // The second Init keeps the content one row down, where the drag left it, so the same indices
  // come back instead of 0 to 3.
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(LuaListTest, ScriptMistakesComeBackAsErrors) {
  Build();
  // The destruction is only scheduled; the frame after it carries it out, so the template is gone
  // when Init looks for it.
  list->transform().Find("scv_view/pfb_item")->sceneObject().ScheduleDestroy();
  Frames();
  // pcall turns each refusal into false and a message, so one chunk can try several mistakes. The
  // methods are fetched with a dot, which is why list is passed again as the first argument.
  env->DoString(R"lua(
    list = engine.SceneObject.Find("Canvas/list"):GetComponent("CUIList")
    local ok, err = pcall(list.Init, list, 5, {this = {}})
    check(not ok and err:find('no child "pfb_item"', 1, true), tostring(err))
    ok, err = pcall(list.SetRectTransformSize, list, nil, engine.Vector2.new(1, 1))
    check(not ok and err:find("trans is nil"), tostring(err))
    ok, err = pcall(list.Init, list, 5, {this = 3})
    check(not ok, "a listener that is not a table")
  )lua");
}

TEST_F(LuaListTest, TextKeysAndNevigateFromAScript) {
  SetUiTextSource([](int key) { return "text" + std::to_string(key); });
  Build();
  auto& label = engine::SceneObject::Create("label").AddComponent<CUIText>();
  auto& nav = scroll->sceneObject().AddComponent<ScrollViewNevigation>();
  // In this fixture the scroll view's own object is the content's parent, so that rectangle serves
  // as the viewport.
  nav.setViewport(content->parentRect());
  nav.setContent(content);
  Frames();
  // Writing the key sets the text within the assignment, and the key reads 0 right after it.
  env->DoString(R"lua(
    label = engine.SceneObject.Find("label"):GetComponent("CUIText")
    label.textKey = 5
    check(label.text == "text5" and label.textKey == 0, label.text)
    nav = engine.SceneObject.Find("Canvas/list/scv_view"):GetComponent("ScrollViewNevigation")
    check(nav.content ~= nil, "content")
    local ok, err = pcall(nav.Nevigate, nav, nil)
    check(not ok and err:find("item is nil"), tostring(err))
  )lua");
  EXPECT_EQ(label.text(), "text5");
}

}  // namespace
}  // namespace host::testing
