/*
 * Builds the list and ties it to its scroll view. Init parks the clones of an earlier run, looks
 * up the child objects, sizes the content, tops up the clone pool and ends in a first Refresh.
 * From then on each scroll change arrives in OnValueChanged, which runs the bound callback, arms
 * the snap and refreshes. Clones move between m_ActiveList and m_HideList and are reused, not
 * destroyed. m_Usable keeps refreshes and movements idle until Init has succeeded, and
 * m_Generation tells a running refresh that an Init has replaced its state.
 */
#include "host/ui/ui_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_rect.h"
#include "host/ui/ui_list_geometry.h"

namespace host {

namespace ui_list_detail {

std::int32_t ToIndex(double value) {
  // This test comes first because std::clamp lets a NaN through and casting one to an integer is
  // undefined. The cast drops any fraction, so callers round with floor or ceil beforehand.
  if (std::isnan(value)) {
    return 0;
  }
  return static_cast<std::int32_t>(std::clamp(value, -1e9, 1e9));
}

}  // namespace ui_list_detail

namespace {

using ui_list_detail::ToIndex;

// A script's item count: truncated toward zero by the caller, held to what the list can index.
float SanitisedCount(float num) {
  if (!std::isfinite(num) || num <= 0.0f) {
    return 0.0f;
  }
  // The cap, 2^28, is exact as a float, so the integer cast in Init cannot land above it.
  return std::min(num, static_cast<float>(CUIList::kMaxItems));
}

engine::UIRect* RectOf(engine::SceneObject* o) {
  return o != nullptr ? engine::detail::As<engine::UIRect>(&o->transform()) : nullptr;
}

}  // namespace

engine::Status CUIList::Init(float num, std::shared_ptr<IUIListListening> listener) {
  // Raised before anything changes, so that a refresh whose listener called this Init stops
  // placing clones from its old range.
  ++m_Generation;
  if (m_IsInit) {
    // Park every clone in view, in key order, without telling the listener.
    for (ActiveEntry& entry : m_ActiveList) {
      if (engine::SceneObject* go = entry.item->go.get()) {
        go->SetActive(false);
      }
      m_HideList.push_back(std::move(entry.item));
    }
    m_ActiveList.clear();
  } else {
    m_IsInit = true;
  }
  m_Listening = std::move(listener);

  // Stays false until the pool is ready, so a scroll change reported while the content is being
  // resized places nothing. An early return below leaves it false.
  m_Usable = false;
  if (engine::Status found = FindParts(); !found) {
    return found;
  }
  m_Prefab->SetActive(false);

  engine::ScrollRect& scroll = *m_ScrollRect;
  if (m_ListenedScrollRect.get() != &scroll) {
    // Registered once per scroll view; the handler holds the list weakly, since the scroll
    // view may outlive this component.
    engine::Ref<CUIList> self(this);
    m_ValueChangedListenerId = scroll.onValueChanged().AddListener([self](engine::Vector2) {
      if (CUIList* list = self.get()) {
        list->OnValueChanged();
      }
    });
    m_ListenedScrollRect = &scroll;
  }
  if (compact()) {
    scroll.setMovementType(engine::MovementType::Clamped);
  }

  const float count = SanitisedCount(num);
  m_MaxIndex = static_cast<std::int32_t>(count);

  const Geometry g = ReadGeometry();
  const bool horizontal = m_Direction == EDirection::Horizontal;
  // Horizontally the template width alone (without spacing) sets how many fit.
  const float length = horizontal ? g.Wv : g.Hv;
  const float divisor = horizontal ? g.Wp : g.stepY;
  // A view 500 high with a step of 110 gives 4.55, so m_EndIndex becomes 5 and the pool 6. A
  // divisor of zero or less counts as no fit and leaves a pool of one.
  const double fit = divisor > 0.0f ? static_cast<double>(length) / divisor : 0.0;
  m_EndIndex = std::clamp(ToIndex(std::ceil(fit)), 0, kMaxClones - 1);
  m_PoolSize = m_EndIndex + 1;
  scroll.setHorizontal(horizontal);
  scroll.setVertical(!horizontal);

  RefreshContentSize(count);

  m_ActiveList.reserve(static_cast<std::size_t>(m_PoolSize) * 2);
  m_HideList.reserve(static_cast<std::size_t>(m_PoolSize) * 2);
  // Tops the pool up rather than refilling it: with 4 clones already parked and a pool size of 6,
  // two passes add a clone and the others do nothing.
  for (std::int32_t i = 0; i < m_PoolSize; ++i) {
    if (static_cast<std::int32_t>(m_HideList.size()) < m_PoolSize) {
      InitItem(i);
    }
  }
  m_Usable = true;
  // When a listener called Init during a refresh, this merely requests another round, which runs
  // after the current one has unwound.
  Refresh();
  return engine::Ok();
}

// Works on locals and stores the members after the last check, so a failure leaves the earlier
// references as they were. A missing view makes both of its children null too; the loop's order
// has the view reported first.
engine::Status CUIList::FindParts() {
  const auto child = [](engine::SceneObject* parent, const char* name) -> engine::SceneObject* {
    if (parent == nullptr) {
      return nullptr;
    }
    engine::Transform* t = parent->transform().Find(name);
    return t != nullptr ? &t->sceneObject() : nullptr;
  };
  engine::SceneObject* view = child(&sceneObject(), "scv_view");
  engine::SceneObject* content = child(view, "scv_content");
  engine::SceneObject* prefab = child(view, "pfb_item");
  for (auto [object, name] : {std::pair{view, "scv_view"}, std::pair{content, "scv_content"},
                              std::pair{prefab, "pfb_item"}}) {
    if (object == nullptr) {
      return engine::Fail(fmt::format("CUIList '{}': no child \"{}\"", this->name(), name));
    }
    if (RectOf(object) == nullptr) {
      return engine::Fail(fmt::format("CUIList '{}': \"{}\" has no UIRect", this->name(), name));
    }
  }
  auto* scroll = view->GetComponent<engine::ScrollRect>();
  if (scroll == nullptr) {
    return engine::Fail(fmt::format("CUIList '{}': \"scv_view\" has no scroll view", this->name()));
  }
  m_View = view;
  m_Content = content;
  m_Prefab = prefab;
  m_ViewTransform = RectOf(view);
  m_ContentTransform = RectOf(content);
  m_PrefabTransform = RectOf(prefab);
  m_ScrollRect = scroll;
  return engine::Ok();
}

CUIList::Geometry CUIList::ReadGeometry() const {
  Geometry g;
  const engine::UIRect* view = m_ViewTransform.get();
  const engine::UIRect* prefab = m_PrefabTransform.get();
  const engine::UIRect* content = m_ContentTransform.get();
  // With one of these references gone, valid stays false, and RefreshOnce, Snap and RollToIndex
  // give up on it.
  if (view == nullptr || prefab == nullptr || content == nullptr || m_ScrollRect.get() == nullptr) {
    return g;
  }
  const engine::Vector2 v = view->size();
  const engine::Vector2 p = prefab->size();
  const engine::Vector2 c = content->size();
  const engine::Vector3 at = content->localPosition();
  g.valid = true;
  g.Wv = v.x;
  g.Hv = v.y;
  g.Wp = p.x;
  g.Hp = p.y;
  g.Wc = c.x;
  g.Hc = c.y;
  g.sx = m_Spacing.x;
  g.sy = m_Spacing.y;
  g.stepX = g.Wp + g.sx;
  g.stepY = g.Hp + g.sy;
  g.cx = at.x;
  g.cy = at.y;
  return g;
}

// Parks the new clone at the end of m_HideList. Its index is provisional, since AddItemToView sets
// the real one. If the template or content is gone nothing is added, which AddItemToView notices
// by the list still being empty.
void CUIList::InitItem(std::int32_t index) {
  engine::SceneObject* prefab = m_Prefab.get();
  engine::UIRect* content = m_ContentTransform.get();
  if (prefab == nullptr || content == nullptr) {
    return;
  }
  auto item = std::make_shared<Item>();
  item->go = &engine::Instantiate(*prefab, content);
  item->index = index;
  m_HideList.push_back(std::move(item));
}

// Sets the content's length and, for an endless list, the thresholds at which ComputeRange wraps
// and the starting position in the middle copy. The size across the axis is kept.
void CUIList::RefreshContentSize(float num) {
  engine::UIRect* content = m_ContentTransform.get();
  if (content == nullptr) {
    return;
  }
  const Geometry g = ReadGeometry();
  const float length = m_IsLoop ? 3.0f * num : num;
  const float n = num;
  if (m_Direction == EDirection::Horizontal) {
    SetRectTransformSize(*content, {length * g.stepX, g.Hc});
    if (m_IsLoop) {
      // With 10 items 100 wide, spacing 10 and a view of 400, the thresholds are 890 and 2390. The
      // content starts at -1300, so the 1300 that ComputeRange compares lies between them.
      m_ScrollFirstPosition = n * g.stepX - g.sx - 0.5f * g.Wv;
      m_LoopVector3.y = 0.0f;
      m_ScrollLastPosition = 2.0f * n * g.stepX - g.sx + 0.5f * g.Wv;
      m_LoopVector3.x = -(0.5f * g.Wv + n * g.stepX);
      if (m_IsAdsorb || m_IsScale) {
        m_LoopVector3.x -= 0.5f * g.Wp;
      }
      content->setLocalPosition(m_LoopVector3);
    }
    // The cross axis is zeroed for ordinary lists too, while their position along the scroll axis
    // survives a new Init.
    engine::Vector3 at = content->localPosition();
    at.y = 0.0f;
    content->setLocalPosition(at);
  } else {
    SetRectTransformSize(*content, {g.Wc, length * g.stepY});
    if (m_IsLoop) {
      // The vertical thresholds use the full view height and no view term at the far end,
      // and the start ignores the template, unlike the horizontal ones.
      m_ScrollFirstPosition = n * g.stepY - g.sy - g.Hv;
      m_LoopVector3.x = 0.0f;
      m_ScrollLastPosition = 2.0f * n * g.stepY - g.sy;
      // With 10 items, a step of 110 and a view of 500 this is 1350. ComputeRange takes off half
      // the view and gets 1100, which is key 10, the first of the middle copy.
      m_LoopVector3.y = 0.5f * g.Hv + n * g.stepY;
      content->setLocalPosition(m_LoopVector3);
    }
    engine::Vector3 at = content->localPosition();
    at.x = 0.0f;
    content->setLocalPosition(at);
  }
}

void CUIList::SetRectTransformSize(engine::UIRect& trans, engine::Vector2 newSize) {
  // The growth is split by the pivot: from width 100 to 300 with pivot 0.25, the left edge moves
  // out by 50 and the right edge by 150.
  const engine::Vector2 d = newSize - trans.size();
  const engine::Vector2 pivot = trans.pivot();
  trans.setOffsetMin(trans.offsetMin() - engine::Vector2{d.x * pivot.x, d.y * pivot.y});
  trans.setOffsetMax(trans.offsetMax() +
                     engine::Vector2{d.x * (1.0f - pivot.x), d.y * (1.0f - pivot.y)});
}

void CUIList::RefreshItemByItem(int index) {
  if (!m_Listening) {
    return;
  }
  // The search is by key, not by data item: in an endless list of 10, item 3 shown in the middle
  // copy is found under 13.
  const auto it = std::find_if(m_ActiveList.begin(), m_ActiveList.end(),
                               [index](const ActiveEntry& e) { return e.key == index; });
  if (it != m_ActiveList.end()) {
    const CUIListItemPtr item = it->item;
    Notify(&IUIListListening::onItemShow, item, "onItemShow");
  }
}

void CUIList::RefreshAllItem() {
  if (!m_Listening) {
    return;
  }
  // A copy: the listener may change the list while it hears of each clone.
  const std::vector<ActiveEntry> entries = m_ActiveList;
  for (const ActiveEntry& entry : entries) {
    Notify(&IUIListListening::onItemShow, entry.item, "onItemShow");
  }
}

void CUIList::BindValueChangedCallback(std::function<void()> callback) {
  m_ValueChanged = std::move(callback);
}

void CUIList::Notify(void (IUIListListening::*call)(const CUIListItemPtr&),
                     const CUIListItemPtr& item, const char* what) {
  // Held here: the listener may replace itself (a new Init) while it runs.
  const std::shared_ptr<IUIListListening> listener = m_Listening;
  if (!listener) {
    return;
  }
  // An exception from the listener ends in the log, so the refresh that called goes on to the
  // remaining clones.
  try {
    ((*listener).*call)(item);
  } catch (...) {
    engine::log::CurrentException(fmt::format("CUIList '{}' {}", name(), what));
  }
}

// The bound callback runs before Refresh, so it still sees the clones of the previous position.
void CUIList::OnValueChanged() {
  if (m_ValueChanged) {
    // A copy: the callback may bind another one.
    const std::function<void()> callback = m_ValueChanged;
    try {
      callback();
    } catch (...) {
      engine::log::CurrentException(fmt::format("CUIList '{}' value changed", name()));
    }
  }
  if (const engine::ScrollRect* scroll = m_ScrollRect.get()) {
    const engine::Vector2 v = scroll->velocity();
    const float along = m_Direction == EDirection::Vertical ? v.y : v.x;
    // Movement along the list's axis arms the snap that Update starts later; a change at zero
    // velocity does not.
    if (along != 0.0f) {
      m_IsRolling = true;
    }
  }
  // A pressed pointer takes over from a running snap, which would otherwise keep pulling the
  // content away from the drag.
  if (m_IsDown && m_MoveAnim.IsActive()) {
    m_MoveAnim.Kill(false);
  }
  Refresh();
}

void CUIList::OnDestroy() {
  m_MoveAnim.Kill(false);
  m_RollTweener.Kill(false);
  // The handler is removed from the scroll view it was registered on, which m_ListenedScrollRect
  // remembers apart from m_ScrollRect.
  if (engine::ScrollRect* scroll = m_ListenedScrollRect.get()) {
    scroll->onValueChanged().RemoveListener(m_ValueChangedListenerId);
  }
  m_Listening.reset();
  m_ValueChanged = nullptr;
}

void CUIList::Reflect(engine::Reflector& r) {
  r.Field("direction", m_Direction);
  r.Field("spacing", m_Spacing);
  r.Field("isLoop", m_IsLoop);
  r.Field("isAdsorb", m_IsAdsorb);
  r.Field("isScale", m_IsScale);
  r.Field("adsorbRange", m_AdsorbRange);
  r.Field("adsorbSize", m_AdsorbSize);
}

}  // namespace host
