#include "engine/physics/physics_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/base/world.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_receiver.h"

namespace engine {
namespace {

enum class TriggerEvent { Enter, Stay, Exit };

// One collider of a pair, with its index in the world's list when the pair was found (a hint:
// checked before use, since colliders leaving the world move others).
struct PairEnd {
  Ref<Collider> collider;
  std::uint32_t index;
};

struct Contact {
  std::uint64_t key;  // the two colliders' pair serials, lower one high
  PairEnd low;
  PairEnd high;
};

struct PendingEvent {
  TriggerEvent kind;
  PairEnd a;
  PairEnd b;
};

// The receivers among the components of a collider's object, read once and kept while no
// component anywhere is added or removed (World::componentGeneration): a delivery then visits
// the receivers alone instead of every component of the object.
struct ReceiverCache {
  static constexpr std::size_t kMax = 4;
  std::uint64_t generation = std::numeric_limits<std::uint64_t>::max();
  bool complete = false;  // false: more receivers than it holds; the object is walked instead
  std::uint32_t count = 0;
  std::uint32_t index[kMax] = {};  // their positions in the object's component list
  Component* component[kMax] = {};
  TriggerReceiver* receiver[kMax] = {};
};

// Whether components of a type receive trigger events, remembered per type, so that a
// delivery only casts the components that do.
struct ReceiverKind {
  const std::type_info* type;
  bool receives;
};

// The local values a root's shape was placed at: a root's world placement is its local one,
// so the shape is the same as long as these are.
struct RootPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
};

// What the step keeps of one collider, at the collider's index in the world's list.
struct ColliderSlot {
  Transform* transform = nullptr;  // its object's (read again when the hierarchy changes)
  const SceneObject* object = nullptr;
  LocalShape local;
  RootPose pose;              // root: the local values the shape was placed at
  std::uint64_t version = 0;  // not a root: the world version the shape was placed at
  std::uint32_t serial = 0;   // the collider's pair serial
  bool root = true;
  bool trigger = false;
  bool placed = false;  // false: place the shape at the next step, moved or not
};

struct BodySlot {
  Transform* transform = nullptr;
  bool root = true;
};

struct PhysicsState {
  std::vector<Collider*> colliders;
  // Beside `colliders`, index for index: what the step reads of each, its placed shape and box.
  std::vector<ColliderSlot> slots;
  std::vector<WorldShape> shapes;
  std::vector<Aabb> boxes;
  std::vector<ReceiverCache> receivers;
  std::vector<Rigidbody*> bodies;
  std::vector<BodySlot> bodySlots;
  std::uint64_t hierarchyGeneration = 0;  // World::hierarchyGeneration the slots were read at
  std::uint32_t nextSerial = 1;
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  // Scratch kept between steps, so a steady scene does not allocate.
  std::vector<ReceiverKind> receiverKinds;
  std::vector<IndexPair> candidates;
  std::vector<Contact> current;
  std::vector<Contact> previous;
  std::vector<PendingEvent> events;
  BroadPhase broadPhase;
};

PhysicsState& State() {
  return HotState<PhysicsState>::Get();
}

const Aabb kNowhere{Vector3::One() * std::numeric_limits<float>::quiet_NaN(),
                    Vector3::One() * std::numeric_limits<float>::quiet_NaN()};

void Prefetch(const void* address) {
  __builtin_prefetch(address);
}

BodySlot ReadBody(const Rigidbody& body) {
  Transform& t = body.transform();
  return {&t, t.parent() == nullptr};
}

void ReadTransform(const Collider& c, ColliderSlot& slot) {
  slot.transform = &c.transform();
  slot.root = slot.transform->parent() == nullptr;
  slot.placed = false;
}

ColliderSlot ReadCollider(const Collider& c) {
  ColliderSlot slot;
  ReadTransform(c, slot);
  slot.object = &c.sceneObject();
  slot.local = c.localShape();
  slot.serial = c.pairSerial();
  slot.trigger = c.isTrigger();
  return slot;
}

// Moves the last element into `index` and drops the last, as Leave does with the list.
template <class T>
void SwapRemove(std::vector<T>& v, std::size_t index) {
  v[index] = v.back();
  v.pop_back();
}

bool SamePose(const RootPose& a, const RootPose& b) {
  // Exact comparison (no tolerance): a value that is not a number never equals itself, so such
  // a pose is placed again every step.
  return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// Places the slot's shape again if its transform moved since it was last placed; returns
// whether it did.
bool PlaceIfMoved(ColliderSlot& slot, WorldShape& shape) {
  const Transform& t = *slot.transform;
  detail::PlacedFrame frame;
  if (slot.root) {
    const RootPose pose{t.localPosition(), t.localRotation(), t.localScale()};
    if (slot.placed && SamePose(pose, slot.pose)) {
      return false;
    }
    slot.pose = pose;
    frame = detail::PlaceRootFrame(pose.position, pose.rotation, pose.scale, slot.local.center);
  } else {
    const std::uint64_t version = t.worldVersion();
    if (slot.placed && version == slot.version) {
      return false;
    }
    slot.version = version;
    frame = detail::PlaceMatrixFrame(t.localToWorldMatrix(), slot.local.center);
  }
  slot.placed = true;
  shape = detail::PlaceShape(slot.local, frame);
  return true;
}

bool Receives(std::vector<ReceiverKind>& kinds, Component& c) {
  const std::type_info& type = typeid(c);
  for (const ReceiverKind& k : kinds) {
    if (k.type == &type) {
      return k.receives;
    }
  }
  const bool receives = dynamic_cast<TriggerReceiver*>(&c) != nullptr;
  kinds.push_back({&type, receives});
  return receives;
}

void Call(TriggerReceiver& receiver, const Component& c, const SceneObject& object,
          TriggerEvent kind, Collider& other) {
  if (c.isDestroyed() || !c.isActiveAndEnabled()) {
    return;
  }
  try {
    switch (kind) {
      case TriggerEvent::Enter:
        receiver.OnTriggerEnter(other);
        break;
      case TriggerEvent::Stay:
        receiver.OnTriggerStay(other);
        break;
      case TriggerEvent::Exit:
        receiver.OnTriggerExit(other);
        break;
    }
  } catch (...) {
    log::CurrentException(fmt::format("trigger event of '{}'", object.name()));
  }
}

// Every receiver of the object from component `from` on, as the list is now.
void Walk(std::vector<ReceiverKind>& kinds, const SceneObject& object, TriggerEvent kind,
          Collider& other, std::size_t from) {
  // Index by a fresh size: a receiver may add components while this walks them.
  for (std::size_t i = from; i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (!Receives(kinds, *c)) {
      continue;
    }
    if (auto* receiver = dynamic_cast<TriggerReceiver*>(c)) {
      Call(*receiver, *c, object, kind, other);
    }
  }
}

void Fill(ReceiverCache& cache, std::vector<ReceiverKind>& kinds, const SceneObject& object) {
  cache.generation = World::componentGeneration();
  cache.complete = true;
  cache.count = 0;
  const auto list = object.components();
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i].get();
    if (!Receives(kinds, *c)) {
      continue;
    }
    if (cache.count == ReceiverCache::kMax) {
      cache.complete = false;
      return;
    }
    cache.index[cache.count] = static_cast<std::uint32_t>(i);
    cache.component[cache.count] = c;
    cache.receiver[cache.count] = dynamic_cast<TriggerReceiver*>(c);
    ++cache.count;
  }
}

