// What the event system tells UI components, as interfaces a component implements (a component
// may implement several). The event system finds the handler by walking up from the object
// under the pointer to the first active and enabled component that implements the interface.
//
// PointerEvent carries one pointer's state across its press: where it is, where it was pressed,
// which objects it entered, pressed and drags, and whether its release can still be a click.
#pragma once

#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/common/enum_names.h"
#include "engine/math/vector2.h"
#include "engine/ui/ui_cast.h"

namespace engine {

class Camera;
class Graphic;
class EventSystem;

// A graphic under a screen point.
struct RaycastHit {
  Ref<Graphic> graphic;
  Ref<SceneObject> object;
  const Camera* eventCamera = nullptr;
  Vector2 screenPosition;
  // Position in drawing order (higher is drawn later, that is on top).
  int depth = 0;
  // The canvas's sorting order.
  int sortingOrder = 0;
};

// Data every event carries; a handler may mark it used.
struct UIEventData {
  bool used = false;
  void Use() { used = true; }
};

enum class PointerButton { Left, Right, Middle };

struct PointerEvent : UIEventData {
  int pointerId = 0;  // the finger id
  PointerButton button = PointerButton::Left;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  RaycastHit currentRaycast;
  RaycastHit pressRaycast;
  Ref<SceneObject> pointerEnter;     // the object the pointer is over
  Ref<SceneObject> pointerPress;     // the object that took the press (down or click handler)
  Ref<SceneObject> rawPointerPress;  // the object hit by the press
  Ref<SceneObject> pointerDrag;      // the object that takes the drag
  Ref<SceneObject> pointerClick;     // the click handler found at the press
  bool eligibleForClick = false;
  bool dragging = false;
  bool isPressed = false;
  int clickCount = 0;
  double clickTime = 0.0;  // unscaled time of the last click
  const Camera* pressEventCamera() const { return pressRaycast.eventCamera; }
  const Camera* enterEventCamera() const { return currentRaycast.eventCamera; }
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEvent& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEvent& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEvent& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEvent& e) = 0;
};
// A press and a release on the same object.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEvent& e) = 0;
};
// Told at the press that a drag may follow (before it has moved far enough to begin).
class InitializeDragHandler {
 public:
  virtual ~InitializeDragHandler() = default;
  virtual void OnInitializeDrag(PointerEvent& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEvent& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEvent& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEvent& e) = 0;
};
// The confirm key ("return", "enter" or "submit") while the object is selected.
class SubmitHandler {
 public:
  virtual ~SubmitHandler() = default;
  virtual void OnSubmit(UIEventData& e) = 0;
};
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect(UIEventData& e) = 0;
};
class DeselectHandler {
 public:
  virtual ~DeselectHandler() = default;
  virtual void OnDeselect(UIEventData& e) = 0;
};

// The first active and enabled component implementing H on `object` or its ancestors, and the
// object it sits on (out); nullptr when there is none.
template <class H>
H* FindHandlerInParents(SceneObject* object, SceneObject** owner = nullptr) {
  for (SceneObject* o = object; o != nullptr; o = o->parentObject()) {
    for (const auto& c : o->components()) {
      if (c->isDestroyed() || !c->isActiveAndEnabled()) {
        continue;
      }
      if (H* h = detail::As<H>(c.get())) {
        if (owner != nullptr) {
          *owner = o;
        }
        return h;
      }
    }
  }
  if (owner != nullptr) {
    *owner = nullptr;
  }
  return nullptr;
}

// Calls `call(handler)` on every active and enabled H of `object` (not its parents); returns
// whether there was one.
template <class H, class Fn>
bool SendToHandlers(SceneObject* object, Fn&& call) {
  if (object == nullptr) {
    return false;
  }
  bool any = false;
  // Copy the handles first: a handler may add or remove components.
  std::vector<Ref<Component>> components;
  for (const auto& c : object->components()) {
    components.emplace_back(c.get());
  }
  for (const Ref<Component>& ref : components) {
    Component* c = ref.get();
    if (c == nullptr || c->isDestroyed() || !c->isActiveAndEnabled()) {
      continue;
    }
    if (H* h = detail::As<H>(c)) {
      call(*h);
      any = true;
    }
  }
  return any;
}

}  // namespace engine

MORNA_ENUM_NAMES(engine::PointerButton, {engine::PointerButton::Left, "Left"},
                 {engine::PointerButton::Right, "Right"},
                 {engine::PointerButton::Middle, "Middle"});
