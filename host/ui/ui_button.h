// CUIButton: the game's button. It is an engine button whose click handling is replaced by:
//   double click   once OnDoubleClick exists, a click waits 0.3 s (game time, counted in frame
//                  delta time) for a second one; two clicks in the window invoke only
//                  OnDoubleClick, a lone click invokes the click event when the window ends
//   long press     a press held longer than 0.6 s invokes onLongPress once; the release that
//                  ends it does not click
//   multi-touch    unless enabled, a press made while two or more touches are on the screen
//                  locks the button until a release or exit with at most one touch
//   press scale    in the Animation transition the target scales to m_TargetSize × the
//                  released scale over 0.03 s, and back at the release
//   display states exactly one object of buttonStateGroup is active: the one at stateIndex
// Scripts add their callbacks with AddClick / AddClickTouch / AddDoubleClick / AddLongPress,
// which refuse (with a warning) when the event already has listeners set in the scene file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/math/vector3.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_event.h"

namespace host {

class CUIButton : public engine::Button {
 public:
  using ButtonLongPressEvent = engine::UIEvent;
  using ButtonDoubleClickEvent = engine::UIEvent;
  using Callback = std::function<void()>;

  static constexpr float kLongPressTime = 0.6f;
  static constexpr float kDoubleClickWindow = 0.3f;
  static constexpr float kPressScaleDuration = 0.03f;

  ButtonLongPressEvent& onLongPress() { return m_OnLongPress; }
  // Creates the double-click event on first use; from then on clicks wait for a second one.
  ButtonDoubleClickEvent& OnDoubleClick();
  bool hasDoubleClickEvent() const { return m_OnDoubleClick != nullptr; }

  void AddClick(Callback ua, bool enabledMultiTouch);
  void AddClickTouch(Callback ua);
  void AddDoubleClick(Callback ua, bool enabledMultiTouch);
  void AddLongPress(Callback ua, bool enabledMultiTouch);

  // Sets the interactable flag; targetImage turns opaque white (interactable) or black.
  void SetInteractable(bool state);

  // Shows the display state `index`. An index outside the group is an error line and changes
  // nothing; a stored stateIndex outside the group throws std::out_of_range.
  void SetShowState(int index);
  std::int32_t stateIndex() const { return m_StateIndex; }
  void setStateIndex(std::int32_t index) { SetShowState(index); }

  // 0: the press scale, 1: back to the released scale; only in the Animation transition.
  void GoAnimation(int index);

  engine::Image* targetImage() const { return m_TargetImage.get(); }
  void setTargetImage(engine::Image* image) { m_TargetImage = image; }
  engine::SceneObject* target() const { return m_Target.get(); }
  void setTarget(engine::SceneObject* object) { m_Target = object; }
  engine::Vector3 targetSize() const { return m_TargetSize; }
  void setTargetSize(engine::Vector3 size) { m_TargetSize = size; }
  engine::Vector3 normalSize() const { return m_NormalSize; }
  void setNormalSize(engine::Vector3 size) { m_NormalSize = size; }
  const std::vector<engine::Ref<engine::SceneObject>>& buttonStateGroup() const {
    return m_ButtonStateGroup;
  }
  void setButtonStateGroup(std::vector<engine::Ref<engine::SceneObject>> group) {
    m_ButtonStateGroup = std::move(group);
  }

  bool multiTouchEnabled() const { return m_MultiTouchEnabled; }
  // False while a multi-touch press has locked the button.
  bool isTriggerEvent() const { return m_IsTriggerEvent; }
  bool isStartPress() const { return m_IsStartPress; }
  // A single click is waiting for a possible second one.
  bool isClickPending() const { return m_DelayClick; }

  void OnPointerDown(engine::PointerEvent& e) override;
  void OnPointerUp(engine::PointerEvent& e) override;
  void OnPointerExit(engine::PointerEvent& e) override;
  void OnPointerClick(engine::PointerEvent& e) override;
  void OnSubmit(engine::UIEventData& e) override;

  void OnCreate() override;
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  // Warns and returns true when `e` already has listeners from the scene file.
  bool RefuseAdd(const engine::UIEvent& e, const char* warning) const;
  void CheckLongPress();
  // The button takes Update only while it has something to time: a press that may turn into a
  // long press, or a click waiting for a possible second one.
  void RefreshUpdateWanted();
  static bool SeveralTouches();

  ButtonLongPressEvent m_OnLongPress;
  std::unique_ptr<ButtonDoubleClickEvent> m_OnDoubleClick;
  bool m_IsStartPress = false;
  double m_CurPointDownTime = 0.0;
  float m_LongPressTime = kLongPressTime;
  bool m_LongPressTrigger = false;
  bool m_DelayClick = false;
  float m_DelayClickCD = 0.0f;
  engine::Ref<engine::Image> m_TargetImage;
  engine::Ref<engine::SceneObject> m_Target;
  engine::Vector3 m_TargetSize{1.1f, 1.1f, 1.1f};
  engine::Vector3 m_NormalSize{1.0f, 1.0f, 1.0f};
  std::vector<engine::Ref<engine::SceneObject>> m_ButtonStateGroup;
  std::int32_t m_StateIndex = 0;
  bool m_MultiTouchEnabled = false;
  bool m_IsTriggerEvent = true;
};

}  // namespace host
