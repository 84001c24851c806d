// Lua binding of the trigger components: the global class CCommonCollider with Bind(lt), which
// binds the script object found under lt["this"] (its onTriggerEnter, onTriggerStay and
// onTriggerExit are called in method form with the other collider), and Clear(); and the
// global class CDoorController with the read-only enterNum and isOpen.
//
// The engine types (BindEngineTypes) and physics (BindPhysics, for the colliders handed to
// scripts) must be bound in the same environment first.
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindSceneTriggers(engine::LuaEnv& env);

}  // namespace host
