// EventSystem: turns the frame's input into UI events. Each frame (in its Update) it takes the
// pointer events of the frame in order and, for each, raycasts the graphics of every canvas
// under the point — topmost first: canvases by sorting order, inside a canvas in drawing order,
// honouring raycastTarget, canvas groups that block raycasts and raycast filters — and sends:
//   enter/exit     as the pointer moves onto or off objects (to the object under it and its
//                  ancestors that it was not over before, and the reverse)
//   down           to the first down handler from the hit object up; the object that takes
//                  the press is that handler's object, or else the first click handler's
//   up, click      at the release: up to the pressed object; click when the click handler
//                  under the release is the one of the press (a press and a release on the
//                  same object) and no drag has taken the pointer away
//   drag           initialize at the press, begin once the pointer has moved dragThreshold
//                  pixels, drag on every move, end at the release
//   submit         to the selected object when "return", "enter" or "submit" goes down
// Pointers are fingers (see Input): after its release a finger exits what it was over.
//
// One event system works at a time: the first enabled one (current()). It also keeps the
// selected object and answers whether a finger is over UI.
#pragma once

#include <map>
#include <vector>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/input/input.h"
#include "engine/ui/event_handlers.h"

namespace engine {

class EventSystem : public Component {
 public:
  static EventSystem* current();

  SceneObject* currentSelectedObject() const { return m_Selected.get(); }
  // Deselects the old object and selects the new one (nullptr: none). A change asked for while
  // a selection change runs is refused (the handlers would fight).
  void SetSelectedObject(SceneObject* object);
  // Whether the finger is over a UI graphic that takes hits (as of the last event processed
  // for it); false for a finger the system does not know.
  bool IsPointerOverUI(int fingerId) const;
  // Whether any finger (or the hovering primary pointer) is over UI.
  bool IsPointerOverUI() const;

  // Pixels a pressed pointer must move before a drag begins.
  int dragThreshold() const { return m_DragThreshold; }
  void setDragThreshold(int px) { m_DragThreshold = px < 0 ? 0 : px; }

  // Every graphic under a screen point, topmost first.
  static std::vector<RaycastHit> RaycastAll(Vector2 screenPoint);
  // The topmost one (empty hit when none).
  static RaycastHit Raycast(Vector2 screenPoint);

  // Processes one input event now (Update does this for the frame's events).
  void Process(const InputEvent& event);
  // The pointer state of a finger, or nullptr.
  const PointerEvent* pointer(int fingerId) const;

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  PointerEvent& PointerFor(int fingerId);
  void ProcessDown(PointerEvent& p);
  void ProcessMove(PointerEvent& p);
  void ProcessUp(PointerEvent& p);
  void ProcessDrag(PointerEvent& p);
  // Sends exits and enters as the pointer moves from what it was over to `target`.
  void HandleEnterExit(PointerEvent& p, SceneObject* target);
  void Submit();

  Ref<SceneObject> m_Selected;
  bool m_Selecting = false;
  int m_DragThreshold = 10;
  std::map<int, PointerEvent> m_Pointers;
};

}  // namespace engine