// The event to every receiver on `self`'s object, in component order.
void Deliver(PhysicsState& s, Collider& self, std::uint32_t index, TriggerEvent kind,
             Collider& other) {
  const SceneObject& object = self.sceneObject();
  if (index >= s.colliders.size() || s.colliders[index] != &self) {
    Walk(s.receiverKinds, object, kind, other, 0);
    return;
  }
  const std::uint64_t generation = World::componentGeneration();
  if (s.receivers[index].generation != generation) {
    Fill(s.receivers[index], s.receiverKinds, object);
  }
  // A copy: a receiver may add colliders, which moves the world's arrays.
  const ReceiverCache cache = s.receivers[index];
  if (!cache.complete) {
    Walk(s.receiverKinds, object, kind, other, 0);
    return;
  }
  for (std::uint32_t k = 0; k < cache.count; ++k) {
    Call(*cache.receiver[k], *cache.component[k], object, kind, other);
    if (World::componentGeneration() != generation) {
      // A receiver added or removed components: the rest is walked as the list is now.
      Walk(s.receiverKinds, object, kind, other, cache.index[k] + 1);
      return;
    }
  }
}

// What delivering an event reads lies all over the heap, each piece found through the one
// before (collider, its object, the object's component list, the components): each event
// asks for the piece of a later event whose address the last request brought in, so that the
// fetches overlap. Only live objects are read; a prefetch itself reads nothing.
void PrefetchCollider(const Ref<Collider>& ref, int stage) {
  if (stage == 0) {
    // The object table entry that resolves the reference.
    const Handle h = ref.handle();
    if (h.slot < detail::g_ObjectSlots.size()) {
      Prefetch(&detail::g_ObjectSlots[h.slot]);
    }
    return;
  }
  const Collider* c = ref.get();
  if (c == nullptr) {
    return;
  }
  const char* object = reinterpret_cast<const char*>(&c->sceneObject());
  switch (stage) {
    case 1:
      Prefetch(c);
      Prefetch(reinterpret_cast<const char*>(c) + sizeof(Object));
      break;
    case 2:
      Prefetch(object);
      Prefetch(object + sizeof(Object));
      Prefetch(object + sizeof(Object) + 64);
      break;
    case 3:
      Prefetch(c->sceneObject().components().data());
      break;
    default:
      for (const auto& component : c->sceneObject().components()) {
        Prefetch(component.get());
        Prefetch(reinterpret_cast<const char*>(component.get()) + sizeof(Object));
      }
      break;
  }
}

