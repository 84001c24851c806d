/*
 * Each accessor looks its object up when its Ref reads null and hands out the kept one otherwise,
 * while the mesh hook leaves the vertex helper untouched.
 */
#include "host/ui/ui_collider.h"

namespace host {

engine::SceneObject& CUICollider::cachedSceneObject() {
  if (m_CachedSceneObject.get() == nullptr) {
    m_CachedSceneObject = &sceneObject();
  }
  return *m_CachedSceneObject;
}

engine::Transform& CUICollider::cachedTransform() {
  if (m_CachedTransform.get() == nullptr) {
    m_CachedTransform = &transform();
  }
  return *m_CachedTransform;
}

void CUICollider::OnPopulateMesh(engine::VertexHelper& vh) {
  (void)vh;  // no geometry: nothing to draw
}

}  // namespace host
