/*
 * Turns the frame's input events into handler calls on UI objects. Update passes each event to
 * Process, which keeps one PointerEvent per finger and hands it to the down, move or up step. Each
 * step raycasts first, then finds the receivers by walking up from the hit object, and uses what
 * the press stored to decide on drag and click. The selection is separate state, shared by
 * presses, which may clear it, and the submit keys, which go to the selected object. Only the
 * first enabled system that is not destroyed handles input.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <span>

#include "engine/base/reflector.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_pass.h"

namespace engine {
namespace {

// Per engine context, like the objects in it.
struct EnabledSystems {
  std::vector<EventSystem*> items;
};

std::vector<EventSystem*>& Enabled() {
  return HotState<EnabledSystems>::Get().items;
}

// Two presses of the same object closer than this count as a repeated click.
constexpr double kMultiClickTime = 0.3;

bool IsSubmitKey(const std::string& key) {
  return key == "return" || key == "enter" || key == "submit";
}

// Gives the object that holds the nearest handler rather than the handler itself, so that
// SendToHandlers can then reach every H on that object. A null object gives null.
template <class H>
SceneObject* HandlerOwner(SceneObject* object) {
  SceneObject* owner = nullptr;
  FindHandlerInParents<H>(object, &owner);
  return owner;
}

bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* object) {
  for (const SceneObject* o = object; o != nullptr; o = o->parentObject()) {
    if (o == ancestor) {
      return true;
    }
  }
  return false;
}

}  // namespace

EventSystem* EventSystem::current() {
  // Systems are appended as they are enabled, so the earliest one wins and the next takes over
  // when it is disabled.
  for (EventSystem* es : Enabled()) {
    if (!es->isDestroyed()) {
      return es;
    }
  }
  return nullptr;
}

void EventSystem::SetSelectedObject(SceneObject* object) {
  // Handlers run inside this call, so a nested change is refused rather than interleaved with the
  // outer one.
  if (m_Selecting) {
    log::Error("EventSystem: the selection was changed again while a selection change ran");
    return;
  }
  if (object == m_Selected.get()) {
    return;
  }
  m_Selecting = true;
  UIEventData data;
  SceneObject* old = m_Selected.get();
  SendToHandlers<DeselectHandler>(old, [&](DeselectHandler& h) { h.OnDeselect(data); });
  // Set between the two calls: deselect handlers still see the old selection, select handlers
  // already see the new one.
  m_Selected = object;
  SendToHandlers<SelectHandler>(object, [&](SelectHandler& h) { h.OnSelect(data); });
  m_Selecting = false;
}

bool EventSystem::IsPointerOverUI(int fingerId) const {
  // A current touch is tested afresh at its own position; any other pointer is answered from the
  // object its last processed event left it over.
  if (const Touch* t = Input::FindTouch(fingerId)) {
    return !RaycastAll(t->position).empty();
  }
  auto it = m_Pointers.find(fingerId);
  return it != m_Pointers.end() && it->second.pointerEnter.get() != nullptr;
}

bool EventSystem::IsPointerOverUI() const {
  for (const Touch& t : Input::touches()) {
    if (IsPointerOverUI(t.fingerId)) {
      return true;
    }
  }
  // Pointer 0 is asked even when it is not among the touches, since it can hover without a press.
  return IsPointerOverUI(0);
}

std::vector<RaycastHit> EventSystem::RaycastAll(Vector2 screenPoint) {
  std::vector<RaycastHit> hits;
  const std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawingOrder();
  // Both loops run backwards through drawing order, so the hits come out topmost first and Raycast
  // can take the front one. The depth stored is the index within its own root canvas, so depths
  // from different canvases do not compare.
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    const Camera* camera = (*c)->eventCamera();
    const std::vector<Graphic*> graphics = (*c)->GraphicsInDrawingOrder();
    for (std::size_t i = graphics.size(); i-- > 0;) {
      Graphic* g = graphics[i];
      if (g->Raycast(screenPoint, camera)) {
        hits.push_back({Ref<Graphic>(g), Ref<SceneObject>(&g->sceneObject()), camera, screenPoint,
                        static_cast<int>(i), (*c)->sortingOrder()});
      }
    }
  }
  return hits;
}

RaycastHit EventSystem::Raycast(Vector2 screenPoint) {
  std::vector<RaycastHit> hits = RaycastAll(screenPoint);
  if (hits.empty()) {
    RaycastHit none;
    none.screenPosition = screenPoint;
    return none;
  }
  return hits.front();
}

const PointerEvent* EventSystem::pointer(int fingerId) const {
  auto it = m_Pointers.find(fingerId);
  return it != m_Pointers.end() ? &it->second : nullptr;
}

PointerEvent& EventSystem::PointerFor(int fingerId) {
  auto [it, inserted] = m_Pointers.try_emplace(fingerId);
  if (inserted) {
    it->second.pointerId = fingerId;
  }
  return it->second;
}

void EventSystem::Process(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::PointerDown: {
      PointerEvent& p = PointerFor(event.fingerId);
      // Runs before the new position is written, so the first press is released where it last was.
      if (p.isPressed) {
        ProcessUp(p);  // a second down without an up ends the first press
      }
      p.delta = event.position - p.position;
      p.position = event.position;
      ProcessDown(p);
      break;
    }
    case InputEvent::Kind::PointerMove: {
      PointerEvent& p = PointerFor(event.fingerId);
      p.delta = event.position - p.position;
      p.position = event.position;
      ProcessMove(p);
      // A finger that is neither pressed nor over anything has no state worth keeping. Pointer 0
      // stays, so that its next delta is measured from here.
      if (!p.isPressed && p.pointerEnter.get() == nullptr && event.fingerId != 0) {
        m_Pointers.erase(event.fingerId);
      }
      break;
    }
    case InputEvent::Kind::PointerUp: {
      auto it = m_Pointers.find(event.fingerId);
      if (it == m_Pointers.end()) {
        break;  // a release we never saw pressed
      }
      PointerEvent& p = it->second;
      p.delta = event.position - p.position;
      p.position = event.position;
      if (p.isPressed) {
        ProcessUp(p);
      }
      // Comes after ProcessUp, so up, click and end-drag handlers run before the exits.
      HandleEnterExit(p, nullptr);  // a finger that lifts is over nothing
      m_Pointers.erase(it);
      break;
    }
    case InputEvent::Kind::KeyDown:
      if (IsSubmitKey(event.key)) {
        Submit();
      }
      break;
    case InputEvent::Kind::KeyUp:
      break;
  }
}

void EventSystem::ProcessDown(PointerEvent& p) {
  p.used = false;
  p.currentRaycast = Raycast(p.position);
  SceneObject* target = p.currentRaycast.object.get();
  p.eligibleForClick = true;
  p.dragging = false;
  p.isPressed = true;
  p.delta = {};
  p.pressPosition = p.position;
  p.pressRaycast = p.currentRaycast;
  // Enter handlers run before the down handlers, so an object is entered before it is pressed.
  HandleEnterExit(p, target);

  // Pressing something that would not take the selection clears it.
  if (HandlerOwner<SelectHandler>(target) != m_Selected.get()) {
    SetSelectedObject(nullptr);
  }

  SceneObject* pressed = HandlerOwner<PointerDownHandler>(target);
  if (pressed != nullptr) {
    SendToHandlers<PointerDownHandler>(pressed, [&](PointerDownHandler& h) { h.OnPointerDown(p); });
  }
  SceneObject* clickOwner = HandlerOwner<PointerClickHandler>(target);
  // An object with only a click handler still takes the press, because ProcessUp clicks only when
  // the pressed object is also the click owner. A down handler on a child therefore keeps a
  // parent's click handler from being clicked.
  if (pressed == nullptr) {
    pressed = clickOwner;
  }

  const double now = Time::unscaledTime();
  if (pressed != nullptr && pressed == p.pointerPress.get() &&
      now - p.clickTime < kMultiClickTime) {
    ++p.clickCount;
  } else {
    p.clickCount = 1;
  }
  p.clickTime = now;
  p.pointerPress = pressed;
  p.rawPointerPress = target;
  p.pointerClick = clickOwner;

  SceneObject* drag = HandlerOwner<DragHandler>(target);
  p.pointerDrag = drag;
  if (drag != nullptr) {
    SendToHandlers<InitializeDragHandler>(drag,
                                          [&](InitializeDragHandler& h) { h.OnInitializeDrag(p); });
  }
}

void EventSystem::ProcessMove(PointerEvent& p) {
  p.currentRaycast = Raycast(p.position);
  HandleEnterExit(p, p.currentRaycast.object.get());
  if (p.isPressed) {
    ProcessDrag(p);
  }
}

void EventSystem::ProcessDrag(PointerEvent& p) {
  SceneObject* drag = p.pointerDrag.get();
  if (drag == nullptr) {
    return;
  }
  // The distance is measured from the press, not from the last move, and reaching the threshold is
  // enough: with a threshold of 10, a press at (100, 100) begins its drag at (106, 108). The same
  // move then also sends OnDrag. Once begun, the drag goes on even if the pointer returns to the
  // start.
  if (!p.dragging &&
      Vector2::Distance(p.pressPosition, p.position) >= static_cast<float>(m_DragThreshold)) {
    SendToHandlers<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(p); });
    p.dragging = true;
  }
  if (!p.dragging) {
    return;
  }
  // The drag takes the pointer: whatever was pressed is released without a click.
  if (SceneObject* pressed = p.pointerPress.get(); pressed != nullptr && pressed != drag) {
    SendToHandlers<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(p); });
    p.eligibleForClick = false;
    p.pointerPress = nullptr;
    p.rawPointerPress = nullptr;
  }
  // Read again, since the handlers called above may have changed it.
  if (SceneObject* d = p.pointerDrag.get()) {
    SendToHandlers<DragHandler>(d, [&](DragHandler& h) { h.OnDrag(p); });
  }
}

void EventSystem::ProcessUp(PointerEvent& p) {
  // The release is raycast anew, so a click needs the pointer to end over the same click owner
  // that took the press.
  p.currentRaycast = Raycast(p.position);
  SceneObject* target = p.currentRaycast.object.get();
  SceneObject* pressed = p.pointerPress.get();
  if (pressed != nullptr) {
    SendToHandlers<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(p); });
  }
  SceneObject* clickOwner = HandlerOwner<PointerClickHandler>(target);
  if (pressed != nullptr && pressed == clickOwner && p.eligibleForClick) {
    SendToHandlers<PointerClickHandler>(clickOwner,
                                        [&](PointerClickHandler& h) { h.OnPointerClick(p); });
  }
  if (p.dragging) {
    if (SceneObject* drag = p.pointerDrag.get()) {
      SendToHandlers<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(p); });
    }
  }
  // Cleared last, so the up, click and end-drag handlers above can still read the state of the
  // press.
  p.dragging = false;
  p.isPressed = false;
  p.eligibleForClick = false;
  p.pointerPress = nullptr;
  p.rawPointerPress = nullptr;
  p.pointerDrag = nullptr;
}

void EventSystem::HandleEnterExit(PointerEvent& p, SceneObject* target) {
  SceneObject* old = p.pointerEnter.get();
  if (old == target) {
    return;
  }
  // The nearest object that both chains share keeps the pointer; below it things change.
  SceneObject* common = nullptr;
  if (old != nullptr && target != nullptr) {
    // Climbing from the target makes the first match the nearest shared object. Moving between two
    // buttons of one panel exits the first and enters the second, and the panel hears nothing.
    for (SceneObject* o = target; o != nullptr; o = o->parentObject()) {
      if (IsAncestorOrSelf(o, old)) {
        common = o;
        break;
      }
    }
  }
  // Both chains are collected before any handler runs, as handles, because a handler may destroy
  // or reparent objects. Each list runs from the innermost object outwards.
  std::vector<Ref<SceneObject>> exits;
  for (SceneObject* o = old; o != nullptr && o != common; o = o->parentObject()) {
    exits.emplace_back(o);
  }
  std::vector<Ref<SceneObject>> enters;
  for (SceneObject* o = target; o != nullptr && o != common; o = o->parentObject()) {
    enters.emplace_back(o);
  }
  for (const auto& o : exits) {
    SendToHandlers<PointerExitHandler>(o.get(), [&](PointerExitHandler& h) { h.OnPointerExit(p); });
  }
  // Exit handlers still see the old object in pointerEnter, enter handlers the new one.
  p.pointerEnter = target;
  for (const auto& o : enters) {
    SendToHandlers<PointerEnterHandler>(o.get(),
                                        [&](PointerEnterHandler& h) { h.OnPointerEnter(p); });
  }
}

void EventSystem::Submit() {
  SceneObject* selected = m_Selected.get();
  if (selected == nullptr) {
    return;
  }
  UIEventData data;
  // Sent to the selected object alone; its ancestors are not searched for a submit handler.
  SendToHandlers<SubmitHandler>(selected, [&](SubmitHandler& h) { h.OnSubmit(data); });
}

void EventSystem::Update() {
  // Most frames bring no input: then there is nothing to look up and nothing to copy.
  const std::span<const InputEvent> frameEvents = Input::frameEvents();
  if (frameEvents.empty() || current() != this) {
    return;
  }
  // Copy: a handler may run a frame step of its own in tests, or queue input.
  const std::vector<InputEvent> events(frameEvents.begin(), frameEvents.end());
  for (const InputEvent& e : events) {
    Process(e);
  }
}

void EventSystem::OnEnable() {
  Input::EnsureInstalled();
  UiPass::EnsureInstalled();
  Enabled().push_back(this);
}

void EventSystem::OnDisable() {
  // Pressed pointers are released (no click) and everything they were over is exited.
  for (auto& [id, p] : m_Pointers) {
    // Cleared before ProcessUp, which would otherwise click when the pointer is still over the
    // pressed object.
    p.eligibleForClick = false;
    if (p.isPressed) {
      ProcessUp(p);
    }
    HandleEnterExit(p, nullptr);
  }
  m_Pointers.clear();
  // Removed last, so handlers called above still find this system in the enabled list.
  std::erase(Enabled(), this);
}

void EventSystem::Reflect(Reflector& r) {
  r.Property(
      "dragThreshold", [this] { return m_DragThreshold; },
      [this](int px) { setDragThreshold(px); });
  r.Field("selected", m_Selected);
}

}  // namespace engine
