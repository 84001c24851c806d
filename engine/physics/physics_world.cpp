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

struct Contact {
  std::uint64_t key;  // the two colliders' pair serials, lower one high
  Ref<Collider> low;
  Ref<Collider> high;
};

struct PendingEvent {
  TriggerEvent kind;
  Ref<Collider> a;
  Ref<Collider> b;
};

// What the pair filter needs of a collider, read once per step into one array.
struct PairInfo {
  const SceneObject* object;
  int layer;
  bool trigger;
};

// Whether components of a type receive trigger events, remembered per type, so that a
// delivery only casts the components that do.
struct ReceiverKind {
  const std::type_info* type;
  bool receives;
};

struct PhysicsState {
  std::vector<Collider*> colliders;
  std::vector<Rigidbody*> bodies;
  std::uint32_t nextSerial = 1;
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  // Scratch kept between steps, so a steady scene does not allocate.
  std::vector<WorldShape> shapes;
  std::vector<Aabb> boxes;
  std::vector<PairInfo> info;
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

bool Touches(const PairInfo& a, const PairInfo& b) {
  return (a.trigger || b.trigger) && a.object != b.object &&
         PhysicsLayers::Collide(a.layer, b.layer);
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

void Deliver(std::vector<ReceiverKind>& kinds, SceneObject& object, TriggerEvent kind,
             Collider& other) {
  // Index by a fresh size: a receiver may add components while this walks them.
  for (std::size_t i = 0; i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (!Receives(kinds, *c) || c->isDestroyed() || !c->isActiveAndEnabled()) {
      continue;
    }
    auto* receiver = dynamic_cast<TriggerReceiver*>(c);
    if (receiver == nullptr) {
      continue;
    }
    try {
      switch (kind) {
        case TriggerEvent::Enter:
          receiver->OnTriggerEnter(other);
          break;
        case TriggerEvent::Stay:
          receiver->OnTriggerStay(other);
          break;
        case TriggerEvent::Exit:
          receiver->OnTriggerExit(other);
          break;
      }
    } catch (...) {
      log::CurrentException(fmt::format("trigger event of '{}'", object.name()));
    }
  }
}

// The pair still exists as it was when it began touching: both colliders in the world with
// the same serials, neither waiting for its destroy.
bool StillLive(const Contact& c) {
  const Collider* low = c.low.get();
  const Collider* high = c.high.get();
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
void PhysicsWorld::Join(std::vector<T*>& list, T& item) {
  item.m_WorldIndex = list.size();
  list.push_back(&item);
  Runtime::EnsureHook(FramePhase::FixedStep, &PhysicsWorld::Step);
}

template <class T>
void PhysicsWorld::Leave(std::vector<T*>& list, T& item) {
  const std::size_t index = item.m_WorldIndex;
  if (index >= list.size() || list[index] != &item) {
    return;
  }
  list[index] = list.back();
  list[index]->m_WorldIndex = index;
  list.pop_back();
  item.m_WorldIndex = 0;
}

void PhysicsWorld::Add(Collider& collider) {
  PhysicsState& s = State();
  Join(s.colliders, collider);
  collider.m_PairSerial = s.nextSerial++;
}

void PhysicsWorld::Remove(Collider& collider) {
  Leave(State().colliders, collider);
  collider.m_PairSerial = 0;
}

void PhysicsWorld::Add(Rigidbody& body) {
  Join(State().bodies, body);
}

void PhysicsWorld::Remove(Rigidbody& body) {
  Leave(State().bodies, body);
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
  const float dt = static_cast<float>(Time::fixedDeltaTime());
  // The objects lie all over the heap and each step visits every one: asking for them a few
  // iterations ahead lets the memory fetches overlap instead of queueing.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < s.bodies.size(); ++i) {
    if (i + kAhead < s.bodies.size()) {
      Prefetch(s.bodies[i + kAhead]);
    }
    if (!s.bodies[i]->isDestroyed()) {
      s.bodies[i]->Advance(dt, s.gravity);
    }
  }

  const std::size_t n = s.colliders.size();
  s.shapes.resize(n);
  s.boxes.resize(n);
  s.info.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Three hops (collider, its object, its transform), each asked for once the one before
    // has had time to arrive.
    if (i + 2 * kAhead < n) {
      Prefetch(s.colliders[i + 2 * kAhead]);
      Prefetch(&s.colliders[i + 2 * kAhead]->m_IsTrigger);
    }
    if (i + kAhead < n) {
      const SceneObject& o = s.colliders[i + kAhead]->sceneObject();
      Prefetch(&o);
      Prefetch(reinterpret_cast<const char*>(&o) + 128);
    }
    if (i + kAhead / 2 < n) {
      const char* t =
          reinterpret_cast<const char*>(&s.colliders[i + kAhead / 2]->sceneObject().transform());
      for (int line = 0; line < 6; ++line) {
        Prefetch(t + 64 * line);
      }
    }
    const Collider& c = *s.colliders[i];
    s.info[i] = {&c.sceneObject(), c.sceneObject().layer(), c.isTrigger()};
    s.shapes[i] = c.worldShape();
    if (c.isDestroyed() || !s.shapes[i].finite()) {
      s.boxes[i] = kNowhere;
      continue;
    }
    const Bounds b = s.shapes[i].bounds();
    s.boxes[i] = {b.min(), b.max()};
  }
  s.broadPhase.FindPairs(s.boxes, s.candidates);

  s.current.clear();
  for (const auto& [i, j] : s.candidates) {
    if (!Touches(s.info[i], s.info[j]) || !ShapesOverlap(s.shapes[i], s.shapes[j])) {
      continue;
    }
    Collider* a = s.colliders[i];
    Collider* b = s.colliders[j];
    if (a->pairSerial() > b->pairSerial()) {
      std::swap(a, b);
    }
    s.current.push_back({std::uint64_t{a->pairSerial()} << 32 | b->pairSerial(), Ref<Collider>(a),
                         Ref<Collider>(b)});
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
  for (const PendingEvent& e : events) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (a == nullptr || b == nullptr) {
      continue;
    }
    Deliver(State().receiverKinds, a->sceneObject(), e.kind, *b);
    Deliver(State().receiverKinds, b->sceneObject(), e.kind, *a);
  }
  events.clear();
  State().events.swap(events);
}

}  // namespace engine
