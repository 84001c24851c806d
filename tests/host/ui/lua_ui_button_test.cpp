// What scripts see of CUIButton: listeners added from Lua reached through the event system,
// the events as engine.UIEvent values, the display state and the refusal of a missing function.
#include "host/ui/lua_ui_button.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/script_error.h"
#include "host/script/exposed_classes.h"
#include "host/ui/ui_button.h"
#include "tests/host/ui/ui_widget_fixture.h"

namespace host::testing {
namespace {

// Gives the scene button two display-state children, s0 and s1, and a Lua state whose globals stay
// alive between DoString calls, so a later chunk can still use btn and note.
class LuaUIButtonTest : public UiWidgetTest {
 protected:
  void SetUp() override {
    UiWidgetTest::SetUp();
    engine::Image& image = MakeImage("btn", {200, 100});
    button = &image.sceneObject().AddComponent<CUIButton>();
    for (const char* name : {"s0", "s1"}) {
      // The group is set as a whole: copy the present one, append the new child, write it back.
      // After the loop s0 sits at index 0 and s1 at index 1.
      button->setButtonStateGroup([&] {
        auto group = button->buttonStateGroup();
        group.emplace_back(&engine::SceneObject::Create(name, &button->transform()));
        return group;
      }());
    }
    Frames();
    lua_.emplace();
    BindExposedClasses(*lua_);
    lua_->DoString(R"(
      log = {}
      function note(s) log[#log + 1] = s end
      btn = engine.SceneObject.Find("Canvas/btn"):GetComponent("CUIButton")
    )");
  }
  // Joins the notes in the order they were made, so one comparison checks both how many calls came
  // and their order.
  std::string Log() { return lua_->DoString<std::string>("return table.concat(log, ',')"); }

  CUIButton* button = nullptr;
};

TEST_F(LuaUIButtonTest, ListenersAddedByScriptsHearClicksDoubleClicksAndLongPresses) {
  lua_->DoString(R"(
    btn:AddClick(function() note("click") end, false)
    btn:AddLongPress(function() note("long") end, true)
  )");
  EXPECT_TRUE(button->multiTouchEnabled());
  Tap(kCentre);
  EXPECT_EQ(Log(), "click");
  Down(kCentre);
  // 0.7 s is past the 0.6 s long-press limit, and the release that follows must not add a second
  // "click" to the log.
  Wait(0.7);
  Up(kCentre);
  Frames();
  EXPECT_EQ(Log(), "click,long");

  lua_->DoString(R"(btn.OnDoubleClick:AddListener(function() note("double") end))");
  EXPECT_TRUE(button->hasDoubleClickEvent());
  Tap(kCentre);
  Tap(kCentre);
  // With a double-click listener a single click is held for 0.3 s. Waiting 0.5 s would let a
  // leftover one show up in the log.
  Wait(0.5);
  EXPECT_EQ(Log(), "click,long,double");
  EXPECT_EQ(lua_->DoString<int>("return btn.onLongPress.runtimeListenerCount"), 1);
}

TEST_F(LuaUIButtonTest, StateAndFieldsAreReadAndWritten) {
  // The assignment switches the children at once; no frame runs before the checks.
  lua_->DoString("btn.stateIndex = 1");
  EXPECT_EQ(button->stateIndex(), 1);
  EXPECT_FALSE(button->buttonStateGroup()[0]->activeSelf());
  EXPECT_TRUE(button->buttonStateGroup()[1]->activeSelf());
  // The group has two entries, so 5 is refused with an error line that ends in the object's name.
  lua_->DoString("btn:SetShowState(5)");
  EXPECT_TRUE(m_Log.Contains("此按钮没有这个索引显示状态btn"));
  EXPECT_EQ(lua_->DoString<int>("return #btn.buttonStateGroup"), 2);
  EXPECT_EQ(lua_->DoString<float>("return btn.m_NormalSize.x"), 1.0f);
  lua_->DoString("btn.m_NormalSize = engine.Vector3.new(2, 2, 2)");
  EXPECT_EQ(button->normalSize(), engine::Vector3(2, 2, 2));
}

TEST_F(LuaUIButtonTest, ScriptsMayCallThePointerHandlersThemselves) {
  // No input is queued and no frame runs. A new PointerEvent counts as a left click until its
  // button is changed, so just the first OnPointerClick is noted.
  lua_->DoString(R"(
    btn:AddClick(function() note("click") end, false)
    local e = engine.PointerEvent.new()
    btn:OnPointerDown(e)
    btn:OnPointerUp(e)
    btn:OnPointerClick(e)
    e.button = engine.PointerButton.Right
    btn:OnPointerClick(e)
  )");
  EXPECT_EQ(Log(), "click");  // the right button does not click
}

TEST_F(LuaUIButtonTest, AddingWithoutAFunctionIsAScriptError) {
  try {
    lua_->DoString("btn:AddClick(nil, false)");
    FAIL() << "no error";
  } catch (const engine::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("CUIButton.AddClick needs a function"), std::string::npos)
        << e.what();
  }
  // The refusal comes before anything is added to the event.
  EXPECT_EQ(button->onClick().runtimeListenerCount(), 0);
}

}  // namespace
}  // namespace host::testing
