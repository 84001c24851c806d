// PhysicsWorld: the colliders and rigid bodies of the current engine context that take part in
// physics (enabled, on active objects of live scenes), and the fixed step that moves the
// bodies and delivers trigger events. The step runs as a FixedStep hook of the frame driver,
// installed when the first collider or body joins.
//
// Trigger events: a pair of colliders touches when at least one is a trigger, they sit on
// different scene objects, their layers collide (PhysicsLayers) and their shapes overlap at
// the end positions of the step. The first step a pair touches, both objects get
// OnTriggerEnter; each later step, OnTriggerStay; the first step it no longer touches,
// OnTriggerExit. A collider that is disabled, deactivated or destroyed leaves its pairs
// without an exit event (its object's own OnDisable is the place to react); enabled again
// inside a trigger it enters afresh.
//
// The world keeps what the step needs of each collider in arrays of its own (the transform,
// the shape in local and world space, the box, the trigger flag), so that a step walks dense
// memory: a collider's shape is placed again only when its transform changed or one of its
// settings did (the collider reports those through ColliderChanged), its own object is
// visited only when it touches another, and an event visits only the receivers on the object
// (kept per collider while no component is added or removed anywhere).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld {
 public:
  static void Add(Collider& collider);
  static void Remove(Collider& collider);
  static void Add(Rigidbody& body);
  static void Remove(Rigidbody& body);
  // A collider in the world changed its shape settings or its trigger flag.
  static void ColliderChanged(Collider& collider);

  // The colliders that take part, in no set order.
  static std::span<Collider* const> colliders();
  // Pairs touching after the last step (tests and diagnostics).
  static std::size_t touchingPairCount();

  // One fixed step: bodies advance by Time::fixedDeltaTime(), then the trigger pairs are
  // found and their events delivered.
  static void Step();

  static Vector3 gravity();
  static void setGravity(Vector3 gravity);

 private:
  // Adds `item` at the end of `list`; returns its index.
  template <class T>
  static std::size_t Join(std::vector<T*>& list, T& item);
  // Moves the last item into `item`'s place; returns that place, or none when `item` was not
  // in the list.
  template <class T>
  static std::optional<std::size_t> Leave(std::vector<T*>& list, T& item);
  // Reads again the transforms of every collider and body (after a hierarchy change).
  static void RefreshTransforms();
};

}  // namespace engine
