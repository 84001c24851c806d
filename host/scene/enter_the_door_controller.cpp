#include "host/scene/enter_the_door_controller.h"

#include "engine/base/scene_object.h"
#include "engine/physics/collider.h"
#include "host/scene/door_controller.h"

namespace host {

void CEnterTheDoorController::SetDoorController(CDoorController* door) {
  m_DoorCtl = engine::Ref<CDoorController>(door);
}

CDoorController* CEnterTheDoorController::doorController() const {
  return m_DoorCtl.get();
}

void CEnterTheDoorController::OnDisable() {
  if (CDoorController* door = m_DoorCtl.get(); door != nullptr && !door->isDestroyed()) {
    door->ReduceColList(OwnCollider());
  }
  m_DoorCtl.reset();
}

engine::Collider* CEnterTheDoorController::OwnCollider() const {
  // Not GetComponent: it skips components waiting for their destroy, and when the unit is
  // destroyed this runs while its collider is in that state.
  for (const auto& c : sceneObject().components()) {
    if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) {
      return collider;
    }
  }
  return nullptr;
}

}  // namespace host
