/*
 * Derives a rectangle's size and placement from its parents on demand and keeps dependents in
 * place when its shape changes. Size is not stored: size() climbs the parent chain, and
 * anchoredPosition() is the local position less AnchorReference(). Changes to anchors, pivot or
 * size delta go through ChangeRect, which saves the old state, applies the change, restores
 * anchored positions and only then notifies. Moves alone skip that path. The screen methods meet a
 * ray with the rectangle's plane in local space.
 */
#include "engine/ui/ui_rect.h"

#include <cmath>
#include <vector>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/render/camera.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_cast.h"

namespace engine {
namespace {

// State from before a change: the anchored position is put back afterwards, the size shows whether
// the rectangle was resized.
struct Saved {
  UIRect* rect;
  Vector2 anchored;
  Vector2 size;
};

// With equal anchors on both axes the size is just sizeDelta, so a parent's resize stops at this
// rectangle and its children need no capture.
bool Stretched(const UIRect& r) {
  return r.anchorMin().x != r.anchorMax().x || r.anchorMin().y != r.anchorMax().y;
}

// The descendants whose placement depends on `parent`'s rectangle: every UIRect child, and
// below a child that stretches with its parent, that child's children too.
void CaptureDependents(const UIRect& parent, std::vector<Saved>& out) {
  const Transform& t = parent;
  const std::size_t count = t.childCount();
  for (std::size_t i = 0; i < count; ++i) {
    if (auto* child = detail::As<UIRect>(t.GetChild(i))) {
      out.push_back({child, child->anchoredPosition(), child->size()});
      if (Stretched(*child)) {
        CaptureDependents(*child, out);
      }
    }
  }
}

float Get(Vector2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}
void Set(Vector2& v, int axis, float value) {
  (axis == 0 ? v.x : v.y) = value;
}

// One buffer for every ChangeRect: a nested one (from a listener) works above the entries of
// the one that called it and gives its own back before returning.
std::vector<Saved>& SavedBuffer() {
  static std::vector<Saved> buffer;
  return buffer;
}

struct RectGeneration {
  std::uint64_t value = 0;
};

}  // namespace

std::uint64_t UIRect::dimensionsGeneration() {
  return HotState<RectGeneration>::Get().value;
}

template <class Fn>
void UIRect::ChangeRect(Fn&& change) {
  // Counts pivot changes too, though they leave the size alone.
  ++HotState<RectGeneration>::Get().value;
  std::vector<Saved>& saved = SavedBuffer();
  const std::size_t first = saved.size();
  // The rectangle itself is saved as well, since its reference point moves with its anchors and
  // pivot. In a parent 200 wide with a centred pivot, moving both x anchors from 0.5 to 1 moves
  // the reference from 0 to 100, so an anchored x of 10 needs local x 110 instead of 10.
  saved.push_back({this, anchoredPosition(), size()});
  const Vector2 oldPivot = m_Pivot;
  CaptureDependents(*this, saved);
  // Fixed before any listener can run, so both loops stay within this call's entries.
  const std::size_t end = saved.size();
  change();
  // Every position is back before the first notification, so a listener reads the finished
  // placement.
  for (std::size_t i = first; i < end; ++i) {
    saved[i].rect->setAnchoredPosition(saved[i].anchored);
  }
  for (std::size_t i = first; i < end; ++i) {
    const Saved s = saved[i];  // a listener may grow the buffer
    if (s.rect->size() != s.size || (s.rect == this && m_Pivot != oldPivot)) {
      s.rect->NotifyDimensionsChanged();
    }
  }
  saved.resize(first);
}

UIRect* UIRect::parentRect() const {
  return detail::As<UIRect>(parent());
}

// A parent 800 wide, anchors 0.25 to 0.75 and a size delta of -20 give 800 * 0.5 - 20 = 380.
// Without a parent rectangle only sizeDelta is left.
Vector2 UIRect::size() const {
  Vector2 parentSize;
  if (const UIRect* p = parentRect()) {
    parentSize = p->size();
  }
  return Vector2::Scale(parentSize, m_AnchorMax - m_AnchorMin) + m_SizeDelta;
}

Rect UIRect::rect() const {
  const Vector2 s = size();
  return Rect(-Vector2::Scale(m_Pivot, s), s);
}

Vector2 UIRect::AnchorReference() const {
  const UIRect* p = parentRect();
  if (p == nullptr) {
    return {};
  }
  const Rect pr = p->rect();
  const Vector2 anchor = m_AnchorMin + Vector2::Scale(m_AnchorMax - m_AnchorMin, m_Pivot);
  return pr.position() + Vector2::Scale(pr.size(), anchor);
}

Vector2 UIRect::anchoredPosition() const {
  return localPosition().xy() - AnchorReference();
}

// Keeps z, and writes only when x or y differs, so restoring a child that did not move leaves its
// transform untouched.
void UIRect::setAnchoredPosition(Vector2 v) {
  const Vector3 current = localPosition();
  const Vector2 xy = AnchorReference() + v;
  if (xy.x != current.x || xy.y != current.y) {
    setLocalPosition(Vector3(xy, current.z));
  }
}

Vector3 UIRect::anchoredPosition3D() const {
  return Vector3(anchoredPosition(), localPosition().z);
}

void UIRect::setAnchoredPosition3D(Vector3 v) {
  const Vector2 xy = AnchorReference() + v.xy();
  setLocalPosition(Vector3(xy, v.z));
}

void UIRect::setAnchorMin(Vector2 v) {
  if (v == m_AnchorMin) {
    return;
  }
  ChangeRect([&] { m_AnchorMin = v; });
}

void UIRect::setAnchorMax(Vector2 v) {
  if (v == m_AnchorMax) {
    return;
  }
  ChangeRect([&] { m_AnchorMax = v; });
}

void UIRect::setPivot(Vector2 v) {
  if (v == m_Pivot) {
    return;
  }
  ChangeRect([&] { m_Pivot = v; });
}

void UIRect::setSizeDelta(Vector2 v) {
  if (v == m_SizeDelta) {
    return;
  }
  ChangeRect([&] { m_SizeDelta = v; });
}

Vector2 UIRect::offsetMin() const {
  return anchoredPosition() - Vector2::Scale(m_SizeDelta, m_Pivot);
}

Vector2 UIRect::offsetMax() const {
  return anchoredPosition() + Vector2::Scale(m_SizeDelta, Vector2::One() - m_Pivot);
}

// Moves the lower-left corner and leaves the upper-right one. With pivot 0.5, size delta 100 and
// anchored position 0, the offsets are -50 and 50; setting the minimum to -30 is a shift of 20,
// which gives size delta 80 and anchored position 10, so the maximum is still 50.
void UIRect::setOffsetMin(Vector2 v) {
  const Vector2 shift = v - offsetMin();
  if (shift == Vector2::Zero()) {
    return;
  }
  const Vector2 anchored = anchoredPosition() + Vector2::Scale(shift, Vector2::One() - m_Pivot);
  setSizeDelta(m_SizeDelta - shift);
  setAnchoredPosition(anchored);
}

// The mirror case: the shift is added to the size, and the pivot's share of it moves the anchored
// position, so offsetMin stays.
void UIRect::setOffsetMax(Vector2 v) {
  const Vector2 shift = v - offsetMax();
  if (shift == Vector2::Zero()) {
    return;
  }
  const Vector2 anchored = anchoredPosition() + Vector2::Scale(shift, m_Pivot);
  setSizeDelta(m_SizeDelta + shift);
  setAnchoredPosition(anchored);
}

std::array<Vector3, 4> UIRect::localCorners() const {
  const Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f),
          Vector3(r.xMax(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> UIRect::worldCorners() const {
  std::array<Vector3, 4> corners = localCorners();
  const Matrix4x4& m = localToWorldMatrix();
  for (Vector3& c : corners) {
    c = m.MultiplyPoint3x4(c);
  }
  return corners;
}

Vector3 UIRect::worldCenter() const {
  const Rect r = rect();
  return localToWorldMatrix().MultiplyPoint3x4(Vector3(r.center(), 0.0f));
}

void UIRect::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int a = static_cast<int>(axis);
  Vector2 parentSize;
  if (const UIRect* p = parentRect()) {
    parentSize = p->size();
  }
  Vector2 delta = m_SizeDelta;
  // size() solved for the delta: 300 wanted in a parent 800 wide with anchors 0 and 1 gives -500.
  Set(delta, a, size - Get(parentSize, a) * (Get(m_AnchorMax, a) - Get(m_AnchorMin, a)));
  setSizeDelta(delta);
}

void UIRect::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  Vector2 anchorMin = m_AnchorMin;
  Vector2 anchorMax = m_AnchorMax;
  Set(anchorMin, axis, anchor);
  Set(anchorMax, axis, anchor);
  Vector2 delta = m_SizeDelta;
  Set(delta, axis, size);
  const float pivot = Get(m_Pivot, axis);
  Vector2 anchored = anchoredPosition();
  // Distance from the edge to the pivot, negative when measured back from the top or right. Right
  // edge, inset 10, size 100, pivot 0.5: -10 - 50 = -60, so the element spans -110 to -10 from
  // that edge.
  Set(anchored, axis, fromEnd ? -inset - size * (1.0f - pivot) : inset + size * pivot);
  if (anchorMin != m_AnchorMin || anchorMax != m_AnchorMax || delta != m_SizeDelta) {
    // One ChangeRect for all three fields, so dependents are captured and notified once, not for
    // each half-made state.
    ChangeRect([&] {
      m_AnchorMin = anchorMin;
      m_AnchorMax = anchorMax;
      m_SizeDelta = delta;
    });
  }
  // Must follow the change: it adds the reference point, which depends on the new anchors.
  setAnchoredPosition(anchored);
}

// Without a camera the ray starts at the pixel on z = 0 and runs along Forward. `local` is written
// only when the result is true.
bool UIRect::ScreenPointToLocalPoint(Vector2 screen, const Camera* camera, Vector2& local) const {
  Vector3 origin(screen, 0.0f);
  Vector3 direction = Vector3::Forward();
  if (camera != nullptr) {
    const Ray ray = camera->ScreenPointToRay(screen);
    origin = ray.origin;
    direction = ray.direction;
  }
  // In local space the rectangle lies on z = 0; an affine map keeps the ray's parameter.
  const Matrix4x4& toLocal = worldToLocalMatrix();
  const Vector3 o = toLocal.MultiplyPoint3x4(origin);
  const Vector3 d = toLocal.MultiplyVector(direction);
  if (std::fabs(d.z) < 1e-9f) {
    return false;  // the ray runs along the plane
  }
  const float t = -o.z / d.z;
  // Without a camera a negative t is accepted, so a rectangle on either side of z = 0 can be hit.
  if (camera != nullptr && t < 0.0f) {
    return false;  // the plane is behind the camera
  }
  local = {o.x + d.x * t, o.y + d.y * t};
  return true;
}

bool UIRect::ContainsScreenPoint(Vector2 screen, const Camera* camera) const {
  Vector2 local;
  return ScreenPointToLocalPoint(screen, camera, local) && rect().Contains(local);
}

Vector2 UIRect::WorldToScreenPoint(const Camera* camera, Vector3 world) {
  return camera != nullptr ? camera->WorldToScreenPoint(world).xy() : world.xy();
}

// Listeners hear first, in component order, and the layout is marked after them, even when no
// component listens.
void UIRect::NotifyDimensionsChanged() {
  for (const auto& c : sceneObject().components()) {
    if (auto* listener = detail::As<UIRectListener>(c.get()); listener && !c->isDestroyed()) {
      listener->OnRectDimensionsChanged();
    }
  }
  LayoutRebuilder::MarkLayoutForRebuild(*this);
}

void UIRect::Reflect(Reflector& r) {
  Transform::Reflect(r);
  r.Property(
      "anchorMin", [this] { return m_AnchorMin; }, [this](Vector2 v) { setAnchorMin(v); });
  r.Property(
      "anchorMax", [this] { return m_AnchorMax; }, [this](Vector2 v) { setAnchorMax(v); });
  r.Property(
      "pivot", [this] { return m_Pivot; }, [this](Vector2 v) { setPivot(v); });
  r.Property(
      "sizeDelta", [this] { return m_SizeDelta; }, [this](Vector2 v) { setSizeDelta(v); });
  // Comes last to settle x and y, because the anchor and pivot setters above shift the local
  // position to keep the old anchored one.
  r.Property(
      "anchoredPosition", [this] { return anchoredPosition(); },
      [this](Vector2 v) { setAnchoredPosition(v); });
}

}  // namespace engine
