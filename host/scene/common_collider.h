// CCommonCollider: hands the trigger events of its scene object to a bound script object, so
// that scripts can react to colliders entering, staying in and leaving a trigger volume.
// Without a binding the events are dropped. A script error raised by the script object goes
// to the physics step, which logs it and goes on.
#pragma once

#include <memory>

#include "engine/base/component.h"
#include "engine/physics/trigger_receiver.h"

namespace engine {
class Collider;
}

namespace host {

// The script object's three functions, each given the collider that touched the trigger.
class ICommonCollider {
 public:
  virtual ~ICommonCollider() = default;
  virtual void onTriggerEnter(engine::Collider& other) = 0;
  virtual void onTriggerStay(engine::Collider& other) = 0;
  virtual void onTriggerExit(engine::Collider& other) = 0;
};

class CCommonCollider : public engine::Component, public engine::TriggerReceiver {
 public:
  // Binds `listener`, replacing any earlier binding (an empty one clears it).
  void Bind(std::shared_ptr<ICommonCollider> listener);
  void Clear();
  bool isBound() const { return m_ICommonCollider != nullptr; }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  std::shared_ptr<ICommonCollider> m_ICommonCollider;
};

}  // namespace host
