// The one call that makes the component types of engine/physics known by name, so that scene
// files and AddComponent("BoxCollider") can make them.
#pragma once

namespace engine {

// Registers the colliders, Rigidbody and CharacterController. Calling it again is harmless.
void RegisterPhysicsComponents();

}  // namespace engine
