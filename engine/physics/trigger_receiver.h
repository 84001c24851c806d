// TriggerReceiver: what a component derives from (beside Component) to hear the trigger
// events of the colliders on its scene object. The physics step calls it at the end of each
// fixed step, with the other collider of the pair, while the component is active and enabled.
#pragma once

namespace engine {

class Collider;

class TriggerReceiver {
 public:
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerStay(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }

 protected:
  TriggerReceiver() = default;
  ~TriggerReceiver() = default;
};

}  // namespace engine
