// Lua bindings of engine/physics, in the global table `engine`: the value types Bounds, Ray,
// Ray2D and RayHit; the components Collider, BoxCollider, SphereCollider, CapsuleCollider,
// CharacterController (with engine.CollisionFlags) and Rigidbody; engine.Physics (ray casts
// answer the nearest hit or nil; RaycastAll a list, nearest first; gravity; the layer
// collision matrix) and engine.LayerMask (layer names and masks).
//
// The scene graph (BindBase) and the math types must be bound in the same environment first.
#pragma once

namespace engine {

class LuaEnv;

void BindPhysics(LuaEnv& env);

}  // namespace engine
