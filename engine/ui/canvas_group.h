// CanvasGroup: settings for a whole subtree of UI — an alpha that multiplies down the tree,
// whether the selectables below can be used (interactable), and whether the graphics below
// take pointer hits (blocksRaycasts). A group with ignoreParentGroups stops the groups above
// it from having a say.
#pragma once

#include "engine/base/component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
 public:
  float alpha() const { return m_Alpha; }
  // Clamped to 0..1.
  void setAlpha(float a);
  bool interactable() const { return m_Interactable; }
  void setInteractable(bool v);
  bool blocksRaycasts() const { return m_BlocksRaycasts; }
  void setBlocksRaycasts(bool v) { m_BlocksRaycasts = v; }
  bool ignoreParentGroups() const { return m_IgnoreParentGroups; }
  void setIgnoreParentGroups(bool v);

  // What the groups on `object` and above say.
  static float InheritedAlpha(const SceneObject& object);
  static bool AllowsInteraction(const SceneObject& object);
  static bool AllowsRaycasts(const SceneObject& object);

  void OnEnable() override { NotifyChildren(); }
  void OnDisable() override { NotifyChildren(); }
  void Reflect(Reflector& r) override;

 private:
  // Selectables below re-evaluate whether they can be used.
  void NotifyChildren();

  float m_Alpha = 1.0f;
  bool m_Interactable = true;
  bool m_BlocksRaycasts = true;
  bool m_IgnoreParentGroups = false;
};

}  // namespace engine
