// ScrollViewNevigation: on a scroll view's object, scrolls so that a given item rectangle ends
// up in the middle of the viewport, with a 0.8 second tween of the normalised position
// (clamped to 0..1, so the items at the ends stop as near the middle as the content allows).
// The scroll view, viewport and content come from the editor, or before the first frame from
// the object itself, its child "Viewport" and "Viewport/Content".
#pragma once

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_rect.h"

namespace host {

class ScrollViewNevigation : public engine::Component {
 public:
  static constexpr float kDuration = 0.8f;

  engine::ScrollRect* scrollRect() const { return m_ScrollRect.get(); }
  void setScrollRect(engine::ScrollRect* s) { m_ScrollRect = s; }
  engine::UIRect* viewport() const { return m_Viewport.get(); }
  void setViewport(engine::UIRect* r) { m_Viewport = r; }
  engine::UIRect* content() const { return m_Content.get(); }
  void setContent(engine::UIRect* r) { m_Content = r; }

  // Starts the tween that brings `item` to the viewport's middle. Along an axis where the
  // content is not larger than the viewport the position stays. A running tween is not
  // stopped first. Does nothing (with an error line) while a part is missing.
  void Nevigate(const engine::UIRect& item);
  // The normalised position Nevigate tweens to ((0, 0) while a part is missing).
  engine::Vector2 TargetFor(const engine::UIRect& item) const;

  // The centre of a rectangle in world space (its placement through its parent).
  static engine::Vector3 WorldCenter(const engine::UIRect& r);

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::ScrollRect> m_ScrollRect;
  engine::Ref<engine::UIRect> m_Viewport;
  engine::Ref<engine::UIRect> m_Content;
};

}  // namespace host
