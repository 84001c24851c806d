/*
 * Stacks the child rectangles of an object in a row or a column. The work is split into input
 * passes, which measure the children and store totals for each axis, and set passes, which turn
 * those totals and the group's real size into child positions and sizes. The horizontal input pass
 * must come first because it collects the child list that the other passes reuse. Enabled groups
 * also sit in a registry kept per context, and a hash of the active children lets CheckChildren
 * notice additions, removals and reordering.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_pass.h"

namespace engine {
namespace {

// Per engine context, like the objects in it.
struct LayoutGroups {
  std::vector<LayoutGroup*> items;
};

// The list changes as groups are enabled and disabled, and enabledGroups() hands out this same
// vector, so a loop over it must not switch groups on or off.
std::vector<LayoutGroup*>& Registry() {
  return HotState<LayoutGroups>::Get().items;
}

float Axis(Vector2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}

}  // namespace

// ---- LayoutGroup -------------------------------------------------------------------------

const std::vector<LayoutGroup*>& LayoutGroup::enabledGroups() {
  return Registry();
}

void LayoutGroup::setPadding(RectOffset p) {
  if (p == m_Padding) {
    return;
  }
  m_Padding = p;
  SetDirty();
}

void LayoutGroup::setChildAlignment(TextAnchor a) {
  if (a == m_ChildAlignment) {
    return;
  }
  m_ChildAlignment = a;
  SetDirty();
}

void LayoutGroup::SetDirty() {
  // A disabled group marks nothing here; OnEnable marks it when it comes back.
  if (UIRect* rect = rectTransform(); rect != nullptr && isActiveAndEnabled()) {
    LayoutRebuilder::MarkLayoutForRebuild(*rect);
  }
}

void LayoutGroup::OnEnable() {
  UiPass::NoteWork();
  // The group remembers its own slot so that OnDisable can remove it without a search.
  m_RegistryIndex = Registry().size();
  Registry().push_back(this);
  m_Signature = ChildSignature();
  SetDirty();
}

void LayoutGroup::OnDisable() {
  auto& groups = Registry();
  // The last group moves into the freed slot and learns its new index, so removal takes constant
  // time but does not keep the order. The test makes this harmless for a group that is not
  // registered.
  if (m_RegistryIndex < groups.size() && groups[m_RegistryIndex] == this) {
    groups[m_RegistryIndex] = groups.back();
    groups[m_RegistryIndex]->m_RegistryIndex = m_RegistryIndex;
    groups.pop_back();
  }
  // The children keep where they were put; a parent layout may need to account for us.
  if (UIRect* rect = rectTransform()) {
    // Calls the rebuilder directly, since the enabled test in SetDirty could swallow the mark
    // while the group is being switched off.
    LayoutRebuilder::MarkLayoutForRebuild(*rect);
  }
}

std::uint64_t LayoutGroup::ChildSignature() const {
  // Order matters (sibling order is layout order), so mix positions in.
  std::uint64_t h = 1469598103934665603ull;
  const Transform& t = transform();
  const std::size_t n = t.childCount();
  for (std::size_t i = 0; i < n; ++i) {
    const Transform* child = t.GetChild(i);
    if (!child->sceneObject().activeSelf()) {
      continue;
    }
    // Slot and generation together identify a child, so a new object in a reused slot still
    // changes the hash. The multiplication after each step makes A, B differ from B, A. Inactive
    // children are left out, so showing or hiding one counts as a change.
    h ^= (std::uint64_t{child->handle().slot} << 32) ^ child->handle().generation;
    h *= 1099511628211ull;
  }
  return h;
}

void LayoutGroup::CheckChildren() {
  const std::uint64_t signature = ChildSignature();
  if (signature != m_Signature) {
    m_Signature = signature;
    SetDirty();
  }
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
  // Rebuilds the list of children that take part: active, with a UIRect, and not asking to be
  // ignored. The later passes use these plain pointers, so the children must stay alive until
  // then.
  m_RectChildren.clear();
  const Transform& t = transform();
  const std::size_t n = t.childCount();
  for (std::size_t i = 0; i < n; ++i) {
    auto* child = detail::As<UIRect>(t.GetChild(i));
    if (child == nullptr || !child->sceneObject().activeInHierarchy() ||
        LayoutUtility::IgnoresLayout(*child)) {
      continue;
    }
    m_RectChildren.push_back(child);
  }
  // Records the children just measured, so that CheckChildren does not ask for another rebuild
  // over the same change.
  m_Signature = ChildSignature();
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpace) const {
  const UIRect* rect = rectTransform();
  const float padding = axis == 0 ? m_Padding.horizontal() : m_Padding.vertical();
  const float available = rect != nullptr ? Axis(rect->size(), axis) : 0.0f;
  // Places a block of `requiredSpace`, given without padding. In a group 300 wide with 10 of
  // padding on both sides, a block of 100 leaves 180; at alignment 0.5 it starts at 10 + 90 = 100.
  // A block that is too big makes the surplus negative and can start before the padding.
  const float surplus = available - (requiredSpace + padding);
  const float alignment = axis == 0 ? HorizontalAlignment(m_ChildAlignment)
                                    : VerticalAlignmentFromTop(m_ChildAlignment);
  return static_cast<float>(axis == 0 ? m_Padding.left : m_Padding.top) + surplus * alignment;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible,
                                        int axis) {
  m_TotalMin[axis] = totalMin;
  m_TotalPreferred[axis] = totalPreferred;
  m_TotalFlexible[axis] = totalFlexible;
}

void LayoutGroup::SetChildAlongAxis(UIRect& child, int axis, float position) {
  SetChildAlongAxis(child, axis, position, Axis(child.size(), axis));
}

void LayoutGroup::SetChildAlongAxis(UIRect& child, int axis, float position, float size) {
  // Positions count inward from the left or top edge of the parent, so on the vertical axis a
  // larger value lies further down.
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? UIRect::Edge::Left : UIRect::Edge::Top, position,
                                      size);
}

void LayoutGroup::Reflect(Reflector& r) {
  // Goes through the setter, so a changed value also marks the layout.
  r.Property(
      "padding", [this] { return m_Padding; }, [this](RectOffset p) { setPadding(p); });
  r.Property(
      "childAlignment", [this] { return m_ChildAlignment; },
      [this](TextAnchor a) { setChildAlignment(a); });
}

// ---- HorizontalOrVerticalLayoutGroup -----------------------------------------------------

void HorizontalOrVerticalLayoutGroup::setSpacing(float s) {
  if (s == m_Spacing) {
    return;
  }
  m_Spacing = s;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetFlag(bool& flag, bool v) {
  if (flag == v) {
    return;
  }
  flag = v;
  SetDirty();
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(const UIRect& child, int axis, float& min,
                                                    float& preferred, float& flexible) const {
  // With size control on, the child's layout sizes count. With it off, its present size is both
  // minimum and preferred, and it does not stretch.
  if (m_ControlSize[axis]) {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  } else {
    min = Axis(child.size(), axis);
    preferred = min;
    flexible = 0.0f;
  }
  // Force expand gives the child a share of at least 1. Without size control only its slot grows,
  // and the child is aligned inside it.
  if (m_ForceExpand[axis]) {
    flexible = std::max(flexible, 1.0f);
  }
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const RectOffset pad = padding();
  const float padding = static_cast<float>(axis == 0 ? pad.horizontal() : pad.vertical());
  float totalMin = padding;
  float totalPreferred = padding;
  float totalFlexible = 0.0f;
  // Across the stacking direction the group is as big as its biggest child.
  const bool across = isVertical != (axis == 1);
  auto& sizes = m_ChildSizes[axis];
  sizes.clear();
  for (const UIRect* child : m_RectChildren) {
    float min = 0, preferred = 0, flexible = 0;
    GetChildSizes(*child, axis, min, preferred, flexible);
    // Kept in the order of m_RectChildren, because the set pass looks the sizes up by the same
    // index.
    sizes.push_back({min, preferred, flexible});
    if (across) {
      totalMin = std::max(min + padding, totalMin);
      totalPreferred = std::max(preferred + padding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + m_Spacing;
      totalPreferred += preferred + m_Spacing;
      totalFlexible += flexible;
    }
  }
  // The loop added one spacing too many. Three children of 50 with spacing 10 and padding 20 give
  // 20 + 180 - 10 = 190. An empty group keeps just its padding.
  if (!across && !m_RectChildren.empty()) {
    totalMin -= m_Spacing;
    totalPreferred -= m_Spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const UIRect* rect = rectTransform();
  if (rect == nullptr) {
    return;
  }
  const float size = Axis(rect->size(), axis);
  const RectOffset pad = padding();
  const float padding = static_cast<float>(axis == 0 ? pad.horizontal() : pad.vertical());
  const float alignment = axis == 0 ? HorizontalAlignment(childAlignment())
                                    : VerticalAlignmentFromTop(childAlignment());
  const bool across = isVertical != (axis == 1);
  const bool control = m_ControlSize[axis];
  // The sizes of the input pass, unless the children changed since (then read them afresh).
  const bool cached = m_ChildSizes[axis].size() == m_RectChildren.size();
  auto sizesOf = [&](std::size_t i, float& min, float& preferred, float& flexible) {
    if (cached) {
      const ChildSizes& s = m_ChildSizes[axis][i];
      min = s.min;
      preferred = s.preferred;
      flexible = s.flexible;
    } else {
      GetChildSizes(*m_RectChildren[i], axis, min, preferred, flexible);
    }
  };

  if (across) {
    const float inner = size - padding;
    for (std::size_t i = 0; i < m_RectChildren.size(); ++i) {
      UIRect* child = m_RectChildren[i];
      float min = 0, preferred = 0, flexible = 0;
      sizesOf(i, min, preferred, flexible);
      // The child fills the inner space if it is flexible and otherwise stops at its preferred
      // size. With size 200, padding 20, minimum 30 and preferred 80 it gets 180 or 80. The inner
      // max keeps the upper bound from falling below the minimum, which std::clamp does not allow.
      const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = GetStartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        const float offsetInCell = (required - Axis(child->size(), axis)) * alignment;
        SetChildAlongAxis(*child, axis, start + offsetInCell);
      }
    }
    return;
  }

  float position = static_cast<float>(axis == 0 ? pad.left : pad.top);
  float flexMultiplier = 0.0f;
  const float surplus = size - m_TotalPreferred[axis];
  // Space beyond the preferred total either moves the whole block by the alignment, when no child
  // is flexible, or is shared out by flexible weight. Size 300, preferred total 190 and weights
  // adding up to 2 give 55 per unit.
  if (surplus > 0) {
    if (m_TotalFlexible[axis] == 0) {
      // The padding is taken off because GetStartOffset adds it again.
      position = GetStartOffset(axis, m_TotalPreferred[axis] - padding);
    } else {
      flexMultiplier = surplus / m_TotalFlexible[axis];
    }
  }
  float minToPreferred = 0.0f;
  // How far the children grow from minimum to preferred. Totals of 100 and 200 in a size of 140
  // give 0.4, so a child with 20 and 70 gets 40. Equal totals would divide by zero. Below the
  // minimum total the children keep their minimum and overflow.
  if (m_TotalMin[axis] != m_TotalPreferred[axis]) {
    minToPreferred =
        mathf::Clamp01((size - m_TotalMin[axis]) / (m_TotalPreferred[axis] - m_TotalMin[axis]));
  }
  for (std::size_t i = 0; i < m_RectChildren.size(); ++i) {
    UIRect* child = m_RectChildren[i];
    float min = 0, preferred = 0, flexible = 0;
    sizesOf(i, min, preferred, flexible);
    const float childSize = mathf::Lerp(min, preferred, minToPreferred) + flexible * flexMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, position, childSize);
    } else {
      const float offsetInCell = (childSize - Axis(child->size(), axis)) * alignment;
      SetChildAlongAxis(*child, axis, position + offsetInCell);
    }
    // Advances by the slot, not by the child's own size, so an uncontrolled child that is larger
    // or smaller does not shift the next one.
    position += childSize + m_Spacing;
  }
}

void HorizontalOrVerticalLayoutGroup::Reflect(Reflector& r) {
  LayoutGroup::Reflect(r);
  r.Property(
      "spacing", [this] { return m_Spacing; }, [this](float s) { setSpacing(s); });
  r.Property(
      "childForceExpandWidth", [this] { return m_ForceExpand[0]; },
      [this](bool v) { setChildForceExpandWidth(v); });
  r.Property(
      "childForceExpandHeight", [this] { return m_ForceExpand[1]; },
      [this](bool v) { setChildForceExpandHeight(v); });
  r.Property(
      "childControlWidth", [this] { return m_ControlSize[0]; },
      [this](bool v) { setChildControlWidth(v); });
  r.Property(
      "childControlHeight", [this] { return m_ControlSize[1]; },
      [this](bool v) { setChildControlHeight(v); });
}

// ---- the two directions -----------------------------------------------------------------

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The base call comes first because CalcAlongAxis measures the list it builds.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
  CalcAlongAxis(1, false);
}
void HorizontalLayoutGroup::SetLayoutHorizontal() {
  SetChildrenAlongAxis(0, false);
}
void HorizontalLayoutGroup::SetLayoutVertical() {
  SetChildrenAlongAxis(1, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
// Does not collect the children again, so it has to follow the horizontal input pass.
void VerticalLayoutGroup::CalculateLayoutInputVertical() {
  CalcAlongAxis(1, true);
}
void VerticalLayoutGroup::SetLayoutHorizontal() {
  SetChildrenAlongAxis(0, true);
}
// Uses the vertical totals and sizes stored by CalculateLayoutInputVertical, so that pass must
// have run before.
void VerticalLayoutGroup::SetLayoutVertical() {
  SetChildrenAlongAxis(1, true);
}

}  // namespace engine
