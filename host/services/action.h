// IAction: a small timed piece of behaviour stepped once per frame until it reports completion;
// IActionContainer: an action that holds others, the only kind the action runner accepts.
// Every action is pooled and handed back with Dispose.
#pragma once

#include <cstdint>
#include <memory>

#include "host/resource/default_pool.h"

namespace host {

class IAction {
 public:
  virtual ~IAction() = default;
  // One step with the frame's time in seconds; true once the action has completed.
  virtual bool OnExecute(float t) = 0;
  // Back to the state before the first step, so that it can run again.
  virtual void Reset() = 0;
  // Hands the action back to its pool (a container hands back its children first).
  virtual void Dispose() = 0;
};

class IActionContainer : public IAction {
 public:
  // Changes every time the container goes back to its pool. Whoever noted it when it took the
  // container can tell that container from the same object handed out again later.
  std::uint32_t generation() const { return m_Generation; }

 protected:
  void NextGeneration() { ++m_Generation; }

 private:
  std::uint32_t m_Generation = 0;
};

// Hands `self` back to the default pool of its class.
template <class T>
void RecycleIntoPool(T& self) {
  CDefaultPool<T>::Instance()->Recycle(std::static_pointer_cast<T>(self.shared_from_this()));
}

}  // namespace host