void PrefetchForDelivery(const std::vector<PendingEvent>& events, std::size_t k) {
  constexpr std::size_t kStages[] = {10, 8, 6, 4, 2};
  for (int stage = 0; stage < 5; ++stage) {
    const std::size_t ahead = k + kStages[stage];
    if (ahead < events.size()) {
      PrefetchCollider(events[ahead].a.collider, stage);
      PrefetchCollider(events[ahead].b.collider, stage);
    }
  }
}

// The pair still exists as it was when it began touching: both colliders in the world with
// the same serials, neither waiting for its destroy.
bool StillLive(const Contact& c) {
  const Collider* low = c.low.collider.get();
  const Collider* high = c.high.collider.get();
  return low != nullptr && high != nullptr && !low->isDestroyed() && !high->isDestroyed() &&
         (std::uint64_t{low->pairSerial()} << 32 | high->pairSerial()) == c.key;
}

}  // namespace

std::span<Collider* const> PhysicsWorld::colliders() {
  return State().colliders;
}

std::size_t PhysicsWorld::touchingPairCount() {
  return State().previous.size();
}

template <class T>
std::size_t PhysicsWorld::Join(std::vector<T*>& list, T& item) {
  item.m_WorldIndex = list.size();
  list.push_back(&item);
  Runtime::EnsureHook(FramePhase::FixedStep, &PhysicsWorld::Step);
  return item.m_WorldIndex;
}

