// CUIList: a virtualised list. It shows a long list of equally sized items in a scroll view
// while only the items inside the view exist as active clones of an item template; scripts
// give it the item count and a listener and fill each clone when the listener hears
// onItemShow. The list can run endlessly (three copies of the range, wrapped back to the
// middle one), snap to item boundaries when the scrolling slows down (isAdsorb) and enlarge
// the items near the view's centre (isScale).
//
// Expected under the list's object (looked up by name in Init): "scv_view" with a UIRect and
// the ScrollRect, "scv_content" (its child, the ScrollRect's content and the parent of every
// clone) and "pfb_item" (the template, a child of "scv_view", deactivated by Init). The scene
// set-up under which the positions land inside the view is in docs/scene-format.md.
//
// Clones are made once (one more than fit in the view) and reused: a refresh costs what is
// visible, never what the item count is, and allocates nothing once the clones exist.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/common/enum_names.h"
#include "engine/common/result.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"
#include "host/ui/ui_list_item.h"

namespace engine {
class ScrollRect;
class SceneObject;
class UIRect;
}  // namespace engine

namespace host {

class CUIList : public engine::Component {
 public:
  enum class EDirection { Vertical = 0, Horizontal = 1 };
  enum class EAdsorbDirection { PositiveDirection = 0, NegativeDirection = 1 };
  using Item = CUIListItem;

  // A clone in view under the key it was placed at.
  struct ActiveEntry {
    std::int32_t key = 0;
    CUIListItemPtr item;
  };

  // The most items a list takes (so that four times the count stays a 32-bit index) and the
  // most clones one refresh may place (a template of almost no height must not clone a
  // million objects).
  static constexpr std::int32_t kMaxItems = 1 << 28;
  static constexpr std::int32_t kMaxClones = 4096;

  // ---- editor fields ----
  EDirection direction() const { return m_Direction; }
  void setDirection(EDirection d) { m_Direction = d; }
  engine::Vector2 spacing() const { return m_Spacing; }
  void setSpacing(engine::Vector2 s) { m_Spacing = s; }
  bool isLoop() const { return m_IsLoop; }
  void setIsLoop(bool v) { m_IsLoop = v; }
  bool isAdsorb() const { return m_IsAdsorb; }
  void setIsAdsorb(bool v) { m_IsAdsorb = v; }
  bool isScale() const { return m_IsScale; }
  void setIsScale(bool v) { m_IsScale = v; }
  float adsorbRange() const { return m_AdsorbRange; }
  void setAdsorbRange(float v) { m_AdsorbRange = v; }
  engine::Vector2 adsorbSize() const { return m_AdsorbSize; }
  void setAdsorbSize(engine::Vector2 v) { m_AdsorbSize = v; }

  // ---- operations ----
  // (Re)builds the list for `num` items (truncated toward zero; not finite or negative counts
  // as 0). Fails, leaving the list unusable, when a named object, a UIRect or the scroll view
  // is missing.
  engine::Status Init(float num, std::shared_ptr<IUIListListening> listener);
  // Scrolls so that item `index` comes into view over `time` seconds.
  void RollToIndex(int index, float time);
  // onItemShow again for the clone at key `index` (if in view) / for every clone in view.
  void RefreshItemByItem(int index);
  void RefreshAllItem();
  // Called (with nothing) on every change of the scroll position; empty disables it.
  void BindValueChangedCallback(std::function<void()> callback);
  // Resizes `trans` to `newSize` around its pivot.
  static void SetRectTransformSize(engine::UIRect& trans, engine::Vector2 newSize);

  // The clones in view, in key order.
  std::span<const ActiveEntry> activeList() const { return m_ActiveList; }
  // Parked clones (the first is reused first).
  std::span<const CUIListItemPtr> hideList() const { return m_HideList; }
  std::int32_t startIndex() const { return m_StartIndex; }
  std::int32_t endIndex() const { return m_EndIndex; }
  std::int32_t maxIndex() const { return m_MaxIndex; }
  std::int32_t poolSize() const { return m_PoolSize; }
  EAdsorbDirection adsorbDirection() const { return mAdsorbDirection; }
  bool isRolling() const { return m_IsRolling; }
  const engine::Tween& moveAnim() const { return m_MoveAnim; }
  const engine::Tween& rollTweener() const { return m_RollTweener; }
  engine::ScrollRect* scrollRect() const { return m_ScrollRect.get(); }

