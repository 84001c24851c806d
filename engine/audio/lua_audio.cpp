/*
 * Connects Lua properties and methods to the components' C++ accessors. Script writes pass through
 * the same setters as C++ calls, so clamping and the settings version hold for them too: volume =
 * 2 stores 1.
 */
#include "engine/audio/lua_audio.h"

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"

namespace engine {
namespace {

// Returns the pointer by value, unlike clip(), so the caller shares ownership and keeps the clip
// alive if the source changes to another.
std::shared_ptr<AudioClip> ClipOf(const AudioSource& s) {
  return s.clip();
}
void SetClipOf(AudioSource& s, std::shared_ptr<AudioClip> clip) {
  s.setClip(std::move(clip));
}

}  // namespace

void BindAudio(LuaEnv& env) {
  Enum<RolloffMode>(env, "engine", "AudioRolloffMode")
      .Value("Logarithmic", RolloffMode::Logarithmic)
      .Value("Linear", RolloffMode::Linear)
      .Value("Custom", RolloffMode::Custom);

  // isPlaying gets no setter. The custom curve has no property here, so Custom chosen from Lua
  // uses the curve set in C++, or the default.
  ObjectClass<AudioSource, Component>(env, "AudioSource")
      .Property<&ClipOf, &SetClipOf>("clip")
      .Property<&AudioSource::volume, &AudioSource::setVolume>("volume")
      .Property<&AudioSource::pitch, &AudioSource::setPitch>("pitch")
      .Property<&AudioSource::loop, &AudioSource::setLoop>("loop")
      .Property<&AudioSource::mute, &AudioSource::setMute>("mute")
      .Property<&AudioSource::spatialBlend, &AudioSource::setSpatialBlend>("spatialBlend")
      .Property<&AudioSource::rolloffMode, &AudioSource::setRolloffMode>("rolloffMode")
      .Property<&AudioSource::minDistance, &AudioSource::setMinDistance>("minDistance")
      .Property<&AudioSource::maxDistance, &AudioSource::setMaxDistance>("maxDistance")
      .Property<&AudioSource::isPlaying>("isPlaying")
      .Property<&AudioSource::time, &AudioSource::setTime>("time")
      .Method<&AudioSource::Play>("Play")
      .Method<&AudioSource::Stop>("Stop")
      .Method<&AudioSource::Pause>("Pause")
      .Method<&AudioSource::UnPause>("UnPause");

  ObjectClass<AudioListener, Component>(env, "AudioListener");
}

}  // namespace engine
