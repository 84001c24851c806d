/*
 * Holds the size overrides of one object and merges the sizes offered by its components into the
 * numbers a layout group works with. A setter that really changes a value marks the object's
 * rectangle for a layout rebuild. The LayoutUtility functions read the components afresh on each
 * call and keep no state, so they see a change at once.
 */
#include "engine/ui/layout_element.h"

#include <algorithm>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void LayoutElement::setIgnoreLayout(bool v) {
  if (v == m_IgnoreLayout) {
    return;
  }
  m_IgnoreLayout = v;
  MarkDirty();
}

void LayoutElement::setLayoutPriority(int v) {
  if (v == m_Priority) {
    return;
  }
  m_Priority = v;
  MarkDirty();
}

// Shared by the size setters. The equality test keeps a script that sets the same size repeatedly
// from causing rebuilds.
void LayoutElement::Change(float& field, float value) {
  if (field == value) {
    return;
  }
  field = value;
  MarkDirty();
}

void LayoutElement::MarkDirty() {
  // An object whose transform is not a UIRect has no layout to rebuild, so nothing happens.
  if (auto* rect = detail::As<UIRect>(&transform())) {
    LayoutRebuilder::MarkLayoutForRebuild(*rect);
  }
}

void LayoutElement::OnEnable() {
  MarkDirty();
}
// Property and IgnoresLayout skip disabled components, so switching this one off changes the sizes
// just as an edit does.
void LayoutElement::OnDisable() {
  MarkDirty();
}

void LayoutElement::Reflect(Reflector& r) {
  r.Field("ignoreLayout", m_IgnoreLayout);
  r.Field("minWidth", m_MinWidth);
  r.Field("minHeight", m_MinHeight);
  r.Field("preferredWidth", m_PreferredWidth);
  r.Field("preferredHeight", m_PreferredHeight);
  r.Field("flexibleWidth", m_FlexibleWidth);
  r.Field("flexibleHeight", m_FlexibleHeight);
  r.Field("layoutPriority", m_Priority);
}

namespace LayoutUtility {
namespace {

using Getter = float (*)(const LayoutInput&, int axis);

float Property(const UIRect& rect, Getter get, int axis, float fallback) {
  int best = -2147483647;
  float result = fallback;
  for (const auto& c : rect.sceneObject().components()) {
    const auto* input = detail::As<LayoutInput>(c.get());
    if (input == nullptr || c->isDestroyed() || !c->isActiveAndEnabled()) {
      continue;
    }
    const float value = get(*input, axis);
    // A negative value means "no opinion" and is dropped before priorities are compared, so it
    // cannot hide a lower component. With 120 at priority 0 and 80 at priority 1 the result is 80;
    // with -1 at priority 1 it is 120. Equal priorities take the larger value.
    if (value < 0.0f) {
      continue;
    }
    const int priority = input->layoutPriority();
    if (priority > best) {
      best = priority;
      result = value;
    } else if (priority == best && value > result) {
      result = value;
    }
  }
  return result;
}

}  // namespace

float GetMinSize(const UIRect& rect, int axis) {
  return Property(
      rect, [](const LayoutInput& i, int a) { return a == 0 ? i.minWidth() : i.minHeight(); }, axis,
      0.0f);
}

float GetPreferredSize(const UIRect& rect, int axis) {
  const float preferred = Property(
      rect,
      [](const LayoutInput& i, int a) { return a == 0 ? i.preferredWidth() : i.preferredHeight(); },
      axis, 0.0f);
  // Minimum and preferred may come from different components, so they can disagree: minimum 100
  // and preferred 60 give 100.
  return std::max(GetMinSize(rect, axis), preferred);
}

float GetFlexibleSize(const UIRect& rect, int axis) {
  return Property(
      rect,
      [](const LayoutInput& i, int a) { return a == 0 ? i.flexibleWidth() : i.flexibleHeight(); },
      axis, 0.0f);
}

bool IgnoresLayout(const UIRect& rect) {
  for (const auto& c : rect.sceneObject().components()) {
    const auto* e = detail::As<LayoutElement>(c.get());
    if (e != nullptr && !c->isDestroyed() && c->isActiveAndEnabled() && e->ignoreLayout()) {
      return true;
    }
  }
  return false;
}

}  // namespace LayoutUtility
}  // namespace engine
