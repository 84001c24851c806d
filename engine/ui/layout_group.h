// Layout groups: components that place the active children of their UI rectangle in a row
// (HorizontalLayoutGroup) or a column (VerticalLayoutGroup), inside a padding, with spacing
// between them, aligned by childAlignment when they do not fill the space.
//
// With childControlWidth/Height the group also sizes the children: each gets its min size,
// then its preferred size as far as space allows, then a share of what is left by its
// flexible size. childForceExpand treats every child as at least flexible 1. Without control
// the children keep their own size and are only moved. Children with a LayoutElement that
// ignores layout are left alone. The group itself reports the totals as its own layout sizes,
// so groups nest.
//
// Changes mark the layout for rebuild; the rebuild runs in the UI pass of the frame (or at once
// with LayoutRebuilder::ForceRebuildLayoutImmediate).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/component.h"
#include "engine/ui/layout_interfaces.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_types.h"

namespace engine {

class LayoutGroup : public Component,
                    public LayoutInput,
                    public LayoutController,
                    public UIRectListener {
 public:
  RectOffset padding() const { return m_Padding; }
  void setPadding(RectOffset p);
  TextAnchor childAlignment() const { return m_ChildAlignment; }
  void setChildAlignment(TextAnchor a);

  float minWidth() const override { return m_TotalMin[0]; }
  float preferredWidth() const override { return m_TotalPreferred[0]; }
  float flexibleWidth() const override { return m_TotalFlexible[0]; }
  float minHeight() const override { return m_TotalMin[1]; }
  float preferredHeight() const override { return m_TotalPreferred[1]; }
  float flexibleHeight() const override { return m_TotalFlexible[1]; }

  void CalculateLayoutInputHorizontal() override;
  void OnRectDimensionsChanged() override { SetDirty(); }
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

  // The children this group places (from the last input calculation).
  const std::vector<UIRect*>& rectChildren() const { return m_RectChildren; }
  // Marks the layout for rebuild when the set of active children changed since the last look
  // (the UI pass calls this every frame, since adding or moving children tells nobody).
  void CheckChildren();
  // Every enabled group (the UI pass walks them).
  static const std::vector<LayoutGroup*>& enabledGroups();

 protected:
  LayoutGroup() = default;
  void SetDirty();
  UIRect* rectTransform() const { return detail::As<UIRect>(&transform()); }
  // Where the children start along an axis when they need `requiredSpace` (padding excluded).
  float GetStartOffset(int axis, float requiredSpace) const;
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  static void SetChildAlongAxis(UIRect& child, int axis, float position);
  static void SetChildAlongAxis(UIRect& child, int axis, float position, float size);

  float m_TotalMin[2] = {0, 0};
  float m_TotalPreferred[2] = {0, 0};
  float m_TotalFlexible[2] = {0, 0};
  std::vector<UIRect*> m_RectChildren;

 private:
  std::uint64_t ChildSignature() const;

  RectOffset m_Padding;
  TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
  std::uint64_t m_Signature = 0;
  std::size_t m_RegistryIndex = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return m_Spacing; }
  void setSpacing(float s);
  bool childForceExpandWidth() const { return m_ForceExpand[0]; }
  void setChildForceExpandWidth(bool v) { SetFlag(m_ForceExpand[0], v); }
  bool childForceExpandHeight() const { return m_ForceExpand[1]; }
  void setChildForceExpandHeight(bool v) { SetFlag(m_ForceExpand[1], v); }
  bool childControlWidth() const { return m_ControlSize[0]; }
  void setChildControlWidth(bool v) { SetFlag(m_ControlSize[0], v); }
  bool childControlHeight() const { return m_ControlSize[1]; }
  void setChildControlHeight(bool v) { SetFlag(m_ControlSize[1], v); }

  void Reflect(Reflector& r) override;

 protected:
  HorizontalOrVerticalLayoutGroup() = default;
  // Totals of the children along `axis`; `isVertical` says which way this group stacks.
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void SetFlag(bool& flag, bool v);
  void GetChildSizes(const UIRect& child, int axis, float& min, float& preferred,
                     float& flexible) const;

  // The children's sizes along each axis from the last input calculation, reused when placing.
  struct ChildSizes {
    float min, preferred, flexible;
  };
  std::vector<ChildSizes> m_ChildSizes[2];
  float m_Spacing = 0.0f;
  bool m_ForceExpand[2] = {true, true};
  bool m_ControlSize[2] = {true, true};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

}  // namespace engine
