// Slider: a selectable for a value between minValue and maxValue (whole numbers only if asked).
// It shows the value by its fill rectangle — the fill image's fillAmount when that image is of
// the filled kind, otherwise the fill rectangle's anchors along the slider's direction — and
// by moving its handle rectangle. Pressing or dragging on it sets the value from the pointer.
// onValueChanged runs with the new value on every change made by setValue or the pointer.
#pragma once

#include "engine/base/ref.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_rect.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public InitializeDragHandler, public DragHandler {
 public:
  float value() const { return m_Value; }
  // Clamped to min..max (and rounded for whole numbers); runs onValueChanged when it changes.
  void setValue(float v);
  void SetValueWithoutNotify(float v);
  float minValue() const { return m_Min; }
  void setMinValue(float v);
  float maxValue() const { return m_Max; }
  void setMaxValue(float v);
  bool wholeNumbers() const { return m_WholeNumbers; }
  void setWholeNumbers(bool v);
  // 0..1 between min and max.
  float normalizedValue() const;
  void setNormalizedValue(float v);
  SliderDirection direction() const { return m_Direction; }
  void setDirection(SliderDirection d);
  UIRect* fillRect() const { return m_FillRect.get(); }
  void setFillRect(UIRect* r);
  UIRect* handleRect() const { return m_HandleRect.get(); }
  void setHandleRect(UIRect* r);
  FloatUIEvent& onValueChanged() { return m_OnValueChanged; }

  void OnPointerDown(PointerEvent& e) override;
  void OnInitializeDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEnable() override;
  void Reflect(Reflector& r) override;

 private:
  void Set(float v, bool notify);
  float ClampValue(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEvent& e);
  int axis() const;
  bool reversed() const;

  float m_Value = 0.0f;
  float m_Min = 0.0f;
  float m_Max = 1.0f;
  bool m_WholeNumbers = false;
  SliderDirection m_Direction = SliderDirection::LeftToRight;
  Ref<UIRect> m_FillRect;
  Ref<UIRect> m_HandleRect;
  FloatUIEvent m_OnValueChanged;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::SliderDirection, {engine::SliderDirection::LeftToRight, "LeftToRight"},
                 {engine::SliderDirection::RightToLeft, "RightToLeft"},
                 {engine::SliderDirection::BottomToTop, "BottomToTop"},
                 {engine::SliderDirection::TopToBottom, "TopToBottom"});
