/*
 * Lets groups on an object and its ancestors decide together how opaque the object is, whether it
 * can be used and whether it takes hits. The three static queries share one upward walk and fold
 * the answers as they go, with nothing cached. Changes to interactable or ignoreParentGroups are
 * pushed to the selectables below, while alpha and blocksRaycasts are simply read at the next
 * query.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_cast.h"

namespace engine {
namespace {

// Calls `each(group)` for the groups that have a say over `object`, nearest first; `each`
// returns false to stop.
template <class Fn>
void ForGroups(const SceneObject& object, Fn&& each) {
  for (const SceneObject* o = &object; o != nullptr; o = o->parentObject()) {
    bool stop = false;
    for (const auto& c : o->components()) {
      const auto* g = detail::As<CanvasGroup>(c.get());
      if (g == nullptr || g->isDestroyed() || !g->isActiveAndEnabled()) {
        continue;
      }
      if (!each(*g)) {
        return;
      }
      // Stops only after this object's remaining groups, so several groups on one object count
      // whatever their order. A disabled group was skipped above and cannot cut off its parents.
      if (g->ignoreParentGroups()) {
        stop = true;
      }
    }
    if (stop) {
      return;
    }
  }
}

}  // namespace

void CanvasGroup::setAlpha(float a) {
  m_Alpha = std::clamp(a, 0.0f, 1.0f);
}

void CanvasGroup::setInteractable(bool v) {
  if (v == m_Interactable) {
    return;
  }
  m_Interactable = v;
  NotifyChildren();
}

void CanvasGroup::setIgnoreParentGroups(bool v) {
  if (v == m_IgnoreParentGroups) {
    return;
  }
  m_IgnoreParentGroups = v;
  NotifyChildren();
}

float CanvasGroup::InheritedAlpha(const SceneObject& object) {
  float alpha = 1.0f;
  // Groups of 0.5 and 0.4 give 0.2; without groups the result stays 1.
  ForGroups(object, [&](const CanvasGroup& g) {
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
  bool allowed = true;
  // One refusal is final, so the walk ends there.
  ForGroups(object, [&](const CanvasGroup& g) {
    allowed = g.interactable();
    return allowed;
  });
  return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
  bool allowed = true;
  ForGroups(object, [&](const CanvasGroup& g) {
    allowed = g.blocksRaycasts();
    return allowed;
  });
  return allowed;
}

void CanvasGroup::NotifyChildren() {
  for (Selectable* s : sceneObject().GetComponentsInChildren<Selectable>(true)) {
    s->OnCanvasGroupChanged();
  }
}

void CanvasGroup::Reflect(Reflector& r) {
  r.Property(
      "alpha", [this] { return m_Alpha; }, [this](float a) { setAlpha(a); });
  r.Property(
      "interactable", [this] { return m_Interactable; }, [this](bool v) { setInteractable(v); });
  r.Field("blocksRaycasts", m_BlocksRaycasts);
  r.Property(
      "ignoreParentGroups", [this] { return m_IgnoreParentGroups; },
      [this](bool v) { setIgnoreParentGroups(v); });
}

}  // namespace engine
