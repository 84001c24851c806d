/*
 * Moves a content rectangle inside a view from pointer drags, velocity and code, and reports the
 * changes to listeners. Drag events place the content directly, while LateUpdate adds inertia, the
 * spring back and the sampling of drag speed. Both work on cached bounds in the view's local
 * space, so UpdateBounds has to run before CalculateOffset and after each move. Separate snapshots
 * serve separate questions: the Prev values show what moved since the last frame's work, the
 * Notified values what listeners were last told, and the rest key whether a frame can be skipped.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/loop/time.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_cast.h"

namespace engine {
namespace {

float& At(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}

}  // namespace

void ScrollRect::Wake() {
  m_AtRest = false;
  SetFrameCallWanted(FrameCall::LateUpdate, true);
}

// The new content's placement is taken as already notified, so swapping contents is not reported
// as a move. Refreshing the previous position also keeps the jump between the two contents out of
// the drag speed.
void ScrollRect::setContent(UIRect* content) {
  m_Content = content;
  Wake();
  RememberNotified();
  UpdateBounds();
  UpdatePrevData();
}

void ScrollRect::setViewport(UIRect* viewport) {
  m_Viewport = viewport;
  Wake();
  UpdateBounds();
  UpdatePrevData();
}

// Falls back to the scroll view's own transform, which need not be a UIRect, so the result can be
// null and callers check it.
UIRect* ScrollRect::viewRect() const {
  if (UIRect* v = m_Viewport.get()) {
    return v;
  }
  return detail::As<UIRect>(&transform());
}

ScrollRect::Bounds ScrollRect::ViewBoundsNow() const {
  const UIRect* view = viewRect();
  if (view == nullptr) {
    return {};
  }
  const Rect r = view->rect();
  return {r.min(), r.max()};
}

// Boxes the content's four corners after bringing them into the view's local space, which makes
// the result directly comparable with ViewBoundsNow.
ScrollRect::Bounds ScrollRect::ContentBoundsNow() const {
  const UIRect* content = m_Content.get();
  const UIRect* view = viewRect();
  if (content == nullptr || view == nullptr) {
    return {};
  }
  const Matrix4x4& toView = view->worldToLocalMatrix();
  Bounds b{{mathf::Infinity, mathf::Infinity}, {-mathf::Infinity, -mathf::Infinity}};
  for (const Vector3& corner : content->worldCorners()) {
    const Vector2 p = toView.MultiplyPoint3x4(corner).xy();
    b.min = Vector2::Min(b.min, p);
    b.max = Vector2::Max(b.max, p);
  }
  // Content smaller than the view counts as view-sized, placed by its pivot, so that it rests
  // where its pivot says instead of anywhere inside the view.
  const Bounds v = ViewBoundsNow();
  // Example: a view over 0..100 and content over 10..50 with pivot 0 give an excess of 60 and a
  // centre of 30 + 30 = 60, so the box becomes 10..110 and keeps its left edge. With pivot 1 it
  // would be -50..50 and keep the right edge.
  for (int axis = 0; axis < 2; ++axis) {
    const float excess = At(v.size(), axis) - At(b.size(), axis);
    if (excess > 0.0f) {
      const float centre =
          (At(b.min, axis) + At(b.max, axis)) * 0.5f - excess * (At(content->pivot(), axis) - 0.5f);
      At(b.min, axis) = centre - At(v.size(), axis) * 0.5f;
      At(b.max, axis) = centre + At(v.size(), axis) * 0.5f;
    }
  }
  return b;
}

void ScrollRect::UpdateBounds() {
  m_ViewBounds = ViewBoundsNow();
  m_ContentBounds = ContentBoundsNow();
}

Rect ScrollRect::viewBounds() const {
  const Bounds b = ViewBoundsNow();
  return Rect(b.min, b.size());
}

Rect ScrollRect::contentBounds() const {
  const Bounds b = ContentBoundsNow();
  return Rect(b.min, b.size());
}

// Returns the correction that brings the content back over the view once it has moved by delta.
// With a view of 0..100 and content of 0..300, a delta of +20 leaves a gap at the left and gives
// -20. A disabled axis gets no correction. Content bounds are at least view-sized, so at most one
// edge per axis can leave a gap, rounding aside.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (m_MovementType == MovementType::Unrestricted) {
    return offset;
  }
  Vector2 min = m_ContentBounds.min;
  Vector2 max = m_ContentBounds.max;
  if (m_Horizontal) {
    min.x += delta.x;
    max.x += delta.x;
    if (min.x > m_ViewBounds.min.x) {
      offset.x = m_ViewBounds.min.x - min.x;
    } else if (max.x < m_ViewBounds.max.x) {
      offset.x = m_ViewBounds.max.x - max.x;
    }
  }
  if (m_Vertical) {
    min.y += delta.y;
    max.y += delta.y;
    if (max.y < m_ViewBounds.max.y) {
      offset.y = m_ViewBounds.max.y - max.y;
    } else if (min.y > m_ViewBounds.min.y) {
      offset.y = m_ViewBounds.min.y - min.y;
    }
  }
  return offset;
}

// A disabled axis keeps its current coordinate, whatever the caller computed. The bounds are
// refreshed before listeners run, so the cache already matches the new position.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  UIRect* content = m_Content.get();
  if (content == nullptr) {
    return;
  }
  const Vector2 current = content->anchoredPosition();
  if (!m_Horizontal) {
    position.x = current.x;
  }
  if (!m_Vertical) {
    position.y = current.y;
  }
  if (position == current) {
    return;
  }
  content->setAnchoredPosition(position);
  UpdateBounds();
  NotifyIfMoved();
}

// The share of the hidden length that lies before the view's min edge: a view of 0..100 over
// content of -50..250 hides 200 and gives 50 / 200 = 0.25. When nothing is hidden the division has
// no meaning, and the answer is just 0 or 1 by which side the content sits on.
float ScrollRect::NormalizedAlong(int axis) const {
  const Bounds v = ViewBoundsNow();
  const Bounds c = ContentBoundsNow();
  const float hidden = At(c.size(), axis) - At(v.size(), axis);
  if (hidden <= 1e-4f) {
    return At(v.min, axis) > At(c.min, axis) ? 1.0f : 0.0f;
  }
  return (At(v.min, axis) - At(c.min, axis)) / hidden;
}

Vector2 ScrollRect::normalizedPosition() const {
  return {NormalizedAlong(0), NormalizedAlong(1)};
}

// The axes are set one after the other and each reports its own move, so a listener may run twice
// and see the new x with the old y first.
void ScrollRect::setNormalizedPosition(Vector2 v) {
  SetNormalizedAlong(v.x, 0);
  SetNormalizedAlong(v.y, 1);
}

// Inverse of NormalizedAlong: with 200 hidden and a view starting at 0, a value of 0.25 puts the
// content's min edge at -50. The value is not clamped and the axis need not be enabled. A
// difference of 0.01 units or less is ignored, which also leaves the velocity alone.
void ScrollRect::SetNormalizedAlong(float value, int axis) {
  UIRect* content = m_Content.get();
  if (content == nullptr) {
    return;
  }
  UpdateBounds();
  const float hidden = At(m_ContentBounds.size(), axis) - At(m_ViewBounds.size(), axis);
  const float targetMin = At(m_ViewBounds.min, axis) - value * hidden;
  Vector2 position = content->anchoredPosition();
  const float delta = targetMin - At(m_ContentBounds.min, axis);
  if (std::fabs(delta) <= 0.01f) {
    return;
  }
  At(position, axis) += delta;
  content->setAnchoredPosition(position);
  At(m_Velocity, axis) = 0.0f;
  UpdateBounds();
  NotifyIfMoved();
}

void ScrollRect::RememberNotified() {
  if (const UIRect* content = m_Content.get()) {
    m_NotifiedPosition = content->anchoredPosition();
    m_NotifiedContentSize = content->size();
  }
  if (const UIRect* view = viewRect()) {
    m_NotifiedViewSize = view->size();
  }
}

// The m_Notifying flag turns a nested call from a listener into a no-op, and the loop of the outer
// call picks up the change instead. The limit of 16 rounds ends the loop even if a listener moves
// the content every time.
void ScrollRect::NotifyIfMoved() {
  const UIRect* content = m_Content.get();
  const UIRect* view = viewRect();
  if (content == nullptr || view == nullptr || m_Notifying) {
    return;
  }
  m_Notifying = true;
  // A listener that moves the content again is answered by the next round.
  for (int round = 0; round < 16; ++round) {
    const Vector2 position = content->anchoredPosition();
    const Vector2 contentSize = content->size();
    const Vector2 viewSize = view->size();
    if (position == m_NotifiedPosition && contentSize == m_NotifiedContentSize &&
        viewSize == m_NotifiedViewSize) {
      break;
    }
    // Stored before the listeners run, so that anything they change differs from it in the next
    // round.
    m_NotifiedPosition = position;
    m_NotifiedContentSize = contentSize;
    m_NotifiedViewSize = viewSize;
    m_OnValueChanged.Invoke(normalizedPosition());
  }
  m_Notifying = false;
}

void ScrollRect::UpdatePrevData() {
  m_ShiftSincePrev = {};  // the previous position now includes it
  if (const UIRect* content = m_Content.get()) {
    m_PrevPosition = content->anchoredPosition();
  }
  m_PrevViewBounds = m_ViewBounds;
  m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::OnInitializeDrag(PointerEvent& e) {
  if (e.button != PointerButton::Left) {
    return;
  }
  m_Velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEvent& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || m_Content.get() == nullptr) {
    return;
  }
  UIRect* view = viewRect();
  if (view == nullptr) {
    return;
  }
  UpdateBounds();
  m_PointerStartLocal = {};
  view->ScreenPointToLocalPoint(e.position, e.pressEventCamera(), m_PointerStartLocal);
  // Pointer and content start are kept as a pair. OnDrag measures from them rather than adding up
  // small steps, so errors do not pile up and the content stays under the pointer.
  m_ContentStartPosition = m_Content->anchoredPosition();
  m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEvent& e) {
  if (!m_Dragging || e.button != PointerButton::Left || !isActiveAndEnabled()) {
    return;
  }
  UIRect* view = viewRect();
  UIRect* content = m_Content.get();
  if (view == nullptr || content == nullptr) {
    return;
  }
  Vector2 local;
  if (!view->ScreenPointToLocalPoint(e.position, e.pressEventCamera(), local)) {
    return;
  }
  UpdateBounds();
  Vector2 position = m_ContentStartPosition + (local - m_PointerStartLocal);
  // The cached bounds belong to the current position, so the correction is asked for the step from
  // there and not from the drag's start.
  const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  // Adding the offset has put the content exactly on its bound; this lets part of the pull show
  // again. Pulled 20 past the edge of a 100 wide view, the offset is -20, RubberDelta gives about
  // -9.9, and the content ends 9.9 past the edge.
  if (m_MovementType == MovementType::Elastic) {
    if (offset.x != 0.0f) {
      position.x -= RubberDelta(offset.x, m_ViewBounds.size().x);
    }
    if (offset.y != 0.0f) {
      position.y -= RubberDelta(offset.y, m_ViewBounds.size().y);
    }
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEvent& e) {
  if (e.button != PointerButton::Left) {
    return;
  }
  m_Dragging = false;
}

ScrollRect::RestKey ScrollRect::CurrentRestKey() const {
  const UIRect* content = m_Content.get();
  const UIRect* view = viewRect();
  return {content,
          view,
          content != nullptr ? content->worldVersion() : 0,
          view != nullptr ? view->worldVersion() : 0,
          UIRect::dimensionsGeneration(),
          World::hierarchyGeneration(),
          World::componentGeneration(),
          m_MovementType,
          m_Horizontal,
          m_Vertical};
}

// The component generation is compared before r.view is used: the key holds plain pointers, and an
// unchanged generation is what says the view is still there. Keep that order when adding tests.
bool ScrollRect::RestKeyStands(const UIRect& content) const {
  const RestKey& r = m_Rest;
  // A transform that is due a recomputation counts as moved, as reading its version would
  // give a new one.
  return &content == r.content && World::componentGeneration() == r.components &&
         World::hierarchyGeneration() == r.hierarchy &&
         UIRect::dimensionsGeneration() == r.dimensions &&
         content.worldUnchangedSince(r.contentWorld) &&
         (r.view == nullptr || r.view->worldUnchangedSince(r.viewWorld)) &&
         m_MovementType == r.movementType && m_Horizontal == r.horizontal &&
         m_Vertical == r.vertical;
}

void ScrollRect::LateUpdate() {
  UIRect* content = m_Content.get();
  if (content == nullptr) {
    // Nothing to move until a content is set (a content that is gone never comes back).
    SetFrameCallWanted(FrameCall::LateUpdate, false);
    return;
  }
  // Pending layout work can still change sizes and positions, so it has to finish before the rest
  // test and the bounds read them.
  LayoutRebuilder::RebuildPending();
  // At rest and nothing it depends on changed: the bounds, the offset and the position would
  // come out as they were, so there is nothing to move and nothing to report.
  if (m_AtRest && !m_Dragging && m_Velocity == Vector2::Zero() &&
      m_ShiftSincePrev == Vector2::Zero() && RestKeyStands(*content)) {
    return;
  }
  m_AtRest = false;
  UpdateBounds();
  const float dt = static_cast<float>(Time::unscaledDeltaTime());
  const Vector2 offset = CalculateOffset({});
  // Judged before this frame's movement, so the frame that makes the last step does not count as
  // rest; the next one can.
  const bool still = !m_Dragging && m_Velocity == Vector2::Zero() && offset == Vector2::Zero();
  if (dt > 0.0f) {
    if (!m_Dragging && (offset != Vector2::Zero() || m_Velocity != Vector2::Zero())) {
      Vector2 position = content->anchoredPosition();
      for (int axis = 0; axis < 2; ++axis) {
        // Each axis chooses for itself: one that is out of bounds springs back while the other may
        // still coast.
        if (m_MovementType == MovementType::Elastic && At(offset, axis) != 0.0f) {
          float speed = At(m_Velocity, axis);
          const float current = At(content->anchoredPosition(), axis);
          At(position, axis) =
              SmoothDamp(current, current + At(offset, axis), speed, m_Elasticity, dt);
          if (std::fabs(speed) < 1.0f) {
            speed = 0.0f;
          }
          At(m_Velocity, axis) = speed;
        } else if (m_Inertia) {
          float& v = At(m_Velocity, axis);
          // Raising the rate to the power dt makes the decay independent of the frame rate: 1000
          // units per second at a rate of 0.135 falls to about 367 after half a second, in one
          // step or in many.
          v *= std::pow(m_DecelerationRate, dt);
          if (std::fabs(v) < 1.0f) {
            v = 0.0f;
          }
          At(position, axis) += v * dt;
        } else {
          At(m_Velocity, axis) = 0.0f;
        }
      }
      // Cuts the step at the bound, and also pulls in content that was already outside. The
      // velocity is not touched here, so inertia goes on decaying at an edge before the view can
      // rest.
      if (m_MovementType == MovementType::Clamped) {
        position += CalculateOffset(position - content->anchoredPosition());
      }
      SetContentAnchoredPosition(position);
    }
    // The speed is smoothed so that one uneven frame does not decide the throw. At dt 0.02 a fifth
    // of the new sample is blended in: a move of 10 units is 500 per second and lifts a velocity
    // of 0 to 100.
    if (m_Dragging && m_Inertia) {
      const Vector2 newVelocity =
          (content->anchoredPosition() - m_PrevPosition - m_ShiftSincePrev) / dt;
      m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, dt * 10.0f);
    }
  }
  m_ShiftSincePrev = {};
  if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
      content->anchoredPosition() != m_PrevPosition) {
    NotifyIfMoved();
    // Runs after the listeners, so a move they make is in the previous position and is not sampled
    // as drag speed.
    UpdatePrevData();
  }
  // Taken after the listeners ran: whatever they moved makes the next frame look again.
  if (still && !m_Dragging && m_Velocity == Vector2::Zero()) {
    m_Rest = CurrentRestKey();
    m_AtRest = true;
  }
}

// Example: a drag that began at 0 has the content at 40 when it jumps by -300 to -260. The start
// becomes -300, and the same pointer position again gives -300 + 40 = -260.
void ScrollRect::OnContentShifted(Vector2 offset) {
  m_ContentStartPosition += offset;
  m_ShiftSincePrev += offset;
}

// Any placement not reported by now becomes the baseline, so enabling the view does not itself
// count as a move.
void ScrollRect::OnEnable() {
  m_AtRest = false;
  RememberNotified();
  UpdateBounds();
  UpdatePrevData();
}

void ScrollRect::OnDisable() {
  m_Dragging = false;
  m_Velocity = {};
}

// The decay factor approximates exp(-x) with a polynomial that stays above 1, so a long frame
// cannot make the spring blow up. From 0 to 100 with no velocity, smoothTime 0.1 and dt 0.02, x is
// 0.4, decay about 0.67, the output about 6.2 and the velocity about 536. The lower limit on
// smoothTime keeps the division valid for an elasticity of 0.
float ScrollRect::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                             float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = 0.0f;
  }
  return output;
}

// Small pulls show at about 55 % and larger ones ever less, never reaching viewSize: in a view of
// 100, a pull of 20 shows 9.9 and one of 100 shows 35.5. The sign follows the pull.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f) {
    return 0.0f;
  }
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
         mathf::Sign(overStretching);
}

// Content and viewport go through their setters for the wake-up and the fresh bounds. The axis
// flags and movement type are bound directly, which still ends a rest because RestKeyStands
// compares them.
void ScrollRect::Reflect(Reflector& r) {
  r.Property(
      "content", [this] { return m_Content; }, [this](Ref<UIRect> c) { setContent(c.get()); });
  r.Property(
      "viewport", [this] { return m_Viewport; }, [this](Ref<UIRect> v) { setViewport(v.get()); });
  r.Field("horizontal", m_Horizontal);
  r.Field("vertical", m_Vertical);
  r.Field("movementType", m_MovementType);
  r.Field("elasticity", m_Elasticity);
  r.Field("inertia", m_Inertia);
  r.Field("decelerationRate", m_DecelerationRate);
  r.Field("onValueChanged", m_OnValueChanged);
}

}  // namespace engine
