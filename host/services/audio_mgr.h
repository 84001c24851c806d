// CAudioMgr: one background music track and any number of short sounds, flat or placed in the
// world. Music clips come from the bundle "music_" + name, sounds from "sound_" + name, both
// through the resource manager. Sound players are pooled scene objects ("soundObject"), each
// playing sound has a pooled CAudioInfo, and the per-frame step gives finished sounds back.
// Limits: a sound is refused while its list holds more than 999 sounds or more than 5 of its
// name play (so at most 1000 per list and 6 per name). Two switches silence music and sounds by
// volume. A manager component on "CAudioMgr" under "MgrRoot"; main thread only. Writes no log
// lines of its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/base/ref.h"
#include "engine/math/vector3.h"
#include "host/core/mgr_base.h"
#include "host/services/audio_info.h"

namespace host {

class CAudioMgr : public CMgrBase {
 public:
  // The manager, created on first access under "MgrRoot" (not initialised here).
  static CAudioMgr* Instance();

  // Makes "MusicPlayer", "SoundPlayer" with the inactive template "soundObjectPrefab", and the
  // pool "soundObject" (maximum 10, one made in advance); resets the id counter and volumes.
  void Init();

  bool musicSwitch() const { return m_MusicSwitch; }
  // Off silences the music (it keeps playing); on restores its volume.
  void setMusicSwitch(bool on);
  bool soundSwitch() const { return m_SoundSwitch; }
  // Off silences the playing sounds and makes new ones start silent; on restores them.
  void setSoundSwitch(bool on);

  // Plays the music `name`, unless it is current already (even paused); the previous music's
  // bundle is released.
  void PlayMusic(std::string_view name, bool isLoop);
  void StopMusic();
  void PauseMusic();
  void ResumeMusic();

  // A flat sound. isForce first stops every other sound (not the music).
  void PlaySound(const std::string& name, bool isForce, bool isLoop);
  // A positioned sound following `trackTarget`; its record, or nullptr when refused or
  // without a clip.
  std::shared_ptr<CAudioInfo> PlaySound3D(const std::string& name, engine::Transform* trackTarget,
                                          float minDistance, float maxDistance, bool isForce,
                                          bool isLoop);
  // A positioned sound at a fixed place.
  void PlaySound3D(const std::string& name, engine::Vector3 targetPos, float minDistance,
                   float maxDistance, bool isForce, bool isLoop);
  // Stops the sound and switches its loop off; the per-frame step then finishes it.
  void StopAudioByAudioInfo(const std::shared_ptr<CAudioInfo>& audioInfo);
  // Stops and finishes every sound, flat and positioned; the music is not touched.
  void DestroyAllSounds();

  // The per-frame step: finishes flat sounds that do not play, moves following sounds, and
  // finishes positioned sounds that neither play nor loop. While both lists are empty the
  // manager sits the frame's Update out; the next sound brings it back.
  void Update() override;

  // ---- state, for diagnostics and tests ----
  const std::string& curBGMusicName() const { return m_CurBGMusicName; }
  engine::AudioSource* musicPlayer() const { return m_BGMusicPlayer.get(); }
  engine::Transform* soundRoot() const { return m_SoundRoot.get(); }
  const std::vector<std::shared_ptr<CAudioInfo>>& audioList() const { return m_AudioList; }
  const std::vector<std::shared_ptr<CAudioInfo>>& audio3DList() const { return m_Audio3DList; }
  // How many sounds of that name play now.
  int SoundCount(std::string_view name) const;
  float musicVolume() const { return m_MusicVolume; }
  float soundVolume() const { return m_SoundVolume; }
  int counter() const { return m_Counter; }
  void setCounter(int value) { m_Counter = value; }

 private:
  int NewId();
  // Steps shared by the three sound operations: limits, isForce, the clip, the player and its
  // settings; the player's source, or nullptr when the sound does not start.
  engine::AudioSource* StartSound(const std::string& name, bool isForce, bool isLoop, bool is3D,
                                  float minDistance, float maxDistance);
  void Track(const std::string& name, const std::shared_ptr<CAudioInfo>& info, bool is3D);
  void Finish(const std::shared_ptr<CAudioInfo>& info);
  // Takes the entry at `index` out of `list`, counts its name down and finishes it.
  void FinishAt(std::vector<std::shared_ptr<CAudioInfo>>& list, std::size_t index);
  void CountDown(const std::string& name);
  void ReleaseMusic();

  static inline engine::Ref<CAudioMgr> s_Instance;

  std::vector<std::shared_ptr<CAudioInfo>> m_AudioList;
  std::vector<std::shared_ptr<CAudioInfo>> m_Audio3DList;
  std::map<std::string, int, std::less<>> m_SoundsMap;
  engine::Ref<engine::AudioSource> m_BGMusicPlayer;
  std::string m_CurBGMusicName;
  engine::Ref<engine::Transform> m_SoundRoot;
  float m_MusicInitVolume = 1;
  float m_SoundInitVolume = 1;
  float m_MusicVolume = 1;
  float m_SoundVolume = 1;
  bool m_MusicSwitch = true;
  bool m_SoundSwitch = true;
  int m_Counter = 0;
  int m_SameSoundMaxCount = 5;
  int m_TotalSoundMaxCount = 999;
};

}  // namespace host
