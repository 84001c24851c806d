// UIRect: the transform of a UI element — a rectangle placed relative to its parent's rectangle.
//
// Anchors (anchorMin, anchorMax, 0..1 of the parent rectangle) fix where the element hangs on
// its parent; sizeDelta is how much larger than the anchor span it is; the pivot (0..1 of the
// element's own rectangle) is the point that anchoredPosition places, measured from the anchor
// reference point (the pivot's share of the way between the two anchors). With equal anchors
// sizeDelta is simply the size. offsetMin/offsetMax are the same numbers seen as the distances
// of the lower-left and upper-right corners from their anchors.
//
// The local position of the transform holds the placement (so moving the transform moves the
// rectangle); anchoredPosition is read from it. When a rectangle changes size or pivot, its
// children keep their anchoredPosition (their local positions follow), and components on it
// that care (graphics, layout) hear of it through UIRectListener.
//
// A parent that is not a UIRect counts as an empty rectangle at its origin.
#pragma once

#include <array>

#include "engine/base/transform.h"
#include "engine/common/enum_names.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class Camera;

// Implemented by components that must hear when the rectangle of their object changes size or
// pivot (not position).
class UIRectListener {
 public:
  virtual ~UIRectListener() = default;
  virtual void OnRectDimensionsChanged() = 0;
};

class UIRect : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  UIRect() = default;

  Vector2 anchorMin() const { return m_AnchorMin; }
  void setAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return m_AnchorMax; }
  void setAnchorMax(Vector2 v);
  Vector2 pivot() const { return m_Pivot; }
  void setPivot(Vector2 v);
  Vector2 sizeDelta() const { return m_SizeDelta; }
  void setSizeDelta(Vector2 v);
  Vector2 anchoredPosition() const;
  void setAnchoredPosition(Vector2 v);
  Vector3 anchoredPosition3D() const;
  void setAnchoredPosition3D(Vector3 v);
  Vector2 offsetMin() const;
  void setOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void setOffsetMax(Vector2 v);

  // The rectangle in local space: its corner at (-pivot * size), its size.
  Rect rect() const;
  Vector2 size() const;
  // Corners in local and world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> localCorners() const;
  std::array<Vector3, 4> worldCorners() const;
  // The centre of the rectangle in world space.
  Vector3 worldCenter() const;

  // Sets the size along one axis, keeping the anchors (sizeDelta changes by what it takes).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Hangs the element on one edge of its parent: both anchors on that edge, `inset` from it,
  // `size` long along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The parent rectangle, or nullptr when the parent is not a UIRect.
  UIRect* parentRect() const;

  // ---- screen conversions (camera nullptr: the screen-space overlay, where world units are
  // screen pixels on the z = 0 plane) ----
  // The point of this rectangle's plane under a screen point, in its local space; false when
  // the ray misses the plane.
  bool ScreenPointToLocalPoint(Vector2 screen, const Camera* camera, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screen, const Camera* camera) const;
  // A world point as seen on the screen.
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
  // Changes whenever any rectangle's anchors, pivot or size delta change: with
  // World::hierarchyGeneration unchanged too, every rectangle's size is as it was.
  static std::uint64_t dimensionsGeneration();

  void Reflect(Reflector& r) override;

 private:
  // Runs `change` (which alters this rectangle) and then puts every dependent descendant back
  // at its anchoredPosition and tells the components of resized rectangles.
  template <class Fn>
  void ChangeRect(Fn&& change);
  // The anchor reference point in the parent's local space.
  Vector2 AnchorReference() const;
  void NotifyDimensionsChanged();

  Vector2 m_AnchorMin{0.5f, 0.5f};
  Vector2 m_AnchorMax{0.5f, 0.5f};
  Vector2 m_Pivot{0.5f, 0.5f};
  Vector2 m_SizeDelta{100.0f, 100.0f};
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::UIRect::Axis, {engine::UIRect::Axis::Horizontal, "Horizontal"},
                 {engine::UIRect::Axis::Vertical, "Vertical"});
MORNA_ENUM_NAMES(engine::UIRect::Edge, {engine::UIRect::Edge::Left, "Left"},
                 {engine::UIRect::Edge::Right, "Right"}, {engine::UIRect::Edge::Top, "Top"},
                 {engine::UIRect::Edge::Bottom, "Bottom"});
