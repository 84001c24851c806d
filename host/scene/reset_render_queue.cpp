/*
 * Applies a configured render queue to the object's material once, at start.
 */
#include "host/scene/reset_render_queue.h"

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/render/renderer.h"

namespace host {

void CResetRenderQueue::Start() {
  engine::Renderer* renderer = sceneObject().GetComponent<engine::Renderer>();
  if (renderer == nullptr) {
    return;
  }
  // A renderer may have no material, in which case the queue is left alone.
  if (const std::shared_ptr<engine::Material>& material = renderer->material()) {
    material->setRenderQueue(renderQueue);
  }
}

void CResetRenderQueue::Reflect(engine::Reflector& r) {
  r.Field("renderQueue", renderQueue);
}

}  // namespace host
