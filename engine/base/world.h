// World: the bookkeeping of the live scene graph (one per engine::Context) that the frame
// driver (engine/loop) walks: every component in creation order, the components waiting for their
// Start, and the destroy queue. CreationBatch holds back lifecycle calls while a group of
// objects is being built (clone, scene and template files), so that OnCreate sees a complete
// hierarchy with its fields set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/component.h"
#include "engine/context/context.h"

namespace engine {

class SceneObject;

// What World keeps per engine context.
struct WorldState {
  std::vector<Component*> components;
  // Per frame call, the components that may take it, in creation order: every component
  // except those whose type is known not to override it (entries are null once gone).
  std::vector<Component*> callLists[kFrameCallCount];
  // Beside each call list, one byte per entry: 0 when its component is certainly not taking
  // that call (not started, not enabled and active, or idle for it), so that the frame skips
  // the parked, the idle and the template components without touching them. A 1 is checked
  // in full.
  std::vector<std::uint8_t> callReady[kFrameCallCount];
  bool callListHoles = false;  // some entry of a call list went null
  // The FrameCall bits each component type was seen not to override.
  std::unordered_map<std::type_index, std::uint8_t> defaultCallsByType;
  std::vector<Handle> startQueue;
  std::vector<Handle> destroyQueue;
  std::vector<Component*> batchPending;   // components added while a batch is open
  std::uint64_t hierarchyGeneration = 0;  // see World::hierarchyGeneration
  std::uint64_t componentGeneration = 0;  // see World::componentGeneration
  std::uint64_t deactivations = 0;        // see World::deactivationGeneration
  int batchDepth = 0;
  int walkDepth = 0;  // ForEach walks running; the list is not compacted meanwhile
  bool flushing = false;
  // Scratch lists that SceneObject::SetActive borrows (a nested activation from an OnEnable
  // takes its own), so that activating and deactivating objects allocates nothing once they
  // have grown: a virtualised list parks and shows clones on every scroll step.
  std::vector<std::vector<Handle>> spareHandleLists;
  std::vector<std::vector<SceneObject*>> spareObjectLists;
};

class World {
 public:
  // Every component in creation order; entries are null once their component is gone (the
  // list is compacted at the end of FlushDestroyQueue). Index it with a fresh size on every
  // step: lifecycle calls may add components while a caller walks it.
  static const std::vector<Component*>& components() { return State().components; }

  // Start phase: runs Start for every component waiting for it that is active and enabled, in
  // the order they became so (components added by a Start get theirs in the same phase).
  static void RunStarts();

  // Calls `call(component)` for every component that receives frame calls (started, active and
  // enabled, not destroyed), in creation order; an exception is logged and the walk goes on.
  template <class Fn>
  static void ForEachReceiving(std::string_view phase, Fn&& call);
  // The frame call `call` on every component that receives frame calls, in creation order,
  // visiting only components whose type overrides it (the list per call): no per-component
  // type test or name compare. An exception is logged and the walk goes on.
  static void RunFrameCall(FrameCall call);
  // The same for every active and enabled, not destroyed component, started or not.
  template <class Fn>
  static void ForEachLive(std::string_view phase, Fn&& call);

  // Destroys every object and component whose destroy was asked for: OnDisable where it was
  // enabled, then OnDestroy, then the memory. Destroys asked for by those calls are done in the
  // same flush.
  static void FlushDestroyQueue();
  static bool hasPendingDestroys() { return !State().destroyQueue.empty(); }

  // Changes whenever an object gets another parent or its transform is replaced: state derived
  // from a chain of ancestors (a UI rectangle's size) is the same while this stays the same.
  static std::uint64_t hierarchyGeneration() { return State().hierarchyGeneration; }
  // Changes whenever a component is added to or removed from any object (a replaced transform
  // included): what was read from objects' component lists holds while this stays the same.
  static std::uint64_t componentGeneration() { return State().componentGeneration; }
  // Changes whenever any component's deactivationCount does (its object deactivated, it or its
  // object destroyed): state that holds while every owner stays active holds while this does.
  static std::uint64_t deactivationGeneration() { return State().deactivations; }

  // Logs an exception that escaped a lifecycle call of `component` during `phase`.
  static void ReportException(const Component& component, std::string_view phase,
                              std::exception_ptr error);

 private:
  friend class Component;
  friend class SceneObject;
  friend class Transform;
  friend class SceneManager;
  friend class CreationBatch;

  // Adds a freshly attached component: the list, then OnCreate/OnEnable (or into the open batch).
  static void Register(Component& component);
  // Removes a component from the list at once (its memory is going).
  static void Unregister(Component& component);
  // Runs OnCreate if due and then brings OnEnable/OnDisable in line with the component's state.
  static void Sync(Component& component);
  static void QueueStart(Component& component);
  // Brings the component's callReady bytes up to date after m_Started, m_Live or m_IdleCalls
  // changed.
  static void NoteReady(Component& component);
  // Counts a deactivation of `component` (its own count and the world's).
  static void NoteDeactivated(Component& component);
  static std::uint8_t ReadyByte(const Component& component, std::size_t call);
  static void QueueDestroy(Object& object);
  // Destroys one scene object (and its subtree) or one component now, with the callbacks.
  static void DestroyNow(Object& object);
  static void Compact();
  static void CompactCallLists();
  // Takes every component of exactly `type` out of the list of `call` (the type does not
  // override it).
  static void DropTypeFromCall(std::size_t call, const std::type_info& type);
  // The outermost CreationBatch ends: OnCreate, then OnEnable, for what it held back.
  static void CloseBatch();

  template <class Fn>
  static void Guarded(Component& c, std::string_view phase, Fn&& fn) {
    try {
      fn();
    } catch (...) {
      ReportException(c, phase, std::current_exception());
    }
  }

  // This context's bookkeeping (one pointer read).
  static WorldState& State() { return HotState<WorldState>::Get(); }
};

// While one is alive (outermost one counts), components added anywhere get no OnCreate or
// OnEnable; when it finishes, every component added meanwhile gets OnCreate (in the order they
// were added) and then OnEnable where due.
class CreationBatch {
 public:
  CreationBatch();
  ~CreationBatch() { Finish(); }
  CreationBatch(const CreationBatch&) = delete;
  CreationBatch& operator=(const CreationBatch&) = delete;
  // Ends the batch early (the destructor then does nothing).
  void Finish();

 private:
  bool m_Open = true;
};

template <class Fn>
void World::ForEachReceiving(std::string_view phase, Fn&& call) {
  WorldState& w = State();
  ++w.walkDepth;
  for (std::size_t i = 0; i < w.components.size(); ++i) {
    Component* c = w.components[i];
    if (c != nullptr && c->receivesFrameCalls()) {
      Guarded(*c, phase, [&] { call(*c); });
    }
  }
  --w.walkDepth;
}

template <class Fn>
void World::ForEachLive(std::string_view phase, Fn&& call) {
  WorldState& w = State();
  ++w.walkDepth;
  for (std::size_t i = 0; i < w.components.size(); ++i) {
    Component* c = w.components[i];
    if (c != nullptr && c->m_Live && !c->isDestroyed()) {
      Guarded(*c, phase, [&] { call(*c); });
    }
  }
  --w.walkDepth;
}

}  // namespace engine
