/*
 * Plays one music track on a player of its own and many sounds on pooled players. A sound passes
 * through StartSound, which checks the limits and sets up a player, and then Track, which lists
 * its record and counts its name. Update notices that a sound has ended, and FinishAt takes it off
 * the list, lowers the count and gives player and record back. The lists and the per-name counts
 * describe the same sounds, so they have to change together. Init comes before any sound, because
 * it creates the player pool.
 */
#include "host/services/audio_mgr.h"

#include <algorithm>

#include "engine/base/scene_object.h"
#include "host/core/app_const.h"
#include "host/resource/default_pool.h"
#include "host/resource/resource_mgr.h"
#include "host/resource/scene_object_pool.h"

namespace host {
namespace {

constexpr const char* kSoundPool = "soundObject";
constexpr int kMaxId = 99999;

std::string MusicBundle(std::string_view name) {
  return std::string(CAppConst::RES_MUSIC_PREFIX) + std::string(name);
}

std::string SoundBundle(std::string_view name) {
  return std::string(CAppConst::RES_SOUND_PREFIX) + std::string(name);
}

}  // namespace

CAudioMgr* CAudioMgr::Instance() {
  return InstanceOf(s_Instance, "CAudioMgr");
}

void CAudioMgr::Init() {
  m_AudioList.clear();
  m_Audio3DList.clear();
  m_SoundsMap.clear();
  engine::SceneObject& music = engine::SceneObject::Create("MusicPlayer", &transform());
  m_BGMusicPlayer = &music.AddComponent<engine::AudioSource>();
  engine::SceneObject& sounds = engine::SceneObject::Create("SoundPlayer", &transform());
  m_SoundRoot = &sounds.transform();
  engine::SceneObject& prefab =
      engine::SceneObject::Create("soundObjectPrefab", &sounds.transform());
  prefab.AddComponent<engine::AudioSource>();
  // The template stays inactive; StartSound activates each player it takes from the pool.
  prefab.SetActive(false);
  CSceneObjectPoolMgr::Instance()->CreateSceneObjectPool(&prefab, kSoundPool, 10, 1);
  m_Counter = 0;
  m_MusicVolume = m_MusicInitVolume;
  m_SoundVolume = m_SoundInitVolume;
}

int CAudioMgr::NewId() {
  // The first id after Init is 1. After 99999 the sum 100000 exceeds kMaxId, so the next id is 0
  // and the numbers start to repeat.
  m_Counter = m_Counter + 1 > kMaxId ? 0 : m_Counter + 1;
  return m_Counter;
}

void CAudioMgr::setMusicSwitch(bool on) {
  m_MusicSwitch = on;
  // The volume is stored even when no player exists, because PlayMusic applies it to the next
  // track.
  m_MusicVolume = on ? m_MusicInitVolume : 0.0f;
  if (engine::AudioSource* player = m_BGMusicPlayer.get()) {
    player->setVolume(m_MusicVolume);
  }
}

void CAudioMgr::setSoundSwitch(bool on) {
  m_SoundSwitch = on;
  // StartSound reads this value too, so sounds started later follow the switch as well as the
  // listed ones.
  m_SoundVolume = on ? m_SoundInitVolume : 0.0f;
  for (const auto* list : {&m_AudioList, &m_Audio3DList}) {
    for (const std::shared_ptr<CAudioInfo>& info : *list) {
      if (engine::AudioSource* source = info->audioSourceCom()) {
        source->setVolume(m_SoundVolume);
      }
    }
  }
}

void CAudioMgr::ReleaseMusic() {
  // The name is copied first because the bundle name is built from it after the member has been
  // cleared.
  const std::string previous = m_CurBGMusicName;
  m_CurBGMusicName.clear();
  CResourceMgr::Instance()->UnloadAssetBundle(MusicBundle(previous));
}

void CAudioMgr::PlayMusic(std::string_view name, bool isLoop) {
  // A repeated request returns before isLoop is looked at, so the current track keeps its loop
  // setting. StopMusic empties the name, which lets the same track start again.
  if (name == m_CurBGMusicName) {
    return;
  }
  engine::AudioSource* player = m_BGMusicPlayer.get();
  if (!m_CurBGMusicName.empty()) {
    if (player != nullptr) {
      // The player lets go of the old clip before ReleaseMusic unloads the bundle it came from.
      player->setClip(nullptr);
    }
    ReleaseMusic();
  }
  std::shared_ptr<engine::AudioClip> clip =
      CResourceMgr::Instance()->LoadAudio(MusicBundle(name), name);
  if (player != nullptr) {
    player->setClip(std::move(clip));
    player->setVolume(m_MusicVolume);
    player->setLoop(isLoop);
    player->Play();
  }
  // Set even without a player: the bundle has been requested by now, and this name is what a later
  // track change or StopMusic uses to release it.
  m_CurBGMusicName = std::string(name);
}

void CAudioMgr::StopMusic() {
  if (engine::AudioSource* player = m_BGMusicPlayer.get()) {
    player->Stop();
  }
  if (!m_CurBGMusicName.empty()) {
    ReleaseMusic();
  }
}

void CAudioMgr::PauseMusic() {
  if (engine::AudioSource* player = m_BGMusicPlayer.get(); player && !m_CurBGMusicName.empty()) {
    player->Pause();
  }
}

void CAudioMgr::ResumeMusic() {
  if (engine::AudioSource* player = m_BGMusicPlayer.get(); player && !m_CurBGMusicName.empty()) {
    player->UnPause();
  }
}

int CAudioMgr::SoundCount(std::string_view name) const {
  const auto it = m_SoundsMap.find(name);
  return it == m_SoundsMap.end() ? 0 : it->second;
}

engine::AudioSource* CAudioMgr::StartSound(const std::string& name, bool isForce, bool isLoop,
                                           bool is3D, float minDistance, float maxDistance) {
  const auto& list = is3D ? m_Audio3DList : m_AudioList;
  // The list test counts flat and positioned sounds separately, while the name test counts both
  // kinds together. Both look at the state before this sound: with 5 of a name playing, 5 > 5 is
  // false and a sixth starts. They run before isForce takes effect, so a refused sound leaves the
  // others playing.
  if (static_cast<int>(list.size()) > m_TotalSoundMaxCount ||
      SoundCount(name) > m_SameSoundMaxCount) {
    return nullptr;
  }
  if (isForce) {
    DestroyAllSounds();
  }
  std::shared_ptr<engine::AudioClip> clip =
      CResourceMgr::Instance()->LoadAudio(SoundBundle(name), name);
  // The clip is checked before a player is taken, so a missing clip leaves no player to hand back.
  if (!clip) {
    return nullptr;
  }
  engine::SceneObject* player = CSceneObjectPoolMgr::Instance()->Allocate(kSoundPool).get();
  if (player == nullptr) {
    return nullptr;
  }
  player->setName(name);
  player->transform().SetParent(m_SoundRoot.get());
  player->SetActive(true);
  engine::AudioSource* source = player->GetComponent<engine::AudioSource>();
  if (source == nullptr) {
    source = &player->AddComponent<engine::AudioSource>();
  }
  source->setClip(std::move(clip));
  source->setVolume(m_SoundVolume);
  source->setLoop(isLoop);
  // A reused player may have served a positioned sound before, so the flat branch has to set the
  // blend back to 0.
  if (is3D) {
    source->setSpatialBlend(1);
    source->setRolloffMode(engine::RolloffMode::Custom);
    source->setMinDistance(minDistance);
    source->setMaxDistance(maxDistance);
  } else {
    source->setSpatialBlend(0);
  }
  source->Play();
  return source;
}

void CAudioMgr::Track(const std::string& name, const std::shared_ptr<CAudioInfo>& info, bool is3D) {
  info->setSoundName(name);
  (is3D ? m_Audio3DList : m_AudioList).push_back(info);
  // A new name starts from 0 and becomes 1. This matches the entry just added to the list;
  // FinishAt later reverses both.
  ++m_SoundsMap[name];
  // Update gives up its frame call when both lists are empty, so each new sound asks for it again.
  SetFrameCallWanted(engine::FrameCall::Update, true);
}

void CAudioMgr::PlaySound(const std::string& name, bool isForce, bool isLoop) {
  engine::AudioSource* source = StartSound(name, isForce, isLoop, false, 0, 0);
  if (source == nullptr) {
    return;
  }
  Track(name, CAudioInfo::Allocate(NewId(), source, false, nullptr), false);
}

std::shared_ptr<CAudioInfo> CAudioMgr::PlaySound3D(const std::string& name,
                                                   engine::Transform* trackTarget,
                                                   float minDistance, float maxDistance,
                                                   bool isForce, bool isLoop) {
  engine::AudioSource* source = StartSound(name, isForce, isLoop, true, minDistance, maxDistance);
  if (source == nullptr) {
    return nullptr;
  }
  std::shared_ptr<CAudioInfo> info = CAudioInfo::Allocate(NewId(), source, true, trackTarget);
  // Places the player now; otherwise it would stay where the pool left it until the next Update.
  info->UpdatePos();
  Track(name, info, true);
  return info;
}

void CAudioMgr::PlaySound3D(const std::string& name, engine::Vector3 targetPos, float minDistance,
                            float maxDistance, bool isForce, bool isLoop) {
  engine::AudioSource* source = StartSound(name, isForce, isLoop, true, minDistance, maxDistance);
  if (source == nullptr) {
    return;
  }
  source->transform().setPosition(targetPos);
  // The null target makes UpdatePos do nothing, so the position set above stays.
  Track(name, CAudioInfo::Allocate(NewId(), source, true, nullptr), true);
}

void CAudioMgr::StopAudioByAudioInfo(const std::shared_ptr<CAudioInfo>& audioInfo) {
  if (!audioInfo) {
    return;
  }
  if (engine::AudioSource* source = audioInfo->audioSourceCom()) {
    source->Stop();
    // Update keeps a positioned sound whose loop is on even when it is not playing, so a stopped
    // looping sound would otherwise stay listed.
    source->setLoop(false);
  }
}

void CAudioMgr::CountDown(const std::string& name) {
  auto it = m_SoundsMap.find(name);
  // An unknown name is ignored, and a count already at 0 would become -1 and is put back to 0.
  // Names at 0 stay in the map until it is cleared.
  if (it != m_SoundsMap.end() && --it->second < 0) {
    it->second = 0;
  }
}

void CAudioMgr::Finish(const std::shared_ptr<CAudioInfo>& info) {
  // The player goes back before the record, since recycling the record clears the reference that
  // leads to the player. If the player was destroyed, only the record is returned.
  if (engine::AudioSource* source = info->audioSourceCom()) {
    CSceneObjectPoolMgr::Instance()->Recycle(kSoundPool, &source->sceneObject());
  }
  CDefaultPool<CAudioInfo>::Instance()->Recycle(info);
}

void CAudioMgr::Update() {
  // Entries are looked at in place; only a finished one is taken out (with its record, which
  // Finish hands back). Finish can run script callbacks (the player is deactivated) that play
  // or stop sounds, so the position is brought back within the list after each one.
  for (std::size_t i = m_AudioList.size(); i-- > 0;) {
    const engine::AudioSource* source = m_AudioList[i]->audioSourceCom();
    if (source == nullptr || !source->isPlaying()) {
      FinishAt(m_AudioList, i);
      // With 5 entries and i at 4, a plain finish leaves 4 entries, i stays 4 and entry 3 is next.
      // If a callback empties the list, i becomes 0 and the loop ends.
      i = std::min(i, m_AudioList.size());
    }
  }
  for (std::size_t i = m_Audio3DList.size(); i-- > 0;) {
    CAudioInfo& info = *m_Audio3DList[i];
    info.UpdatePos();
    const engine::AudioSource* source = info.audioSourceCom();
    if (source == nullptr || (!source->isPlaying() && !source->loop())) {
      FinishAt(m_Audio3DList, i);
      i = std::min(i, m_Audio3DList.size());
    }
  }
  // Nothing left to look after: the frame leaves this component out until a sound starts.
  if (m_AudioList.empty() && m_Audio3DList.empty()) {
    SetFrameCallWanted(engine::FrameCall::Update, false);
  }
}

void CAudioMgr::FinishAt(std::vector<std::shared_ptr<CAudioInfo>>& list, std::size_t index) {
  // The local pointer keeps the record alive after the erase. The entry leaves the list before
  // Finish, whose callbacks may change the list and make the index stale. CountDown also has to
  // come before Finish, because recycling clears the name it reads.
  std::shared_ptr<CAudioInfo> info = std::move(list[index]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  CountDown(info->soundName());
  Finish(info);
}

void CAudioMgr::DestroyAllSounds() {
  for (auto* list : {&m_AudioList, &m_Audio3DList}) {
    for (std::size_t i = list->size(); i-- > 0;) {
      // A copy of the pointer, not a reference into the list, so the record survives a callback
      // that empties the list.
      const std::shared_ptr<CAudioInfo> info = (*list)[i];
      if (engine::AudioSource* source = info->audioSourceCom()) {
        source->Stop();
      }
      Finish(info);
      i = std::min(i, list->size());  // a callback of Finish may have emptied the list
    }
  }
  // Entries were finished without being erased or counted down one by one, so the counts and both
  // lists are cleared together here.
  m_SoundsMap.clear();
  m_AudioList.clear();
  m_Audio3DList.clear();
}

}  // namespace host
