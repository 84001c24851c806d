/*
 * Registers the physics component types by name: Collider first, then the four types that give it
 * as their base, and last Rigidbody, which is registered without a base.
 */
#include "engine/physics/physics_registration.h"

#include "engine/base/component_registry.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void RegisterPhysicsComponents() {
  MORNA_REGISTER_COMPONENT(Collider);
  MORNA_REGISTER_COMPONENT_BASE(BoxCollider, Collider);
  MORNA_REGISTER_COMPONENT_BASE(SphereCollider, Collider);
  MORNA_REGISTER_COMPONENT_BASE(CapsuleCollider, Collider);
  MORNA_REGISTER_COMPONENT_BASE(CharacterController, Collider);
  MORNA_REGISTER_COMPONENT(Rigidbody);
}

}  // namespace engine
