/*
 * Runs the lifecycle of components and destroys objects, working on the WorldState that State()
 * returns. Register lists a component and passes it to Sync or the open batch; Sync creates and
 * enables it and queues its Start; once RunStarts has started it, RunFrameCall can reach it
 * through the per-call lists. Destroys wait in a queue until FlushDestroyQueue hands them to
 * DestroyNow. Removed list entries are set to null and squeezed out later, because walks and the
 * indices stored in components rely on fixed positions. Queues hold handles, since a callback may
 * free what a pointer refers to.
 */
#include "engine/base/world.h"

#include <fmt/format.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "engine/base/component_registry.h"
#include "engine/base/reflector.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// The largest value, so it fails the `index < size` test made before each lookup, also when
// narrowed to 32 bits for m_CallIndex.
constexpr std::size_t kNotListed = static_cast<std::size_t>(-1);

// The cast is unchecked: pass only handles taken from components. Callers must test for null.
Component* ResolveComponent(Handle h) {
  return static_cast<Component*>(ResolveHandle(h));
}

// Pre-order list of an object and its descendants.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  // The list is its own work queue, with its size read afresh on each step. Parents precede their
  // descendants, level by level: R with children A and B, and C under A, gives R, A, B, C.
  for (std::size_t i = out.size() - 1; i < out.size(); ++i) {
    for (const auto& child : out[i]->children()) {
      out.push_back(child.get());
    }
  }
}

// The first entry at or after `from` whose ready byte is set (the size when none is). Most
// entries of a long list sit out at any time, so the bytes are read eight at a time.
std::size_t NextReady(const std::vector<std::uint8_t>& ready, std::size_t from) {
  const std::size_t size = ready.size();
  const std::uint8_t* bytes = ready.data();
  for (; from + sizeof(std::uint64_t) <= size; from += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes + from, sizeof word);
    if (word != 0) {
      // The byte at the lowest address is the low end of the word on little-endian machines and
      // the high end on others. If bytes[from + 2] is the first one set to 1, little-endian counts
      // 16 zeros and big-endian 23; both divide to 2.
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(word)
                                                                 : std::countl_zero(word);
      return from + static_cast<std::size_t>(bit) / 8;
    }
  }
  // Handles the last entries, fewer than eight, one by one; a `from` already at the size comes
  // back unchanged.
  while (from < size && bytes[from] == 0) {
    ++from;
  }
  return from;
}

}  // namespace

// Destruction is not part of the byte, which is why RunFrameCall still asks receivesFrameCalls
// about a component whose byte is 1.
std::uint8_t World::ReadyByte(const Component& c, std::size_t call) {
  return c.m_Started && c.m_Live && (c.m_IdleCalls & (1u << call)) == 0 ? 1 : 0;
}

void World::ReportException(const Component& component, std::string_view phase,
                            std::exception_ptr error) {
  std::string type = ComponentRegistry::NameOf(component);
  if (type.empty()) {
    type = detail::ReflectedTypeName(typeid(component));
  }
  log::CaughtException(fmt::format("{} ({} on '{}')", phase, type, component.name()), error);
}

void World::Register(Component& component) {
  WorldState& w = State();
  ++w.componentGeneration;
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    component.m_ListIndex = kNotListed;  // transforms take no per-frame calls
  } else {
    component.m_ListIndex = w.components.size();
    w.components.push_back(&component);
    // A type seen not to override a call stays out of that call's list.
    const auto known = w.defaultCallsByType.find(std::type_index(typeid(component)));
    // An unknown type gives 0 and joins every list. A mask of 5 (binary 101) would keep it out of
    // calls 0 and 2.
    const std::uint8_t skip = known != w.defaultCallsByType.end() ? known->second : 0;
    for (std::size_t call = 0; call < kFrameCallCount; ++call) {
      if ((skip & (1u << call)) != 0) {
        component.m_CallIndex[call] = static_cast<std::uint32_t>(kNotListed);
      } else {
        // The size before the push is the new entry's position. callLists and callReady must grow
        // together, as one index serves both.
        component.m_CallIndex[call] = static_cast<std::uint32_t>(w.callLists[call].size());
        w.callLists[call].push_back(&component);
        w.callReady[call].push_back(ReadyByte(component, call));
      }
    }
  }
  if (component.sceneObject().isDestroyed()) {
    component.MarkDestroyed();
  }
  if (w.batchDepth > 0) {
    w.batchPending.push_back(&component);
    return;
  }
  Sync(component);
}

