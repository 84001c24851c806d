// Registers the audio components (AudioSource, AudioListener) by type name, for scene files,
// templates and AddComponent by name.
#pragma once

namespace engine {

void RegisterAudioComponents();

}  // namespace engine
