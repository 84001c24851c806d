// Component: a piece of behaviour or data attached to a scene object. Subclasses override the
// lifecycle calls they need (all are no-ops here) and declare their fields with Reflect, which
// is what clone and the scene-file reader copy.
//
// Lifecycle, driven by the scene graph and the frame (engine/loop):
//   OnCreate   once, right after AddComponent (for clones and loaded files: after all fields of
//              the whole hierarchy are in place)
//   OnEnable   each time it becomes active and enabled (object active in the hierarchy of a
//              live scene and `enabled`); OnDisable each time that ends
//   Start      once, at the start phase of the first frame in which it is active and enabled;
//              it gets no Update/FixedUpdate/LateUpdate before Start has run
//   Update, FixedUpdate, LateUpdate, OnGui, OnFocusChanged while active and enabled
//   OnDestroy  once, when the deferred destroy happens (after OnDisable)
// Per-frame calls run in creation order. An exception thrown by any of them is logged and the
// frame goes on.
//
// Components of objects in a storage scene (templates, see Scene) get no lifecycle calls until
// they are moved into a live scene.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/object.h"

namespace engine {

class SceneObject;
class Transform;
class Reflector;
class World;
class Routine;        // engine/loop/routine.h
class RoutineHandle;  // engine/loop/routine.h

// The per-frame calls the frame driver walks lists for (World keeps one list per call).
enum class FrameCall : std::uint8_t { Update, FixedUpdate, LateUpdate, OnGui };
inline constexpr std::size_t kFrameCallCount = 4;

class Component : public Object {
 public:
  ~Component() override;

  // ---- lifecycle (see the file comment) ----
  // The defaults of the four per-frame calls note that they ran: a type that does not override
  // one leaves that call's list after its first call and is not visited by it again (nor are
  // later components of the same type). So an override never calls these defaults.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() { NoteDefaultCall(FrameCall::Update); }
  virtual void FixedUpdate() { NoteDefaultCall(FrameCall::FixedUpdate); }
  virtual void LateUpdate() { NoteDefaultCall(FrameCall::LateUpdate); }
  virtual void OnFocusChanged(bool focused) { (void)focused; }
  virtual void OnGui() { NoteDefaultCall(FrameCall::OnGui); }
  virtual void OnDestroy() {}

  // Declares the fields that clone and scene files copy. Call the base class's Reflect first
  // when deriving from a component that has fields of its own.
  virtual void Reflect(Reflector& r) { (void)r; }

  // ---- state ----
  bool enabled() const { return m_Enabled; }
  // Turns the component on or off (OnEnable/OnDisable follow when that changes whether it is
  // active and enabled). The Transform cannot be disabled.
  void setEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool hasStarted() const { return m_Started; }
  // Started, enabled, active and not destroyed: receives the per-frame calls.
  bool receivesFrameCalls() const { return m_Started && m_Live && !isDestroyed(); }

  SceneObject& sceneObject() const { return *m_SceneObject; }
  Transform& transform() const;

  // A component's name is its scene object's name.
  const std::string& name() const override;
  void setName(std::string name) override;
  // Queues this component for removal at the end of the frame. The Transform cannot be removed
  // on its own (an error is logged); destroy its scene object instead.
  void ScheduleDestroy() override;

  // ---- named string messages (engine::SendMessage delivers them) ----
  // Registers (or replaces) the handler for `method`.
  void RegisterMessage(std::string method, std::function<void(const std::string& text)> handler);
  void UnregisterMessage(std::string_view method);
  bool HandlesMessage(std::string_view method) const;
  // Calls the handler for `method` if there is one; returns whether there was.
  bool ReceiveMessage(std::string_view method, const std::string& text);

  // ---- resumable routines (implemented by engine_loop; include engine/loop/routine.h) ----
  // Runs `routine` at once up to its first wait and then once per frame after the updates. It
  // belongs to this component: it stops for good when the component is destroyed or its object
  // is deactivated. Fails (error line, empty handle) when the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Changes every time the component stops being active in a live hierarchy (deactivation,
  // removal from a live scene, destroy). Routines compare it to know they must stop.
  std::uint32_t deactivationCount() const { return m_DeactivationCount; }

  // Whether the frame visits this component for `call` (true unless it asked to idle).
  bool wantsFrameCall(FrameCall call) const {
    return (m_IdleCalls & (1u << static_cast<unsigned>(call))) == 0;
  }

 protected:
  Component() = default;

  // A component with nothing to do per frame for a while leaves `call` (wanted = false) and
  // rejoins it when it has work again; it keeps its place, so it rejoins in creation order.
  // Rejoining during a frame call's walk takes effect in that walk when the component comes
  // later in the list than the one running, otherwise from the next frame.
  void SetFrameCallWanted(FrameCall call, bool wanted);

 private:
  friend class SceneObject;
  friend class World;

  void NoteDefaultCall(FrameCall call) {
    m_DefaultCalls =
        static_cast<std::uint8_t>(m_DefaultCalls | (1u << static_cast<unsigned>(call)));
  }

  SceneObject* m_SceneObject = nullptr;             // the owner; set before OnCreate, never changes
  std::size_t m_ListIndex = 0;                      // position in the world's creation-order list
  std::uint32_t m_CallIndex[kFrameCallCount] = {};  // positions in the per-call lists
  std::uint8_t m_DefaultCalls = 0;                  // FrameCall bits whose default ran
  std::uint8_t m_IdleCalls = 0;  // FrameCall bits the component asked to be left out of
  std::uint32_t m_DeactivationCount = 0;
  bool m_Enabled = true;
  bool m_Created = false;      // OnCreate has run
  bool m_Live = false;         // OnEnable has run and OnDisable has not followed it
  bool m_Started = false;      // Start has run
  bool m_StartQueued = false;  // waiting in the world's start queue
  bool m_DestroyRan = false;   // OnDestroy has run
  std::vector<std::pair<std::string, std::function<void(const std::string&)>>> m_Messages;
};

}  // namespace engine
