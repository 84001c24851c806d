/*
 * Fills a pooled sound record, moves its player along with the followed transform, and clears the
 * record on recycling so that nothing carries over to the next sound.
 */
#include "host/services/audio_info.h"

#include "host/resource/default_pool.h"

namespace host {

std::shared_ptr<CAudioInfo> CAudioInfo::Allocate(int id, engine::AudioSource* audio,
                                                 bool bIs3DAudio, engine::Transform* target) {
  std::shared_ptr<CAudioInfo> info = CDefaultPool<CAudioInfo>::Instance()->Allocate();
  // The name is not set here; the audio manager's Track sets it afterwards.
  info->m_Id = id;
  info->m_AudioSourceCom = audio;
  info->m_Is3DAudio = bIs3DAudio;
  info->m_TrackTarget = target;
  return info;
}

void CAudioInfo::UpdatePos() {
  engine::Transform* target = m_TrackTarget.get();
  engine::AudioSource* source = m_AudioSourceCom.get();
  // Records without a target, as for flat or fixed-place sounds, also leave here.
  if (target == nullptr || source == nullptr || target->isDestroyed() || source->isDestroyed()) {
    return;
  }
  source->transform().setPosition(target->position());
}

void CAudioInfo::OnRecycle() {
  m_Id = -1;
  m_AudioSourceCom.reset();
  m_Is3DAudio = false;
  m_TrackTarget.reset();
  m_SoundName.clear();
}

}  // namespace host
