/*
 * Turns an item's place on screen into a normalised scroll position and starts a tween towards it.
 * Start fills the references that are still empty, so values set earlier win. Nevigate checks
 * those references, then takes its end value from TargetFor, which measures the gap between the
 * item's and the viewport's centres. Sizes and positions are read afresh on each call.
 */
#include "host/ui/scroll_view_nevigation.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/tween/tween_factory.h"
#include "engine/ui/ui_cast.h"

namespace host {
namespace {

engine::UIRect* RectAt(const engine::Transform& from, const char* path) {
  engine::Transform* t = from.Find(path);
  return t != nullptr ? engine::detail::As<engine::UIRect>(t) : nullptr;
}

}  // namespace

void ScrollViewNevigation::Start() {
  if (m_ScrollRect.get() == nullptr) {
    m_ScrollRect = sceneObject().GetComponent<engine::ScrollRect>();
  }
  if (m_Viewport.get() == nullptr) {
    m_Viewport = RectAt(transform(), "Viewport");
  }
  if (m_Content.get() == nullptr) {
    m_Content = RectAt(transform(), "Viewport/Content");
  }
}

engine::Vector3 ScrollViewNevigation::WorldCenter(const engine::UIRect& r) {
  const engine::Vector2 size = r.size();
  const engine::Vector2 pivot = r.pivot();
  // localPosition is where the pivot sits, so the offset leads from pivot to centre: a 200 by 100
  // rectangle with pivot (0, 1) has its centre at +100, -50.
  const engine::Vector3 local =
      r.localPosition() +
      engine::Vector3{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y, 0.0f};
  const engine::Transform* parent = r.parent();
  return parent != nullptr ? parent->TransformPoint(local) : local;
}

engine::Vector2 ScrollViewNevigation::TargetFor(const engine::UIRect& item) const {
  if (m_ScrollRect.get() == nullptr || m_Viewport.get() == nullptr || m_Content.get() == nullptr) {
    return {};
  }
  const engine::ScrollRect& scroll = *m_ScrollRect;
  const engine::Transform& own = scroll.transform();
  // Both centres go into the scroll view's own space, so that their difference is in the same
  // units as the sizes below.
  const engine::Vector3 i = own.InverseTransformVector(WorldCenter(item));
  const engine::Vector3 c = own.InverseTransformVector(WorldCenter(*m_Viewport));
  const engine::Vector3 d = c - i;
  const engine::Vector2 contentSize = m_Content->size();
  const engine::Vector2 viewSize = m_Viewport->size();
  engine::Vector2 target = scroll.normalizedPosition();
  const float hiddenX = contentSize.x - viewSize.x;
  const float hiddenY = contentSize.y - viewSize.y;
  // With content 1000 wide and a viewport of 400, 600 is hidden; an item 150 right of the middle
  // gives d.x = -150 and moves the target by +0.25. The test also keeps the division away from
  // zero.
  if (hiddenX > 0.0f) {
    target.x = std::clamp(target.x - d.x / hiddenX, 0.0f, 1.0f);
  }
  if (hiddenY > 0.0f) {
    target.y = std::clamp(target.y - d.y / hiddenY, 0.0f, 1.0f);
  }
  return target;
}

void ScrollViewNevigation::Nevigate(const engine::UIRect& item) {
  engine::ScrollRect* scroll = m_ScrollRect.get();
  if (scroll == nullptr || m_Viewport.get() == nullptr || m_Content.get() == nullptr) {
    engine::log::Error(fmt::format(
        "ScrollViewNevigation Error : '{}' has no scroll view, viewport or content", name()));
    return;
  }
  engine::tweens::ScrollPosition(*scroll, TargetFor(item), kDuration);
}

void ScrollViewNevigation::Reflect(engine::Reflector& r) {
  r.Field("scrollRect", m_ScrollRect);
  r.Field("viewport", m_Viewport);
  r.Field("content", m_Content);
}

}  // namespace host