// A stored index counts only if the entry there still points to this component, which also rules
// out kNotListed. Entries are nulled, not erased, since erasing would shift the positions other
// components have stored.
void World::Unregister(Component& component) {
  WorldState& w = State();
  ++w.componentGeneration;
  std::size_t i = component.m_ListIndex;
  if (i < w.components.size() && w.components[i] == &component) {
    w.components[i] = nullptr;
    for (std::size_t call = 0; call < kFrameCallCount; ++call) {
      const std::size_t at = component.m_CallIndex[call];
      if (at < w.callLists[call].size() && w.callLists[call][at] == &component) {
        w.callLists[call][at] = nullptr;
        w.callReady[call][at] = 0;
        w.callListHoles = true;
      }
    }
  }
  // The pending list holds raw pointers that CloseBatch dereferences, so none may outlive its
  // component.
  for (Component*& pending : w.batchPending) {
    if (pending == &component) {
      pending = nullptr;
    }
  }
}

void World::Sync(Component& c) {
  WorldState& w = State();
  if (c.m_DestroyRan) {
    return;  // gone in all but memory
  }
  SceneObject& object = c.sceneObject();
  if (!c.m_Created) {
    if (!object.scene().isLive()) {
      return;  // templates in storage take no lifecycle calls
    }
    // Only creation waits for the batch; a component already created goes on to the enable step
    // below even while one is open.
    if (w.batchDepth > 0) {
      // The open batch creates it when it finishes.
      if (std::find(w.batchPending.begin(), w.batchPending.end(), &c) == w.batchPending.end()) {
        w.batchPending.push_back(&c);
      }
      return;
    }
    // Set before the callback, so that a nested Sync does not run OnCreate a second time.
    c.m_Created = true;
    Guarded(c, "OnCreate", [&] { c.OnCreate(); });
  }
  // Callbacks may change the state again; each transition re-reads it, so nested changes made
  // from inside OnEnable/OnDisable settle to the final state.
  for (;;) {
    const bool want = c.m_Enabled && c.sceneObject().activeInHierarchy() && !c.m_DestroyRan;
    if (want == c.m_Live) {
      return;
    }
    // Changed before the callback, so a nested Sync compares against the new state. If OnEnable
    // leaves the component disabled but still live, the next turn runs OnDisable and the one after
    // that returns.
    c.m_Live = want;
    NoteReady(c);
    if (want) {
      if (!c.m_Started) {
        QueueStart(c);
      }
      Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    } else {
      Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
  }
}

// A walk in progress sees the change too, because RunFrameCall reads the bytes again at each step.
void World::NoteReady(Component& c) {
  WorldState& w = State();
  for (std::size_t call = 0; call < kFrameCallCount; ++call) {
    const std::size_t at = c.m_CallIndex[call];
    if (at < w.callLists[call].size() && w.callLists[call][at] == &c) {
      w.callReady[call][at] = ReadyByte(c, call);
    }
  }
}

// DestroyNow counts a live component twice, at its OnDisable and at its destroy step, so compare
// these counters for change and don't read them as a number of components.
void World::NoteDeactivated(Component& c) {
  ++c.m_DeactivationCount;
  ++State().deactivations;
}

void World::QueueStart(Component& c) {
  if (!c.m_StartQueued) {
    c.m_StartQueued = true;
    State().startQueue.push_back(c.handle());
  }
}

void World::RunStarts() {
  WorldState& w = State();
  for (std::size_t i = 0; i < w.startQueue.size(); ++i) {
    Component* c = ResolveComponent(w.startQueue[i]);
    if (c == nullptr) {
      continue;
    }
    // Cleared before the checks below; otherwise QueueStart would refuse a component that was
    // skipped here.
    c->m_StartQueued = false;
    if (c->m_Started || !c->m_Live || c->isDestroyed()) {
      continue;  // a later OnEnable queues it again
    }
    // Set ahead of the call, so a Start that throws is not repeated and the component still goes
    // on to take frame calls.
    c->m_Started = true;
    NoteReady(*c);
    Guarded(*c, "Start", [&] { c->Start(); });
  }
  w.startQueue.clear();
}

void World::QueueDestroy(Object& object) {
  State().destroyQueue.push_back(object.handle());
}

// For a scene object, marks the subtree destroyed, runs the OnDisable calls and then the OnDestroy
// calls in rounds until a round finds nothing to do, then detaches the root and frees it. A single
// component takes the same steps without the rounds.
void World::DestroyNow(Object& object) {
  if (auto* root = dynamic_cast<SceneObject*>(&object)) {
    const Handle rootHandle = root->handle();
    // Callbacks may move objects in or out of the dying subtree; repeat until every component
    // that is in it now has had its calls.
    std::vector<SceneObject*> first;
    // Records who belonged to the subtree before any callback ran, to find later those that were
    // moved out.
    CollectSubtree(*root, first);
    std::vector<Handle> firstHandles;
    for (SceneObject* o : first) {
      firstHandles.push_back(o->handle());
    }
    for (bool ranAny = true; ranAny;) {
      ranAny = false;
      std::vector<SceneObject*> objects;
      CollectSubtree(*root, objects);
      std::vector<Handle> components;
      for (SceneObject* o : objects) {
        o->MarkDestroyed();
        for (const auto& c : o->m_Components) {
          c->MarkDestroyed();
          if (!c->m_DestroyRan) {
            components.push_back(c->handle());
          }
        }
      }
      for (Handle h : components) {
        Component* c = ResolveComponent(h);
        if (c != nullptr && c->m_Live) {
          c->m_Live = false;
          NoteReady(*c);
          NoteDeactivated(*c);
          ranAny = true;
          Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
        }
      }
      for (Handle h : components) {
        Component* c = ResolveComponent(h);
        if (c != nullptr && !c->m_DestroyRan) {
          // Set even when OnCreate never ran: OnDestroy is then left out, but Sync must ignore the
          // component from now on.
          c->m_DestroyRan = true;
          NoteDeactivated(*c);
          ranAny = true;
          if (c->m_Created) {
            Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
          }
        }
      }
      // A callback may have freed the root itself, after which `root` must not be touched.
      if (ResolveHandle(rootHandle) == nullptr) {
        return;
      }
    }
    // Objects that a callback moved out of the subtree still go, on their own. (One walk of
    // the subtree as it is now, not a walk up from every object: deep chains stay linear.)
    std::vector<SceneObject*> now;
    CollectSubtree(*root, now);
    const std::unordered_set<const SceneObject*> inSubtree(now.begin(), now.end());
    for (Handle h : firstHandles) {
      auto* o = static_cast<SceneObject*>(ResolveHandle(h));
      if (o != nullptr && !inSubtree.contains(o)) {
        // During a flush the running loop reaches these too. If a parent and its child were moved
        // out together, destroying the parent takes the child, whose handle then resolves to null
        // and is skipped.
        State().destroyQueue.push_back(h);
      }
    }
    std::unique_ptr<SceneObject> owned;
    auto& siblings =
        root->m_Parent != nullptr ? root->m_Parent->m_Children : root->m_Scene->m_Roots;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& p) { return p.get() == root; });
    if (it != siblings.end()) {
      // Taken out of the sibling list before it is freed, so destructors never run in the middle
      // of the erase.
      owned = std::move(*it);
      siblings.erase(it);
    }
    owned.reset();  // children first, then components (SceneObject's destructor)
    return;
  }

  auto* component = dynamic_cast<Component*>(&object);
  if (component == nullptr) {
    return;
  }
  // Either callback may free the component, so the pointer is resolved again from this handle
  // after each.
  const Handle h = component->handle();
  if (component->m_Live) {
    component->m_Live = false;
    NoteReady(*component);
    NoteDeactivated(*component);
    Guarded(*component, "OnDisable", [&] { component->OnDisable(); });
  }
  component = ResolveComponent(h);
  if (component == nullptr) {
    return;
  }
  if (!component->m_DestroyRan) {
    component->m_DestroyRan = true;
    NoteDeactivated(*component);
    if (component->m_Created) {
      Guarded(*component, "OnDestroy", [&] { component->OnDestroy(); });
    }
  }
  component = ResolveComponent(h);
  if (component == nullptr) {
    return;
  }
  auto& list = component->sceneObject().m_Components;
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
  if (it != list.end()) {
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
  }
}

