/*
 * Turns pointer positions into a value, and the value into anchors or a fill amount. A press or
 * drag goes through UpdateDrag to a 0..1 fraction, then setNormalizedValue and setValue, and ends
 * in Set, which clamps, stores, redraws and notifies in that order. Setters for the range,
 * direction and rectangles call UpdateVisuals too, since they change the picture even when the
 * value stays the same.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_cast.h"

namespace engine {

int Slider::axis() const {
  return m_Direction == SliderDirection::LeftToRight || m_Direction == SliderDirection::RightToLeft
             ? 0
             : 1;
}

bool Slider::reversed() const {
  return m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom;
}

// std::clamp needs its lower bound first, so the limits are sorted: with min 10 and max 0, a value
// of 12 becomes 10.
float Slider::ClampValue(float v) const {
  const float lo = std::min(m_Min, m_Max);
  const float hi = std::max(m_Min, m_Max);
  v = std::clamp(v, lo, hi);
  if (m_WholeNumbers) {
    v = std::round(v);
  }
  return v;
}

// Compares after clamping, so pushing past an end already reached sends no event. The value is
// stored and drawn before listeners run, so they read the new state.
void Slider::Set(float v, bool notify) {
  v = ClampValue(v);
  if (v == m_Value) {
    return;
  }
  m_Value = v;
  UpdateVisuals();
  if (notify) {
    m_OnValueChanged.Invoke(m_Value);
  }
}

void Slider::setValue(float v) {
  Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::setMinValue(float v) {
  m_Min = v;
  Set(m_Value, true);
  // Needed because Set returns early when the value still fits, yet its fraction has moved: value
  // 5 in 0..10 sits at 0.5, but at 0.75 once min becomes -10.
  UpdateVisuals();
}

void Slider::setMaxValue(float v) {
  m_Max = v;
  Set(m_Value, true);
  UpdateVisuals();
}

void Slider::setWholeNumbers(bool v) {
  m_WholeNumbers = v;
  Set(m_Value, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (m_Max == m_Min) {
    return 0.0f;
  }
  return mathf::InverseLerp(m_Min, m_Max, m_Value);
}

void Slider::setNormalizedValue(float v) {
  setValue(mathf::Lerp(m_Min, m_Max, v));
}

void Slider::setDirection(SliderDirection d) {
  m_Direction = d;
  UpdateVisuals();
}

void Slider::setFillRect(UIRect* r) {
  m_FillRect = r;
  UpdateVisuals();
}

void Slider::setHandleRect(UIRect* r) {
  m_HandleRect = r;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const int a = axis();
  auto setAxis = [a](Vector2& v, float value) { (a == 0 ? v.x : v.y) = value; };
  if (UIRect* fill = m_FillRect.get()) {
    Image* image = fill->sceneObject().GetComponent<Image>();
    if (image != nullptr && image->type() == ImageType::Filled) {
      image->setFillAmount(n);
    } else {
      Vector2 anchorMin = fill->anchorMin();
      Vector2 anchorMax = fill->anchorMax();
      // With n = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed. The anchors across the
      // slider's axis keep their values.
      setAxis(anchorMin, reversed() ? 1.0f - n : 0.0f);
      setAxis(anchorMax, reversed() ? 1.0f : n);
      fill->setAnchorMin(anchorMin);
      fill->setAnchorMax(anchorMax);
    }
  }
  if (UIRect* handle = m_HandleRect.get()) {
    Vector2 anchorMin = handle->anchorMin();
    Vector2 anchorMax = handle->anchorMax();
    const float at = reversed() ? 1.0f - n : n;
    setAxis(anchorMin, at);
    setAxis(anchorMax, at);
    handle->setAnchorMin(anchorMin);
    handle->setAnchorMax(anchorMax);
  }
}

void Slider::UpdateDrag(const PointerEvent& e) {
  // The area the value spans: the handle's or the fill's container, else the slider itself.
  UIRect* area = nullptr;
  if (UIRect* h = m_HandleRect.get()) {
    area = h->parentRect();
  }
  if (area == nullptr) {
    if (UIRect* f = m_FillRect.get()) {
      area = f->parentRect();
    }
  }
  if (area == nullptr) {
    area = detail::As<UIRect>(&transform());
  }
  if (area == nullptr) {
    return;
  }
  Vector2 local;
  if (!area->ScreenPointToLocalPoint(e.position, e.pressEventCamera(), local)) {
    return;
  }
  const Rect r = area->rect();
  const int a = axis();
  const float size = a == 0 ? r.width : r.height;
  if (size <= 0.0f) {
    return;
  }
  // The rectangle's origin is subtracted first: with r.x = -100, width 200 and local.x = -50 the
  // fraction is 0.25, or 0.75 reversed. Clamping holds the value at an end while the pointer is
  // outside the area.
  float n = mathf::Clamp01(((a == 0 ? local.x - r.x : local.y - r.y)) / size);
  if (reversed()) {
    n = 1.0f - n;
  }
  setNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (e.button == PointerButton::Left && IsActive() && IsInteractable()) {
    UpdateDrag(e);
  }
}

void Slider::OnInitializeDrag(PointerEvent&) {}

void Slider::OnDrag(PointerEvent& e) {
  if (e.button == PointerButton::Left && IsActive() && IsInteractable()) {
    UpdateDrag(e);
  }
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Reflect hands over the raw field rather than calling setValue, so the value is fitted to the
  // limits here, without running onValueChanged.
  m_Value = ClampValue(m_Value);
  UpdateVisuals();
}

void Slider::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Field("fillRect", m_FillRect);
  r.Field("handleRect", m_HandleRect);
  r.Field("direction", m_Direction);
  r.Field("minValue", m_Min);
  r.Field("maxValue", m_Max);
  r.Field("wholeNumbers", m_WholeNumbers);
  r.Field("value", m_Value);
  r.Field("onValueChanged", m_OnValueChanged);
}

}  // namespace engine
