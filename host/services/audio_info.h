// CAudioInfo: the pooled record of one playing sound: its id, its player's audio source, whether
// it is placed in the world, and the transform it follows (if any). The audio manager's
// per-frame step walks these records to find finished sounds and give their players back.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/base/ref.h"
#include "engine/base/transform.h"
#include "host/resource/pool.h"

namespace host {

class CAudioInfo : public IPoolable {
 public:
  // A record from the pool (CDefaultPool<CAudioInfo>, five cached), filled in.
  static std::shared_ptr<CAudioInfo> Allocate(int id, engine::AudioSource* audio, bool bIs3DAudio,
                                              engine::Transform* target);

  // -1 once recycled.
  int id() const { return m_Id; }
  // nullptr once recycled or when the player was destroyed.
  engine::AudioSource* audioSourceCom() const { return m_AudioSourceCom.get(); }
  bool is3DAudio() const { return m_Is3DAudio; }
  engine::Transform* trackTarget() const { return m_TrackTarget.get(); }

  // Moves the player to the target's world position while both exist; otherwise nothing.
  void UpdatePos();

  // Forgets the sound: id -1, no source, no target.
  void OnRecycle() override;

  // The sound's name, as the manager counts it (the player's scene object carries it too).
  const std::string& soundName() const { return m_SoundName; }
  void setSoundName(std::string name) { m_SoundName = std::move(name); }

 private:
  int m_Id = -1;
  engine::Ref<engine::AudioSource> m_AudioSourceCom;
  bool m_Is3DAudio = false;
  engine::Ref<engine::Transform> m_TrackTarget;
  std::string m_SoundName;
};

}  // namespace host
