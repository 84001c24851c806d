/*
 * Registers the trigger and door components by name.
 */
#include "host/scene/trigger_registration.h"

#include "engine/base/component_registry.h"
#include "host/scene/common_collider.h"
#include "host/scene/door_controller.h"
#include "host/scene/enter_the_door_controller.h"

namespace host {

// A further trigger component needs its include and a line here.
void RegisterSceneTriggerComponents() {
  MORNA_REGISTER_COMPONENT(CCommonCollider);
  MORNA_REGISTER_COMPONENT(CDoorController);
  MORNA_REGISTER_COMPONENT(CEnterTheDoorController);
}

}  // namespace host