template <class T>
std::optional<std::size_t> PhysicsWorld::Leave(std::vector<T*>& list, T& item) {
  const std::size_t index = item.m_WorldIndex;
  if (index >= list.size() || list[index] != &item) {
    return std::nullopt;
  }
  list[index] = list.back();
  list[index]->m_WorldIndex = index;
  list.pop_back();
  item.m_WorldIndex = 0;
  return index;
}

void PhysicsWorld::Add(Collider& collider) {
  PhysicsState& s = State();
  Join(s.colliders, collider);
  collider.m_PairSerial = s.nextSerial++;
  s.slots.push_back(ReadCollider(collider));
  s.shapes.emplace_back();
  s.boxes.push_back(kNowhere);
  s.receivers.emplace_back();
}

void PhysicsWorld::Remove(Collider& collider) {
  PhysicsState& s = State();
  if (const std::optional<std::size_t> index = Leave(s.colliders, collider)) {
    SwapRemove(s.slots, *index);
    SwapRemove(s.shapes, *index);
    SwapRemove(s.boxes, *index);
    SwapRemove(s.receivers, *index);
  }
  collider.m_PairSerial = 0;
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
  PhysicsState& s = State();
  const std::size_t index = collider.m_WorldIndex;
  if (collider.m_PairSerial == 0 || index >= s.colliders.size() ||
      s.colliders[index] != &collider) {
    return;
  }
  ColliderSlot& slot = s.slots[index];
  slot.local = collider.localShape();
  slot.trigger = collider.isTrigger();
  slot.placed = false;
}

void PhysicsWorld::Add(Rigidbody& body) {
  PhysicsState& s = State();
  Join(s.bodies, body);
  s.bodySlots.push_back(ReadBody(body));
}

void PhysicsWorld::Remove(Rigidbody& body) {
  PhysicsState& s = State();
  if (const std::optional<std::size_t> index = Leave(s.bodies, body)) {
    SwapRemove(s.bodySlots, *index);
  }
}

void PhysicsWorld::RefreshTransforms() {
  PhysicsState& s = State();
  for (std::size_t i = 0; i < s.colliders.size(); ++i) {
    ReadTransform(*s.colliders[i], s.slots[i]);
  }
  for (std::size_t i = 0; i < s.bodies.size(); ++i) {
    s.bodySlots[i] = ReadBody(*s.bodies[i]);
  }
  s.hierarchyGeneration = World::hierarchyGeneration();
}

Vector3 PhysicsWorld::gravity() {
  return State().gravity;
}

void PhysicsWorld::setGravity(Vector3 gravity) {
  if (IsFinite(gravity)) {
    State().gravity = gravity;
  }
}

