// CEnterTheDoorController: sits on a moving unit and remembers the door whose trigger it is in
// (the door it entered last). A unit disabled, deactivated or destroyed inside a trigger gets
// no exit event from physics, so this tells the door itself that the unit left.
#pragma once

#include "engine/base/component.h"
#include "engine/base/ref.h"

namespace engine {
class Collider;
}

namespace host {

class CDoorController;

class CEnterTheDoorController : public engine::Component {
 public:
  void SetDoorController(CDoorController* door);
  CDoorController* doorController() const;

  void OnDisable() override;

 private:
  // The unit's own collider: the first collider component of its object, also while the
  // object is being destroyed.
  engine::Collider* OwnCollider() const;

  engine::Ref<CDoorController> m_DoorCtl;
};

}  // namespace host
