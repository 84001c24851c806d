#include "host/ui/lua_ui_button.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "engine/ui/lua_ui.h"
#include "host/ui/ui_button.h"

namespace host {
namespace {

using engine::UIEvent;
using engine::UIEventRef;

UIEventRef<UIEvent> LongPressOf(CUIButton& b) {
  return engine::MakeUIEventRef<CUIButton, UIEvent, &CUIButton::onLongPress>(b);
}
UIEventRef<UIEvent> DoubleClickOf(CUIButton& b) {
  b.OnDoubleClick();  // reading the property creates the event, as it does in C++
  return engine::MakeUIEventRef<CUIButton, UIEvent, &CUIButton::OnDoubleClick>(b);
}

CUIButton::Callback Checked(CUIButton::Callback ua, const char* operation) {
  if (!ua) {
    throw std::invalid_argument(std::string("CUIButton.") + operation + " needs a function");
  }
  return ua;
}

void AddClick(CUIButton& b, CUIButton::Callback ua, bool enabledMultiTouch) {
  b.AddClick(Checked(std::move(ua), "AddClick"), enabledMultiTouch);
}
void AddClickTouch(CUIButton& b, CUIButton::Callback ua) {
  b.AddClickTouch(Checked(std::move(ua), "AddClickTouch"));
}
void AddDoubleClick(CUIButton& b, CUIButton::Callback ua, bool enabledMultiTouch) {
  b.AddDoubleClick(Checked(std::move(ua), "AddDoubleClick"), enabledMultiTouch);
}
void AddLongPress(CUIButton& b, CUIButton::Callback ua, bool enabledMultiTouch) {
  b.AddLongPress(Checked(std::move(ua), "AddLongPress"), enabledMultiTouch);
}
void Submit(CUIButton& b) {
  engine::UIEventData data;
  b.OnSubmit(data);
}

}  // namespace

void BindUiButton(engine::LuaEnv& env) {
  engine::ObjectClass<CUIButton, engine::Button>(env, "", "CUIButton")
      .Method<&AddClick>("AddClick", {"ua", "enabledMultiTouch"})
      .Method<&AddClickTouch>("AddClickTouch", {"ua"})
      .Method<&AddDoubleClick>("AddDoubleClick", {"ua", "enabledMultiTouch"})
      .Method<&AddLongPress>("AddLongPress", {"ua", "enabledMultiTouch"})
      .Method<&CUIButton::SetInteractable>("SetInteractable", {"state"})
      .Method<&CUIButton::SetShowState>("SetShowState", {"index"})
      .Method<&CUIButton::GoAnimation>("GoAnimation", {"index"})
      .Method<&CUIButton::OnPointerDown>("OnPointerDown", {"eventData"})
      .Method<&CUIButton::OnPointerUp>("OnPointerUp", {"eventData"})
      .Method<&CUIButton::OnPointerExit>("OnPointerExit", {"eventData"})
      .Method<&CUIButton::OnPointerClick>("OnPointerClick", {"eventData"})
      .Method<&Submit>("OnSubmit")
      .Property<&LongPressOf>("onLongPress")
      .Property<&DoubleClickOf>("OnDoubleClick")
      .Property<&CUIButton::stateIndex, &CUIButton::setStateIndex>("stateIndex")
      .Property<&CUIButton::targetImage, &CUIButton::setTargetImage>("targetImage")
      .Property<&CUIButton::target, &CUIButton::setTarget>("target")
      .Property<&CUIButton::normalSize, &CUIButton::setNormalSize>("m_NormalSize")
      .Property<&CUIButton::targetSize, &CUIButton::setTargetSize>("m_TargetSize")
      .Property<&CUIButton::buttonStateGroup, &CUIButton::setButtonStateGroup>("buttonStateGroup")
      .Property<&CUIButton::multiTouchEnabled>("multiTouchEnabled");
}

}  // namespace host