  // Places the clones for the current scroll position (the scroll view's value-changed
  // handler runs it; the position argument of the handler is not needed).
  void Refresh();

  void Update() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  struct Geometry;  // the sizes of the formulas, read fresh from the rectangles
  Geometry ReadGeometry() const;
  bool compact() const { return !m_IsLoop && (m_IsAdsorb || m_IsScale); }

  engine::Status FindParts();
  void InitItem(std::int32_t index);
  void RefreshContentSize(float num);
  // The visible range for the current position, wrapping an endless list first.
  void RefreshOnce();
  void ComputeRange(const Geometry& g);
  bool InView(const Item& item) const;
  void RecycleItem(std::size_t position);
  void AddItemToView(std::int32_t index, const Geometry& g);
  void PositionItem(Item& item, std::int32_t index, const Geometry& g) const;
  void ScaleItems();
  void OnValueChanged();
  void Snap();
  void SnapVertical(const Geometry& g, float velocity);
  void SnapHorizontal(const Geometry& g);
  void Notify(void (IUIListListening::*call)(const CUIListItemPtr&), const CUIListItemPtr& item,
              const char* what);

  EDirection m_Direction = EDirection::Vertical;
  engine::Vector2 m_Spacing;
  bool m_IsLoop = false;
  bool m_IsAdsorb = false;
  bool m_IsScale = false;
  float m_AdsorbRange = 0.0f;
  engine::Vector2 m_AdsorbSize;

  bool m_IsInit = false;
  bool m_Usable = false;
  // Re-entry from a listener: a refresh asked for during a refresh runs after it, and a clone
  // whose onItemShow ran an Init is not activated by the refresh that announced it.
  bool m_Refreshing = false;
  bool m_RefreshPending = false;
  std::uint32_t m_Generation = 0;
  EAdsorbDirection mAdsorbDirection = EAdsorbDirection::PositiveDirection;
  engine::Vector3 m_MousePos;
  std::int32_t m_PoolSize = 0;
  engine::Ref<engine::SceneObject> m_View, m_Content, m_Prefab;
  engine::Ref<engine::UIRect> m_ViewTransform, m_ContentTransform, m_PrefabTransform;
  engine::Ref<engine::ScrollRect> m_ScrollRect;
  engine::Ref<engine::ScrollRect> m_ListenedScrollRect;  // where OnValueChanged is registered
  int m_ValueChangedListenerId = 0;
  std::vector<ActiveEntry> m_ActiveList;  // sorted by key
  std::vector<CUIListItemPtr> m_HideList;
  std::int32_t m_StartIndex = 0;
  std::int32_t m_EndIndex = 0;
  float m_ScrollFirstPosition = 0.0f;
  float m_ScrollLastPosition = 0.0f;
  engine::Vector3 m_LoopVector3;
  std::int32_t m_MaxIndex = 0;
  std::shared_ptr<IUIListListening> m_Listening;
  bool m_IsRolling = false;
  engine::Tween m_MoveAnim;
  bool m_IsDown = false;
  float m_RollSpeed = 500.0f;
  float m_AnimSpeed = 100.0f;
  float m_MaxVelocity = 1000.0f;
  std::function<void()> m_ValueChanged;
  engine::Tween m_RollTweener;
};

}  // namespace host

MORNA_ENUM_NAMES(host::CUIList::EDirection, {host::CUIList::EDirection::Vertical, "Vertical"},
                 {host::CUIList::EDirection::Horizontal, "Horizontal"});
MORNA_ENUM_NAMES(host::CUIList::EAdsorbDirection,
                 {host::CUIList::EAdsorbDirection::PositiveDirection, "PositiveDirection"},
                 {host::CUIList::EAdsorbDirection::NegativeDirection, "NegativeDirection"});
