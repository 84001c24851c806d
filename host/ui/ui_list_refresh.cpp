// CUIList's refresh: the visible range for the scroll position (wrapping an endless list back
// to its middle copy), parking the clones that left it, placing the ones that entered, and the
// scale of the items near the view's centre.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/base/scene_object.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_rect.h"
#include "host/ui/ui_list.h"
#include "host/ui/ui_list_geometry.h"

namespace host {
namespace {

using ui_list_detail::ToIndex;

// The remainder in [0, n) (n > 0).
std::int32_t Mod(std::int32_t value, std::int32_t n) {
  // C++ gives the remainder the sign of the dividend: -3 % 10 is -3, which the next line turns
  // into 7.
  const std::int32_t r = value % n;
  return r < 0 ? r + n : r;
}

// Runs `move`, which puts an endless list's content on another copy of its items, and tells
// the scroll view by how much it jumped, so that a drag goes on from there.
template <class Move>
void WrapContent(engine::ScrollRect& scroll, const engine::UIRect& content, Move&& move) {
  // The jump is measured, not calculated, because the horizontal wrap sets a normalized position
  // and leaves the resulting offset to the scroll view.
  const engine::Vector2 before = content.anchoredPosition();
  move();
  scroll.OnContentShifted(content.anchoredPosition() - before);
}

void SetLocalPositionIfChanged(engine::Transform& t, engine::Vector3 p) {
  // A clone that stays where it is gets no write, so an unchanged refresh does not touch its
  // transform.
  if (t.localPosition() != p) {
    t.setLocalPosition(p);
  }
}

}  // namespace

// Guards against re-entry: a call made while a refresh runs leaves a request and returns, so the
// lists are not rearranged under the outer loop. The eight rounds bound a listener that asks for a
// refresh every time; a request from the last round is dropped.
void CUIList::Refresh() {
  if (m_Refreshing) {
    m_RefreshPending = true;
    return;
  }
  m_Refreshing = true;
  // A listener that scrolls the list again is answered by the next round.
  for (int round = 0; round < 8; ++round) {
    m_RefreshPending = false;
    RefreshOnce();
    if (!m_RefreshPending) {
      break;
    }
  }
  m_Refreshing = false;
}

// Works out the range, parks what left it and then places what entered, in that order, so that
// clones just parked can be reused at once.
void CUIList::RefreshOnce() {
  if (!m_Usable) {
    return;
  }
  Geometry g = ReadGeometry();
  if (!g.valid) {
    return;
  }
  if (g.usableStep(m_Direction)) {
    ComputeRange(g);
  } else {
    // Items of no length cannot be placed: nothing is in view.
    m_StartIndex = m_EndIndex = 0;
  }
  const std::int32_t n = m_MaxIndex;
  // These two caps also protect the Mod calls: with a count of 0 the end becomes 0, no key is
  // placed, and AddItemToView does not divide by zero.
  if (!m_IsLoop && m_EndIndex > n) {
    m_EndIndex = n;
  }
  if (m_IsLoop && m_EndIndex > 4 * n) {
    m_EndIndex = 4 * n;
  }
  m_EndIndex = std::min(m_EndIndex, m_StartIndex + kMaxClones);

  const std::uint32_t generation = m_Generation;
  // The size is read again on every pass because onItemHide may run an Init, which empties the
  // list and so ends this loop.
  for (std::size_t i = 0; i < m_ActiveList.size();) {
    if (InView(*m_ActiveList[i].item)) {
      ++i;
    } else {
      RecycleItem(i);  // the next clone moves into position i
    }
  }
  // After an Init from a listener, the range and g belong to the old list, so placing stops; the
  // refresh Init requested follows as the next round.
  for (std::int32_t i = m_StartIndex; i < m_EndIndex && generation == m_Generation; ++i) {
    AddItemToView(i, g);
  }
  if (m_IsScale && generation == m_Generation) {
    ScaleItems();
  }
}

// Turns the content's position into the keys from m_StartIndex up to but not including m_EndIndex.
// p ends as the distance from the content's start to the view's start; an endless list is first
// wrapped if p has passed a threshold.
void CUIList::ComputeRange(const Geometry& geometry) {
  Geometry g = geometry;
  engine::ScrollRect& scroll = *m_ScrollRect;
  engine::UIRect& content = *m_ContentTransform;
  const float n = static_cast<float>(m_MaxIndex);
  const float maxV = m_MaxVelocity;
  double p = 0.0;
  if (m_Direction == EDirection::Vertical) {
    p = g.cy - 0.5f * g.Hv;
    // In compact mode PositionItem puts items half a template nearer the start, and this shift
    // makes up for it.
    if (compact()) {
      p += 0.5f * g.Hp;
    }
    if (m_IsLoop) {
      const engine::Vector2 v = scroll.velocity();
      // Read before the jump and set again after it, so the scrolling carries on across the wrap,
      // held to m_MaxVelocity along the axis.
      const engine::Vector2 kept{v.x, std::clamp(v.y, -maxV, maxV)};
      if (p > m_ScrollLastPosition) {
        WrapContent(scroll, content, [&] {
          content.setLocalPosition({0.0f, 0.5f * g.Hv + g.stepY * n, 0.0f});
        });
        scroll.setVelocity(kept);
      }
      if (p < m_ScrollFirstPosition) {
        WrapContent(scroll, content, [&] {
          content.setLocalPosition({0.0f, g.Hc - (0.5f * g.Hv + g.stepY * n), 0.0f});
        });
        scroll.setVelocity(kept);
      }
      // Read again from the content, since a wrap may have moved it after g was taken.
      p = content.localPosition().y - 0.5f * g.Hv;
    }
    // With a step of 110, a view of 500 and p at 330, the start is 3 and the end is 830 / 110
    // rounded up, 8, so keys 3 to 7 are placed. Content pulled past its start gives a negative p,
    // and the start is held at 0.
    m_StartIndex = p < 0.0 ? 0 : ToIndex(std::floor(p / g.stepY));
    m_EndIndex = ToIndex(std::ceil((p + g.Hv) / g.stepY));
    return;
  }
  if (m_IsLoop) {
    // For an endless list this value serves the threshold tests alone; p is computed anew with the
    // half view after any wrap.
    p = -g.cx;
  } else if (compact()) {
    p = -g.cx - 0.5f * g.Wv + 0.5f * g.stepX;
  } else {
    p = -g.cx - 0.5f * g.Wv;
  }
  // An empty list has a content width of 0, which the normalized positions below would divide by.
  if (m_IsLoop && g.Wc > 0.0f) {
    const engine::Vector2 v = scroll.velocity();
    const engine::Vector2 kept{std::clamp(v.x, -maxV, maxV), v.y};
    if (p > m_ScrollLastPosition) {
      const float cx = content.localPosition().x;
      WrapContent(scroll, content, [&] {
        scroll.setHorizontalNormalizedPosition(
            (-cx - 0.5f * g.Wv - m_ScrollFirstPosition - 0.5f * g.Wp + 0.5f * g.sx) / g.Wc);
      });
      scroll.setVelocity(kept);
    }
    if (p < m_ScrollFirstPosition) {
      const float cx = content.localPosition().x;
      WrapContent(scroll, content, [&] {
        scroll.setHorizontalNormalizedPosition(
            (m_ScrollFirstPosition - cx + 0.5f * g.Wv + 0.5f * g.Wp - 0.5f * g.sx) / g.Wc);
      });
      scroll.setVelocity(kept);
    }
  }
  if (m_IsLoop) {
    // With the content at -1300 and a view of 400, p is 1100; a step of 110 then gives start 10
    // and end 14.
    p = -(content.localPosition().x + 0.5f * g.Wv);
  }
  m_StartIndex = std::max(0, ToIndex(std::floor(p / g.stepX)));
  m_EndIndex = ToIndex(std::ceil((p + g.Wv) / g.stepX));
}

bool CUIList::InView(const Item& item) const {
  const std::int32_t n = m_MaxIndex;
  const std::int32_t length = m_EndIndex - m_StartIndex;
  if (n <= 0 || length <= 0) {
    return false;
  }
  if (!m_IsLoop) {
    return item.index >= m_StartIndex && item.index < m_EndIndex;
  }
  // An endless range may run across a copy boundary (start 2N-2, end 2N+3): a clone is in
  // view when its data index is one of the range's, counted round the copy.
  if (length >= n) {
    return true;
  }
  // With 10 items and a range from 18 to 23, index 21 is 3 places after the start and stays, while
  // index 25 is 7 places after it and is parked.
  return Mod(Mod(item.index, n) - Mod(m_StartIndex, n), n) < length;
}

// Both lists are finished before onItemHide is sent, so a listener that calls Init or reads them
// finds the clone parked exactly once.
void CUIList::RecycleItem(std::size_t position) {
  const CUIListItemPtr item = std::move(m_ActiveList[position].item);
  m_ActiveList.erase(m_ActiveList.begin() + static_cast<std::ptrdiff_t>(position));
  if (engine::SceneObject* go = item->go.get()) {
    go->SetActive(false);
  }
  m_HideList.push_back(item);
  Notify(&IUIListListening::onItemHide, item, "onItemHide");
}

// Keeps at most one clone per data item: one that already shows it is moved, otherwise a parked or
// new clone is filled. The key order of m_ActiveList is kept by inserting at the lower bound.
void CUIList::AddItemToView(std::int32_t index, const Geometry& g) {
  const std::int32_t n = m_MaxIndex;
  const std::int32_t target = Mod(index, n);
  const auto keyed = [](const ActiveEntry& e, std::int32_t key) { return e.key < key; };
  for (std::size_t i = 0; i < m_ActiveList.size(); ++i) {
    if (Mod(m_ActiveList[i].key, n) != target) {
      continue;
    }
    // The clone showing this data item already: kept under the new key, only moved.
    CUIListItemPtr item = m_ActiveList[i].item;
    // After a wrap in a list of 10, the clone at key 22 moves to key 12. Its data item is still 2,
    // so onItemShow is not sent again, and item->index stays 22, which InView reads modulo the
    // count.
    if (m_ActiveList[i].key != index) {
      m_ActiveList.erase(m_ActiveList.begin() + static_cast<std::ptrdiff_t>(i));
      const auto at = std::lower_bound(m_ActiveList.begin(), m_ActiveList.end(), index, keyed);
      m_ActiveList.insert(at, ActiveEntry{index, item});
    }
    PositionItem(*item, index, g);
    return;
  }

  if (m_HideList.empty()) {
    InitItem(index);
    if (m_HideList.empty()) {
      return;  // the template is gone
    }
  }
  const CUIListItemPtr item = m_HideList.front();
  m_HideList.erase(m_HideList.begin());
  item->index = index;
  const auto at = std::lower_bound(m_ActiveList.begin(), m_ActiveList.end(), index, keyed);
  m_ActiveList.insert(at, ActiveEntry{index, item});
  if (engine::SceneObject* go = item->go.get()) {
    char buffer[24];
    // A key has at most 10 digits, so the name fits the buffer uncut and written.size is its real
    // length. A string is built just when the name differs.
    const auto written = fmt::format_to_n(buffer, sizeof buffer, "item{}", index);
    const std::string_view name(buffer, written.size);
    if (go->name() != name) {
      go->setName(std::string(name));
    }
  }
  PositionItem(*item, index, g);
  const std::uint32_t generation = m_Generation;
  // The listener fills the clone while it is still inactive, so old content does not show. If it
  // ran an Init, the clone has been parked and must stay inactive, hence the generation check; the
  // object is fetched anew because the listener may have destroyed it.
  Notify(&IUIListListening::onItemShow, item, "onItemShow");
  engine::SceneObject* go = item->go.get();
  if (go != nullptr && generation == m_Generation) {
    go->SetActive(true);
  }
}

void CUIList::PositionItem(Item& item, std::int32_t index, const Geometry& g) const {
  engine::SceneObject* go = item.go.get();
  const float i = static_cast<float>(index);
  if (m_Direction == EDirection::Horizontal) {
    // An item's centre: with width 100 and a step of 110, item 3 sits at 380, or at 330 in compact
    // mode, where centres fall on whole steps. The vertical branch mirrors this with negative
    // values, going down.
    float x = g.stepX * i + 0.5f * g.Wp;
    if (compact()) {
      x -= 0.5f * g.Wp;
    }
    item.x = x;
    if (go != nullptr) {
      SetLocalPositionIfChanged(go->transform(), {x, 0.0f, 0.0f});
    }
  } else {
    float y = -(g.stepY * i + 0.5f * g.Hp);
    if (compact()) {
      y = -g.stepY * i;
    }
    item.y = y;
    if (go != nullptr) {
      SetLocalPositionIfChanged(go->transform(), {0.0f, y, 0.0f});
    }
  }
}

void CUIList::ScaleItems() {
  const engine::UIRect* view = m_ViewTransform.get();
  if (view == nullptr) {
    return;
  }
  const bool vertical = m_Direction == EDirection::Vertical;
  const engine::Vector3 viewAt = view->position();
  const float v = vertical ? viewAt.y : viewAt.x;
  const float range = m_AdsorbRange;
  for (const ActiveEntry& entry : m_ActiveList) {
    engine::SceneObject* go = entry.item->go.get();
    if (go == nullptr) {
      continue;
    }
    const engine::Vector3 at = go->transform().position();
    const float q = vertical ? at.y : at.x;
    engine::Vector3 scale = engine::Vector3::One();
    // With a range of 200 and a size of 0.5, an item 50 from the view's position gets t = 0.75 and
    // scale 1.375. Items outside return to 1. A range of 0 lets no item in, so the division is not
    // reached.
    if (v - range < q && q < v + range) {
      const float t = (range - std::fabs(q - v)) / range;
      scale = {1.0f + m_AdsorbSize.x * t, 1.0f + m_AdsorbSize.y * t, 1.0f};
    }
    if (go->transform().localScale() != scale) {
      go->transform().setLocalScale(scale);
    }
  }
}

}  // namespace host
