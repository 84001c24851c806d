#include "host/scene/common_collider.h"

#include <utility>

namespace host {

void CCommonCollider::Bind(std::shared_ptr<ICommonCollider> listener) {
  m_ICommonCollider = std::move(listener);
}

void CCommonCollider::Clear() {
  m_ICommonCollider.reset();
}

// Each call holds its own reference, so a script that clears or rebinds from inside the call
// does not pull the object away underneath it.
void CCommonCollider::OnTriggerEnter(engine::Collider& other) {
  if (std::shared_ptr<ICommonCollider> bound = m_ICommonCollider) {
    bound->onTriggerEnter(other);
  }
}

void CCommonCollider::OnTriggerStay(engine::Collider& other) {
  if (std::shared_ptr<ICommonCollider> bound = m_ICommonCollider) {
    bound->onTriggerStay(other);
  }
}

void CCommonCollider::OnTriggerExit(engine::Collider& other) {
  if (std::shared_ptr<ICommonCollider> bound = m_ICommonCollider) {
    bound->onTriggerExit(other);
  }
}

}  // namespace host
