// ScrollRect: a scroll view. Its content rectangle moves inside its viewport (the viewport
// rectangle, or the scroll view's own), dragged by the pointer along the enabled axes.
//   movementType  Unrestricted: the content goes anywhere; Elastic: it may be pulled past its
//                 bounds (with growing resistance) and springs back in about `elasticity`
//                 seconds; Clamped: it never passes its bounds.
//   inertia       after a release the content keeps its velocity, which falls by the factor
//                 decelerationRate every second (0.135: to 13.5 % in one second) and stops below
//                 1 unit per second. A press stops it.
// velocity (units per second, read and write) follows the drag while dragging.
// normalizedPosition is (0, 0) with the content's bottom-left at the viewport's bottom-left and
// (1, 1) at the top-right; setting it moves the content (and stops the velocity on that axis).
// onValueChanged runs with the normalised position once for every change of the content's
// position or of the sizes — by a drag, inertia, elasticity, code setting the position, or
// anything else moving the content (found in the late update). A change made by a listener
// is reported after that listener returns.
//
// The content is expected to be a child of the viewport without rotation or scale between
// them; positions are in the viewport's units. Movement runs in unscaled time.
#pragma once

#include <cstdint>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/reflector.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_rect.h"

namespace engine {

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component,
                   public InitializeDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
 public:
  UIRect* content() const { return m_Content.get(); }
  void setContent(UIRect* content);
  // The viewport, or nullptr when the scroll view's own rectangle serves.
  UIRect* viewport() const { return m_Viewport.get(); }
  void setViewport(UIRect* viewport);
  bool horizontal() const { return m_Horizontal; }
  void setHorizontal(bool v) {
    m_Horizontal = v;
    Wake();
  }
  bool vertical() const { return m_Vertical; }
  void setVertical(bool v) {
    m_Vertical = v;
    Wake();
  }
  MovementType movementType() const { return m_MovementType; }
  void setMovementType(MovementType t) {
    m_MovementType = t;
    Wake();
  }
  float elasticity() const { return m_Elasticity; }
  void setElasticity(float seconds) { m_Elasticity = seconds; }
  bool inertia() const { return m_Inertia; }
  void setInertia(bool v) { m_Inertia = v; }
  float decelerationRate() const { return m_DecelerationRate; }
  void setDecelerationRate(float rate) { m_DecelerationRate = rate; }

  Vector2 velocity() const { return m_Velocity; }
  void setVelocity(Vector2 v) {
    m_Velocity = v;
    Wake();
  }
  void StopMovement() { m_Velocity = {}; }
  bool dragging() const { return m_Dragging; }

  Vector2 normalizedPosition() const;
  void setNormalizedPosition(Vector2 v);
  float horizontalNormalizedPosition() const { return NormalizedAlong(0); }
  void setHorizontalNormalizedPosition(float v) { SetNormalizedAlong(v, 0); }
  float verticalNormalizedPosition() const { return NormalizedAlong(1); }
  void setVerticalNormalizedPosition(float v) { SetNormalizedAlong(v, 1); }

  Vector2UIEvent& onValueChanged() { return m_OnValueChanged; }

  // Code that has just moved the content by `offset` to where it shows the same thing (an
  // endless list wrapping round to another copy of its items) says so here: a drag in progress
  // goes on from the new place, and the drag's speed does not count the jump.
  void OnContentShifted(Vector2 offset);

  // The viewport and content bounds in the viewport's local space (min corner and size).
  Rect viewBounds() const;
  Rect contentBounds() const;

  void OnInitializeDrag(PointerEvent& e) override;
  void OnBeginDrag(PointerEvent& e) override;
  void OnDrag(PointerEvent& e) override;
  void OnEndDrag(PointerEvent& e) override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

  // The damped spring the elastic return uses (critically damped; `velocity` is updated).
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float deltaTime);
  // How far content pulled `overStretching` past its bound in a view of `viewSize` is shown.
  static float RubberDelta(float overStretching, float viewSize);

 private:
  struct Bounds {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
  };

  UIRect* viewRect() const;
  Bounds ViewBoundsNow() const;
  Bounds ContentBoundsNow() const;
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 position);
  float NormalizedAlong(int axis) const;
  void SetNormalizedAlong(float value, int axis);
  // Runs onValueChanged if the content moved (or a size changed) since the last run.
  void NotifyIfMoved();
  void RememberNotified();
  void UpdatePrevData();

  // What the content's and the view's placement and the settings that can start a movement
  // were when LateUpdate last left everything at rest (no drag, no velocity, nothing to pull
  // back): while they are the same, LateUpdate has nothing to do.
  struct RestKey {
    const UIRect* content = nullptr;
    const UIRect* view = nullptr;
    std::uint64_t contentWorld = 0;
    std::uint64_t viewWorld = 0;
    std::uint64_t dimensions = 0;
    std::uint64_t hierarchy = 0;
    std::uint64_t components = 0;
    MovementType movementType = MovementType::Elastic;
    bool horizontal = false;
    bool vertical = false;
  };
  RestKey CurrentRestKey() const;
  // Nothing the rest was taken under has changed: a few compares of counters, no placement
  // recomputed. While no component came or went, the view is the one the key names.
  bool RestKeyStands(const UIRect& content) const;
  // Ends a rest: the next LateUpdate does the full work, and a view that left LateUpdate takes
  // it again. A view leaves LateUpdate only while it has no content (nothing can move then);
  // with content it keeps looking every frame, since nothing tells it when its content or view
  // is moved or resized, but the look is RestKeyStands.
  void Wake();

  Ref<UIRect> m_Content;
  Ref<UIRect> m_Viewport;
  bool m_Horizontal = true;
  bool m_Vertical = true;
  MovementType m_MovementType = MovementType::Elastic;
  float m_Elasticity = 0.1f;
  bool m_Inertia = true;
  float m_DecelerationRate = 0.135f;
  Vector2UIEvent m_OnValueChanged;

  Vector2 m_Velocity;
  bool m_Dragging = false;
  Vector2 m_PointerStartLocal;
  Vector2 m_ContentStartPosition;
  Vector2 m_ShiftSincePrev;  // OnContentShifted offsets since the last velocity sample
  Bounds m_ViewBounds;
  Bounds m_ContentBounds;
  Vector2 m_PrevPosition;
  Bounds m_PrevViewBounds;
  Bounds m_PrevContentBounds;

  Vector2 m_NotifiedPosition;
  Vector2 m_NotifiedContentSize;
  Vector2 m_NotifiedViewSize;
  bool m_Notifying = false;
  bool m_AtRest = false;  // m_Rest holds the state LateUpdate left at rest
  RestKey m_Rest;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::MovementType, {engine::MovementType::Unrestricted, "Unrestricted"},
                 {engine::MovementType::Elastic, "Elastic"},
                 {engine::MovementType::Clamped, "Clamped"});
