/*
 * Makes the camera, the particle system and the renderer types known to the component registry,
 * with each derived renderer naming its direct base class and listed after it.
 */
#include "engine/render/render_registration.h"

#include "engine/base/component_registry.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace engine {

void RegisterRenderComponents() {
  MORNA_REGISTER_COMPONENT(Camera);
  MORNA_REGISTER_COMPONENT(Renderer);
  MORNA_REGISTER_COMPONENT_BASE(MeshRenderer, Renderer);
  MORNA_REGISTER_COMPONENT_BASE(SkinnedMeshRenderer, MeshRenderer);
  MORNA_REGISTER_COMPONENT_BASE(SpriteRenderer, Renderer);
  MORNA_REGISTER_COMPONENT(ParticleSystem);
  MORNA_REGISTER_COMPONENT_BASE(ParticleSystemRenderer, Renderer);
}

}  // namespace engine
