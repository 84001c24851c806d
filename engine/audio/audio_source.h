// AudioSource: a component that plays an audio clip from where its scene object stands. Its
// settings are plain values read by the audio system once per frame (after late update), which
// turns them into the mixer's gains; Play/Stop/Pause/UnPause are handed on at the same time.
// Every change of a setting (setters, field writes from scene files and clones, pausing) counts
// up settingsVersion, so the audio system works a playing source's gains out again only when
// they can have changed. Deactivating or destroying the object stops the sound.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/assets/audio_clip.h"
#include "engine/audio/spatial.h"
#include "engine/base/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return m_Clip; }
  // A different clip stops what plays.
  void setClip(std::shared_ptr<AudioClip> clip);
  float volume() const { return m_Volume; }
  void setVolume(float v);  // clamped to 0..1
  float pitch() const { return m_Pitch; }
  void setPitch(float p);  // clamped to 0..3
  bool loop() const { return m_Loop; }
  void setLoop(bool loop);
  bool mute() const { return m_Mute; }
  void setMute(bool mute);
  // 0 plays flat; 1 is fully positioned (distance rolloff and panning).
  float spatialBlend() const { return m_SpatialBlend; }
  void setSpatialBlend(float blend);  // clamped to 0..1
  RolloffMode rolloffMode() const { return m_RolloffMode; }
  void setRolloffMode(RolloffMode mode);
  // The curve of RolloffMode::Custom; RolloffCurve::Default() until set.
  const RolloffCurve& customRolloffCurve() const { return m_CustomCurve; }
  void setCustomRolloffCurve(RolloffCurve curve);
  float minDistance() const { return m_MinDistance; }
  void setMinDistance(float d);  // at least 0
  float maxDistance() const { return m_MaxDistance; }
  void setMaxDistance(float d);  // at least the minimum distance
  // Counts every change of the settings above and of the paused state (never goes back).
  std::uint64_t settingsVersion() const { return m_SettingsVersion; }

  // Starts the clip from its beginning (again, if it plays); nothing without a clip or while
  // the object is inactive.
  void Play();
  void Stop();
  // Pause keeps the position; UnPause goes on from it.
  void Pause();
  void UnPause();
  // Started, not paused, and not yet at its end (a looping clip plays until stopped).
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip.
  double time() const;
  void setTime(double seconds);

  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }
  void Reflect(Reflector& r) override;

 private:
  friend class AudioSystem;

  void NoteChange() { ++m_SettingsVersion; }
  void SetPausedFlag(bool paused) {
    m_Paused = paused;
    NoteChange();
  }

  std::shared_ptr<AudioClip> m_Clip;
  float m_Volume = 1;
  float m_Pitch = 1;
  bool m_Loop = false;
  bool m_Mute = false;
  float m_SpatialBlend = 0;
  RolloffMode m_RolloffMode = RolloffMode::Logarithmic;
  RolloffCurve m_CustomCurve = RolloffCurve::Default();
  float m_MinDistance = 1;
  float m_MaxDistance = 500;
  // The audio system's voice slot and which playback of it, or -1.
  int m_Voice = -1;
  std::uint32_t m_Generation = 0;
  bool m_Paused = false;
  std::uint64_t m_SettingsVersion = 0;
};

// AudioListener: the ears. The audio system hears positioned sounds from the most recently
// enabled listener; without one, from the main camera; without that, from the origin.
class AudioListener : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