void World::FlushDestroyQueue() {
  WorldState& w = State();
  if (w.flushing) {
    return;  // a destroy asked for during the flush joins the running one
  }
  w.flushing = true;
  // The size is read on each step and the queue cleared only at the end, so destroys queued by
  // callbacks are handled in this loop.
  for (std::size_t i = 0; i < w.destroyQueue.size(); ++i) {
    if (Object* o = ResolveHandle(w.destroyQueue[i])) {
      DestroyNow(*o);
    }
  }
  w.destroyQueue.clear();
  w.flushing = false;
  Compact();
  SceneManager::ReleaseEmptyUnloadedScenes();
}

void World::RunFrameCall(FrameCall call) {
  WorldState& w = State();
  const auto index = static_cast<std::size_t>(call);
  const unsigned bit = 1u << index;
  std::vector<Component*>& list = w.callLists[index];
  const std::vector<std::uint8_t>& ready = w.callReady[index];
  // While this is above zero neither list is compacted, so `i` keeps its meaning even if a
  // callback removes components or flushes destroys.
  ++w.walkDepth;
  for (std::size_t i = NextReady(ready, 0); i < list.size(); i = NextReady(ready, i + 1)) {
    Component* c = list[i];
    if (c == nullptr || !c->receivesFrameCalls()) {
      continue;
    }
    try {
      switch (call) {
        case FrameCall::Update:
          c->Update();
          break;
        case FrameCall::FixedUpdate:
          c->FixedUpdate();
          break;
        case FrameCall::LateUpdate:
          c->LateUpdate();
          break;
        case FrameCall::OnGui:
          c->OnGui();
          break;
      }
    } catch (...) {
      // Indexed by the FrameCall value, so the order must match the enum.
      static constexpr std::string_view kNames[] = {"Update", "FixedUpdate", "LateUpdate", "OnGui"};
      ReportException(*c, kNames[index], std::current_exception());
    }
    // The default ran: the type does not override this call, so it and its kind leave the list,
    // the components of that type already listed (templates, parked objects) included.
    if (i < list.size() && list[i] == c && (c->m_DefaultCalls & bit) != 0) {
      w.defaultCallsByType[std::type_index(typeid(*c))] |= static_cast<std::uint8_t>(bit);
      DropTypeFromCall(index, typeid(*c));
    }
  }
  --w.walkDepth;
  if (w.callListHoles && w.walkDepth == 0) {
    CompactCallLists();
  }
}

