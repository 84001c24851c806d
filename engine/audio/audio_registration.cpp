/*
 * Makes both audio component types known to the component registry, one macro call each.
 */
#include "engine/audio/audio_registration.h"

#include "engine/audio/audio_source.h"
#include "engine/base/component_registry.h"

namespace engine {

void RegisterAudioComponents() {
  MORNA_REGISTER_COMPONENT(AudioSource);
  MORNA_REGISTER_COMPONENT(AudioListener);
}

}  // namespace engine