void PhysicsWorld::Step() {
  PhysicsState& s = State();
  // A new parent or a replaced transform: the transforms kept may be stale.
  if (s.hierarchyGeneration != World::hierarchyGeneration()) {
    RefreshTransforms();
  }
  const float dt = static_cast<float>(Time::fixedDeltaTime());
  // The bodies and transforms lie all over the heap: asking for them a few iterations ahead
  // lets the memory fetches overlap instead of queueing.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < s.bodies.size(); ++i) {
    if (i + kAhead < s.bodies.size()) {
      // The body, and the transform's local values and flags that the move writes.
      const char* t = reinterpret_cast<const char*>(s.bodySlots[i + kAhead].transform);
      Prefetch(s.bodies[i + kAhead]);
      Prefetch(reinterpret_cast<const char*>(s.bodies[i + kAhead]) + sizeof(Component));
      Prefetch(t + sizeof(Component));
      Prefetch(t + sizeof(Transform) - 1);
    }
    if (!s.bodies[i]->isDestroyed()) {
      s.bodies[i]->Advance(dt, s.gravity, *s.bodySlots[i].transform, s.bodySlots[i].root);
    }
  }

  // Only the transform of each collider is visited: its shape is placed again if it moved.
  const std::size_t n = s.colliders.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const char* t = reinterpret_cast<const char*>(s.slots[i + kAhead].transform);
      Prefetch(t + sizeof(Component));
      Prefetch(t + sizeof(Component) + sizeof(RootPose));
    }
    if (PlaceIfMoved(s.slots[i], s.shapes[i])) {
      if (s.shapes[i].finite()) {
        const Bounds b = s.shapes[i].bounds();
        s.boxes[i] = {b.min(), b.max()};
      } else {
        s.boxes[i] = kNowhere;
      }
    }
  }
  s.broadPhase.FindPairs(s.boxes, s.candidates);

  // The pair filter reads the dense slots first; a collider and its object are visited only
  // for pairs whose shapes touch.
  s.current.clear();
  for (std::size_t k = 0; k < s.candidates.size(); ++k) {
    if (k + kAhead < s.candidates.size()) {
      // The colliders and objects a touching pair reads (its destroy flag, handle and layer).
      for (const std::uint32_t ahead :
           {s.candidates[k + kAhead].first, s.candidates[k + kAhead].second}) {
        Prefetch(s.colliders[ahead]);
        Prefetch(s.slots[ahead].object);
        Prefetch(reinterpret_cast<const char*>(s.slots[ahead].object) + 128);
      }
    }
    const auto [i, j] = s.candidates[k];
    const ColliderSlot& si = s.slots[i];
    const ColliderSlot& sj = s.slots[j];
    if ((!si.trigger && !sj.trigger) || si.object == sj.object ||
        !ShapesOverlap(s.shapes[i], s.shapes[j])) {
      continue;
    }
    Collider* a = s.colliders[i];
    Collider* b = s.colliders[j];
    if (a->isDestroyed() || b->isDestroyed() ||
        !PhysicsLayers::Collide(si.object->layer(), sj.object->layer())) {
      continue;
    }
    PairEnd low{Ref<Collider>(a), i};
    PairEnd high{Ref<Collider>(b), j};
    if (si.serial > sj.serial) {
      std::swap(low, high);
    }
    const std::uint64_t key =
        std::uint64_t{std::min(si.serial, sj.serial)} << 32 | std::max(si.serial, sj.serial);
    s.current.push_back({key, low, high});
  }
  std::sort(s.current.begin(), s.current.end(),
            [](const Contact& x, const Contact& y) { return x.key < y.key; });

  // Compare with the last step: new pairs enter, kept ones stay, lost live ones exit.
  s.events.clear();
  std::size_t p = 0, c = 0;
  while (p < s.previous.size() || c < s.current.size()) {
    if (c == s.current.size() || (p < s.previous.size() && s.previous[p].key < s.current[c].key)) {
      if (StillLive(s.previous[p])) {
        s.events.push_back({TriggerEvent::Exit, s.previous[p].low, s.previous[p].high});
      }
      ++p;
    } else if (p == s.previous.size() || s.current[c].key < s.previous[p].key) {
      s.events.push_back({TriggerEvent::Enter, s.current[c].low, s.current[c].high});
      ++c;
    } else {
      s.events.push_back({TriggerEvent::Stay, s.current[c].low, s.current[c].high});
      ++p;
      ++c;
    }
  }
  std::swap(s.previous, s.current);

  // Delivered last, from a list of its own: receivers may change anything, and what they do
  // counts from the next step on. Events are moved out so that a nested step cannot clash.
  std::vector<PendingEvent> events;
  events.swap(s.events);
  for (std::size_t k = 0; k < events.size(); ++k) {
    PrefetchForDelivery(events, k);
    const PendingEvent& e = events[k];
    Collider* a = e.a.collider.get();
    Collider* b = e.b.collider.get();
    if (a == nullptr || b == nullptr) {
      continue;
    }
    Deliver(State(), *a, e.a.index, e.kind, *b);
    Deliver(State(), *b, e.b.index, e.kind, *a);
  }
  events.clear();
  State().events.swap(events);
}

}  // namespace engine
