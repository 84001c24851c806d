// LayoutElement: overrides the sizes that a layout group reads for its object (any value of 0
// or more wins over what the object's graphics say; -1 leaves it to them), or takes the object
// out of its parent's layout altogether (ignoreLayout).
// LayoutUtility combines every LayoutInput of an object into the sizes a group uses.
#pragma once

#include "engine/base/component.h"
#include "engine/ui/layout_interfaces.h"

namespace engine {

class UIRect;

class LayoutElement : public Component, public LayoutInput {
 public:
  bool ignoreLayout() const { return m_IgnoreLayout; }
  void setIgnoreLayout(bool v);
  float minWidth() const override { return m_MinWidth; }
  void setMinWidth(float v) { Change(m_MinWidth, v); }
  float minHeight() const override { return m_MinHeight; }
  void setMinHeight(float v) { Change(m_MinHeight, v); }
  float preferredWidth() const override { return m_PreferredWidth; }
  void setPreferredWidth(float v) { Change(m_PreferredWidth, v); }
  float preferredHeight() const override { return m_PreferredHeight; }
  void setPreferredHeight(float v) { Change(m_PreferredHeight, v); }
  float flexibleWidth() const override { return m_FlexibleWidth; }
  void setFlexibleWidth(float v) { Change(m_FlexibleWidth, v); }
  float flexibleHeight() const override { return m_FlexibleHeight; }
  void setFlexibleHeight(float v) { Change(m_FlexibleHeight, v); }
  int layoutPriority() const override { return m_Priority; }
  void setLayoutPriority(int v);

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  void Change(float& field, float value);
  void MarkDirty();

  bool m_IgnoreLayout = false;
  float m_MinWidth = -1.0f;
  float m_MinHeight = -1.0f;
  float m_PreferredWidth = -1.0f;
  float m_PreferredHeight = -1.0f;
  float m_FlexibleWidth = -1.0f;
  float m_FlexibleHeight = -1.0f;
  int m_Priority = 1;
};

namespace LayoutUtility {
// The combined sizes of an object for axis 0 (horizontal) or 1 (vertical): min defaults to 0,
// preferred is at least min, flexible defaults to 0.
float GetMinSize(const UIRect& rect, int axis);
float GetPreferredSize(const UIRect& rect, int axis);
float GetFlexibleSize(const UIRect& rect, int axis);
// True when a LayoutElement on the object asks to be left out of layouts.
bool IgnoresLayout(const UIRect& rect);
}  // namespace LayoutUtility

}  // namespace engine
