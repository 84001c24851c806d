/*
 * Layers double click, long press, multi-touch locking and display states over the engine button.
 * Pointer handlers only record state and pass accepted events to the base class; Update does the
 * timing, firing the long press or the delayed single click. m_IsTriggerEvent gates the handlers,
 * and RefreshUpdateWanted keeps Update requested while a timer runs.
 */
#include "host/ui/ui_button.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "engine/base/reflector.h"
#include "engine/base/transform.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"
#include "engine/math/color.h"
#include "engine/tween/tween_factory.h"

namespace host {

CUIButton::ButtonDoubleClickEvent& CUIButton::OnDoubleClick() {
  if (m_OnDoubleClick == nullptr) {
    m_OnDoubleClick = std::make_unique<ButtonDoubleClickEvent>();
  }
  return *m_OnDoubleClick;
}

bool CUIButton::RefuseAdd(const engine::UIEvent& e, const char* warning) const {
  if (e.persistentListenerCount() == 0) {
    return false;
  }
  engine::log::Warning(std::string(warning) + sceneObject().name());
  return true;
}

void CUIButton::AddClick(Callback ua, bool enabledMultiTouch) {
  if (RefuseAdd(onClick(), "此按钮已有点击事件--")) {
    return;
  }
  // One flag serves click, double click and long press alike, so the last successful Add call
  // decides it; a refused call leaves it unchanged.
  m_MultiTouchEnabled = enabledMultiTouch;
  onClick().AddListener(std::move(ua));
}

void CUIButton::AddClickTouch(Callback ua) {
  if (RefuseAdd(onClick(), "LLC_此按钮已有点击事件--")) {
    return;
  }
  m_MultiTouchEnabled = false;
  onClick().AddListener(std::move(ua));
}

void CUIButton::AddDoubleClick(Callback ua, bool enabledMultiTouch) {
  // Asking for the event here already creates it, so from this call on single clicks are delayed.
  if (RefuseAdd(OnDoubleClick(), "此按钮已有双击事件--")) {
    return;
  }
  m_MultiTouchEnabled = enabledMultiTouch;
  OnDoubleClick().AddListener(std::move(ua));
}

void CUIButton::AddLongPress(Callback ua, bool enabledMultiTouch) {
  if (RefuseAdd(m_OnLongPress, "LLC_此按钮已有长按事件--")) {
    return;
  }
  m_MultiTouchEnabled = enabledMultiTouch;
  m_OnLongPress.AddListener(std::move(ua));
}

void CUIButton::SetInteractable(bool state) {
  setInteractable(state);
  if (engine::Image* image = m_TargetImage.get()) {
    image->setColor(interactable() ? engine::Color::White() : engine::Color::Black());
  }
}

void CUIButton::SetShowState(int index) {
  if (m_ButtonStateGroup.empty() || index == m_StateIndex) {
    return;
  }
  if (index < 0) {
    engine::log::Error("按钮状态索引值错误" + sceneObject().name());
    return;
  }
  const auto size = static_cast<int>(m_ButtonStateGroup.size());
  if (index >= size) {
    engine::log::Error("此按钮没有这个索引显示状态" + sceneObject().name());
    return;
  }
  // The stored index is checked before it is used as a subscript, because setButtonStateGroup can
  // install a shorter group without touching it: a stored 4 with three states throws here.
  if (m_StateIndex < 0 || m_StateIndex >= size) {
    throw std::out_of_range(fmt::format("CUIButton {}: stateIndex {} is outside its {} states",
                                        sceneObject().name(), m_StateIndex, size));
  }
  if (engine::SceneObject* shown =
          m_ButtonStateGroup[static_cast<std::size_t>(m_StateIndex)].get()) {
    shown->SetActive(false);
  }
  // The index moves even when either slot holds no object; such a slot simply shows nothing.
  m_StateIndex = index;
  if (engine::SceneObject* next = m_ButtonStateGroup[static_cast<std::size_t>(index)].get()) {
    next->SetActive(true);
  }
}

void CUIButton::GoAnimation(int index) {
  if (transition() != engine::Transition::Animation || (index != 0 && index != 1)) {
    return;
  }
  engine::SceneObject* target = m_Target.get();
  engine::Transform& t = target != nullptr ? target->transform() : transform();
  // The end value is built from the released scale, not the current one, so quick repeated presses
  // do not add up: a released scale of 2 with a target size of 1.1 ends at 2.2 each time.
  const engine::Vector3 end =
      index == 0 ? engine::Vector3::Scale(m_TargetSize, m_NormalSize) : m_NormalSize;
  engine::tweens::Scale(t, end, kPressScaleDuration);
}

bool CUIButton::SeveralTouches() {
  return engine::Input::touchCount() >= 2;
}

void CUIButton::OnPointerDown(engine::PointerEvent& e) {
  // The lock is set before anything else, so a refused press starts neither the animation nor the
  // long-press timer.
  if (!m_MultiTouchEnabled && SeveralTouches()) {
    m_IsTriggerEvent = false;
  }
  if (!m_IsTriggerEvent) {
    return;
  }
  GoAnimation(0);
  Button::OnPointerDown(e);
  m_CurPointDownTime = engine::Time::time();
  m_IsStartPress = true;
  // Cleared only by a new accepted press; until then it suppresses the click that follows a long
  // press.
  m_LongPressTrigger = false;
  RefreshUpdateWanted();
}

void CUIButton::OnPointerUp(engine::PointerEvent& e) {
  if (m_IsTriggerEvent) {
    GoAnimation(1);
    Button::OnPointerUp(e);
    m_IsStartPress = false;
  } else if (!SeveralTouches()) {
    m_IsTriggerEvent = true;
  }
  RefreshUpdateWanted();
}

void CUIButton::OnPointerExit(engine::PointerEvent& e) {
  if (m_IsTriggerEvent) {
    Button::OnPointerExit(e);
    // Leaving the button ends the press timing, so holding on outside it cannot become a long
    // press.
    m_IsStartPress = false;
  } else if (!SeveralTouches()) {
    m_IsTriggerEvent = true;
  }
  RefreshUpdateWanted();
}

void CUIButton::OnPointerClick(engine::PointerEvent& e) {
  if (!m_IsTriggerEvent || e.button != engine::PointerButton::Left || !IsInteractable() ||
      m_LongPressTrigger) {
    return;
  }
  // A positive countdown means an earlier click is waiting. With a first click at 0 s and a second
  // at 0.2 s, about 0.1 s is left, so the pair becomes a double click; both fields are cleared
  // first, and a third click starts a new window.
  if (m_DelayClickCD > 0.0f) {
    if (m_OnDoubleClick != nullptr) {
      m_DelayClickCD = 0.0f;
      m_DelayClick = false;
      m_OnDoubleClick->Invoke();
    } else {
      onClick().Invoke();
    }
    return;
  }
  if (m_OnDoubleClick != nullptr) {
    m_DelayClick = true;
    m_DelayClickCD = kDoubleClickWindow;
    RefreshUpdateWanted();
  } else {
    onClick().Invoke();
  }
}

void CUIButton::OnSubmit(engine::UIEventData& e) {
  if (m_IsTriggerEvent) {
    Button::OnSubmit(e);
  }
}

void CUIButton::OnCreate() {
  Button::OnCreate();
  // Taken once at creation from the button's own transform; GoAnimation returns to this scale
  // unless setNormalSize replaces it.
  m_NormalSize = transform().localScale();
  RefreshUpdateWanted();
}

void CUIButton::Start() {
  Button::Start();
  for (std::size_t i = 0; i < m_ButtonStateGroup.size(); ++i) {
    if (engine::SceneObject* state = m_ButtonStateGroup[i].get()) {
      // The comparison is signed, so a negative stored index switches every state off instead of
      // matching a large unsigned position.
      state->SetActive(static_cast<std::int64_t>(i) == m_StateIndex);
    }
  }
}

void CUIButton::Update() {
  // Listeners added by scripts (AddLongPress) arm the check as well as those from the scene
  // file: AddLongPress only adds when the scene file set none, so otherwise its callback
  // could never fire.
  if (m_OnLongPress.persistentListenerCount() + m_OnLongPress.runtimeListenerCount() > 0) {
    CheckLongPress();
  }
  if (m_DelayClick) {
    m_DelayClickCD -= static_cast<float>(engine::Time::deltaTime());
    if (m_DelayClickCD <= 0.0f) {
      m_DelayClickCD = 0.0f;
      m_DelayClick = false;
      onClick().Invoke();
    }
  }
  // Evaluated last, after the timers and callbacks above may have ended or started something to
  // time.
  RefreshUpdateWanted();
}

// Code that sets one of these flags must call this afterwards, or Update may never be requested.
// Clearing can wait for the Update still running, as the second click of a pair does.
void CUIButton::RefreshUpdateWanted() {
  const bool pressTiming = m_IsStartPress && m_IsTriggerEvent && !m_LongPressTrigger;
  SetFrameCallWanted(engine::FrameCall::Update, pressTiming || m_DelayClick);
}

void CUIButton::CheckLongPress() {
  if (!m_IsTriggerEvent || !m_IsStartPress || m_LongPressTrigger) {
    return;
  }
  if (engine::Time::time() > m_CurPointDownTime + static_cast<double>(m_LongPressTime)) {
    // Both flags change before the callback runs, so the event fires once per press even if the
    // callback leads back here.
    m_IsStartPress = false;
    m_LongPressTrigger = true;
    m_OnLongPress.Invoke();
  }
}

void CUIButton::Reflect(engine::Reflector& r) {
  Button::Reflect(r);
  r.Field("m_OnLongPress", m_OnLongPress);
  r.Field("targetImage", m_TargetImage);
  r.Field("target", m_Target);
  r.Field("m_TargetSize", m_TargetSize);
  r.Field("buttonStateGroup", m_ButtonStateGroup);
  r.Field("m_StateIndex", m_StateIndex);
}

}  // namespace host