// Matches the exact type only, because a derived class may override the call. Entries are nulled
// since RunFrameCall is walking this same list.
void World::DropTypeFromCall(std::size_t call, const std::type_info& type) {
  WorldState& w = State();
  std::vector<Component*>& list = w.callLists[call];
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (Component* c = list[i]; c != nullptr && typeid(*c) == type) {
      list[i] = nullptr;
      w.callReady[call][i] = 0;
      c->m_CallIndex[call] = static_cast<std::uint32_t>(kNotListed);
      w.callListHoles = true;
    }
  }
}

// Must not run during a walk; both callers check walkDepth. `out` never passes `i`, so entries
// move down in place and keep their order: A, null, B becomes A, B, and B's index drops from 2 to
// 1.
void World::CompactCallLists() {
  WorldState& w = State();
  for (std::size_t call = 0; call < kFrameCallCount; ++call) {
    std::vector<Component*>& list = w.callLists[call];
    std::vector<std::uint8_t>& ready = w.callReady[call];
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (Component* c = list[i]; c != nullptr) {
        c->m_CallIndex[call] = static_cast<std::uint32_t>(out);
        ready[out] = ready[i];
        list[out++] = c;
      }
    }
    list.resize(out);
    ready.resize(out);
  }
  w.callListHoles = false;
}

void World::Compact() {
  WorldState& w = State();
  // The holes then stay until a later flush, and walks skip them.
  if (w.walkDepth > 0) {
    return;
  }
  if (w.callListHoles) {
    CompactCallLists();
  }
  std::size_t out = 0;
  for (Component* c : w.components) {
    if (c != nullptr) {
      c->m_ListIndex = out;
      w.components[out++] = c;
    }
  }
  w.components.resize(out);
}

void World::CloseBatch() {
  WorldState& w = State();
  // Components added by the OnCreate calls below get theirs in this same pass.
  std::vector<Handle> created;
  while (!w.batchPending.empty()) {
    std::vector<Component*> pending;
    // Emptied before any callback, so a batch that an OnCreate opens and finishes works on its own
    // entries.
    pending.swap(w.batchPending);
    std::vector<Handle> handles;
    for (Component* c : pending) {
      if (c != nullptr) {
        handles.push_back(c->handle());
      }
    }
    for (Handle h : handles) {
      Component* c = ResolveComponent(h);
      // Checked again here because an earlier OnCreate may have created, destroyed or moved this
      // component.
      if (c != nullptr && !c->m_Created && !c->m_DestroyRan && c->sceneObject().scene().isLive()) {
        c->m_Created = true;
        Guarded(*c, "OnCreate", [&] { c->OnCreate(); });
        created.push_back(h);
      }
    }
  }
  // A separate pass, so each OnEnable comes after the OnCreate of everything held back.
  for (Handle h : created) {
    if (Component* c = ResolveComponent(h)) {
      Sync(*c);
    }
  }
}

CreationBatch::CreationBatch() {
  ++World::State().batchDepth;
}

void CreationBatch::Finish() {
  if (!m_Open) {
    return;
  }
  m_Open = false;
  // With two batches open, finishing the inner one leaves a depth of 1 and its components wait for
  // the outer. The depth must be 0 before CloseBatch, or Sync would put uncreated components back
  // in the pending list.
  if (--World::State().batchDepth > 0) {
    return;
  }
  World::CloseBatch();
}

}  // namespace engine
