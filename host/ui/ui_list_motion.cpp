// CUIList's movements of its own: the snap to an item boundary once a release has slowed
// down (isAdsorb), and RollToIndex.
#include <fmt/format.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/tween/tween_factory.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_rect.h"
#include "host/ui/ui_list.h"
#include "host/ui/ui_list_geometry.h"

namespace host {

// Follows the pointer and starts the snap once it is released. A horizontal list takes its snap
// direction from the drag: releasing at or to the right of the press point means back to earlier
// items. A vertical list takes it from the velocity in SnapVertical.
void CUIList::Update() {
  // The primary pointer anywhere on the screen, from the global input state.
  if (engine::Input::GetMouseButtonDown(0)) {
    m_IsDown = true;
    m_MousePos = engine::Input::mousePosition();
  }
  if (engine::Input::GetMouseButtonUp(0)) {
    m_IsDown = false;
    if (m_Direction == EDirection::Horizontal) {
      mAdsorbDirection = engine::Input::mousePosition().x >= m_MousePos.x
                             ? EAdsorbDirection::NegativeDirection
                             : EAdsorbDirection::PositiveDirection;
    }
  }
  if (!m_IsAdsorb || !m_IsRolling || m_IsDown || !m_Usable) {
    return;
  }
  Snap();
}

// Runs on each Update while m_IsRolling is set and waits until the speed is below m_RollSpeed. The
// step must be usable because both snaps divide by it.
void CUIList::Snap() {
  engine::ScrollRect* scroll = m_ScrollRect.get();
  const Geometry g = ReadGeometry();
  if (scroll == nullptr || !g.valid || !g.usableStep(m_Direction)) {
    return;
  }
  const engine::Vector2 velocity = scroll->velocity();
  if (m_Direction == EDirection::Vertical) {
    if (std::fabs(velocity.y) < m_RollSpeed) {
      SnapVertical(g, velocity.y);
    }
  } else if (std::fabs(velocity.x) < m_RollSpeed) {
    SnapHorizontal(g);
  }
}

void CUIList::SnapVertical(const Geometry& g, float velocity) {
  engine::log::Info(fmt::format("{}{}", name(), velocity));
  // Cleared together with the velocity, so that one roll starts one snap; OnValueChanged arms it
  // again at the next movement.
  m_IsRolling = false;
  mAdsorbDirection =
      velocity <= 0.0f ? EAdsorbDirection::NegativeDirection : EAdsorbDirection::PositiveDirection;
  m_ScrollRect->setVelocity({});

  const double steps = std::fabs(g.cy) / g.stepY;
  const float c = static_cast<float>(mAdsorbDirection == EAdsorbDirection::PositiveDirection
                                         ? std::ceil(steps)
                                         : std::floor(steps));
  // In an ordinary list with a step of 110 and the content at 250, steps is 2.27: moving forward
  // snaps to 3 * 110 = 330, otherwise to 220.
  const float target = m_IsLoop ? 0.5f * g.Hv + c * g.stepY : c * g.stepY;
  m_LoopVector3.y = target;
  float duration = 0.0f;
  if (!m_IsLoop) {
    duration = target >= g.cy ? std::fabs(target - (g.cy - 0.5f * g.Hv - 0.5f * g.Hp)) / m_AnimSpeed
                              : (0.5f * g.Hv + 0.5f * g.Hp) / m_AnimSpeed;
  } else {
    duration =
        target < g.cy ? (g.cy - target) / m_AnimSpeed : (target - g.cy + 0.5f * g.Hv) / m_AnimSpeed;
  }
  m_MoveAnim = engine::tweens::LocalMove(*m_ContentTransform, m_LoopVector3, duration);
}

void CUIList::SnapHorizontal(const Geometry& g) {
  m_IsRolling = false;
  m_ScrollRect->setVelocity({});
  // In an ordinary list with a view of 400, a step of 110 and the content at -450, this is 250 /
  // 110 = 2.27. The positive direction rounds to 3 and targets -530, which takes 0.8 seconds at
  // speed 100.
  const double steps = (std::fabs(g.cx) - 0.5f * g.Wv) / g.stepX;
  const float c = static_cast<float>(mAdsorbDirection == EAdsorbDirection::PositiveDirection
                                         ? std::ceil(steps)
                                         : std::floor(steps));
  float target = -(0.5f * g.Wv + c * g.stepX - 0.5f * g.Wp);
  if (!m_IsLoop) {
    target -= 0.5f * g.Wp;
  }
  m_LoopVector3.x = target;
  const float duration = std::fabs(target - g.cx) / m_AnimSpeed;
  m_MoveAnim = engine::tweens::LocalMove(*m_ContentTransform, m_LoopVector3, duration);
}

void CUIList::RollToIndex(int index, float time) {
  engine::ScrollRect* scroll = m_ScrollRect.get();
  const Geometry g = ReadGeometry();
  if (!m_Usable || scroll == nullptr || !g.valid) {
    return;
  }
  // Leftover velocity and an earlier roll are stopped first, since either would move the content
  // against the new tween.
  scroll->setVelocity({});
  m_RollTweener.Kill(false);
  m_RollTweener = {};
  const float i = static_cast<float>(index);
  if (m_Direction == EDirection::Horizontal) {
    float p = g.stepX * i;
    if (p < 0.5f * g.Wv) {
      p = 0.5f * g.Wv;
    }
    // The far bound is applied last and so wins when the content is narrower than the view. With a
    // step of 110, a view of 400 and a content of 1100, index 9 gives 990 and is held to 900.
    if (p > g.Wc - 0.5f * g.Wv) {
      p = g.Wc - 0.5f * g.Wv;
    }
    // Scrolling towards later items moves a horizontal content to the left, so the anchored
    // position goes to -p (at the bounds: the content's left or right edge on the view's).
    m_RollTweener = engine::tweens::AnchorPosX(*m_ContentTransform, -p, time);
  } else {
    float p = g.stepY * i;
    if (p < 0.5f * g.Hv) {
      p = 0.5f * g.Hv;
    }
    // The far bound takes off the whole view height here, where the horizontal one takes off half
    // the width.
    if (p > g.Hc - g.Hv) {
      p = g.Hc - g.Hv;
    }
    m_RollTweener = engine::tweens::AnchorPosY(*m_ContentTransform, p, time);
  }
  // Auto-kill forgets the tween when it completes: the handle then reads inactive.
}

}  // namespace host
