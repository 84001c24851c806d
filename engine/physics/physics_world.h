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
#pragma once

#include <cstddef>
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
  template <class T>
  static void Join(std::vector<T*>& list, T& item);
  template <class T>
  static void Leave(std::vector<T*>& list, T& item);
};

}  // namespace engine
