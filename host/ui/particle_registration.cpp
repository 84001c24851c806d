/*
 * Registers CUIParticleSystem, with engine::Graphic as its base, under the string that stored data
 * must match.
 */
#include "host/ui/particle_registration.h"

#include "engine/base/component_registry.h"
#include "engine/ui/graphic.h"
#include "host/ui/ui_particle_system.h"

namespace host {

void RegisterUiParticleComponents() {
  ::engine::ComponentRegistry::Register<CUIParticleSystem, engine::Graphic>("CUIParticleSystem");
}

}  // namespace host
