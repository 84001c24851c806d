/*
 * Registers the audio manager and its sound records with a Lua environment. Most entries bind
 * members directly; the small functions in the unnamed namespace stand in where a script needs a
 * fixed signature, and each forwards its arguments unchanged to the manager. BindAudioMgr is the
 * single entry point and binds the engine's audio types before the classes that refer to them.
 */
#include "host/services/lua_audio_mgr.h"

#include <memory>
#include <string>

#include "engine/audio/lua_audio.h"
#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "host/services/audio_mgr.h"

namespace host {
namespace {

CAudioMgr* AudioMgrInstance() {
  return CAudioMgr::Instance();
}

// The Transform parameter picks the PlaySound3D overload that takes a target object. The record is
// returned, so a script can pass it to StopAudioByAudioInfo later.
std::shared_ptr<CAudioInfo> PlayFollowing(CAudioMgr& m, const std::string& name,
                                          engine::Transform* target, float minDistance,
                                          float maxDistance, bool isForce, bool isLoop) {
  return m.PlaySound3D(name, target, minDistance, maxDistance, isForce, isLoop);
}

// The Vector3 parameter picks the overload for a fixed position. Nothing is returned, so the
// script gets no record to stop this sound with.
void PlayPlaced(CAudioMgr& m, const std::string& name, engine::Vector3 at, float minDistance,
                float maxDistance, bool isForce, bool isLoop) {
  m.PlaySound3D(name, at, minDistance, maxDistance, isForce, isLoop);
}

void PlayMusic(CAudioMgr& m, const std::string& name, bool isLoop) {
  m.PlayMusic(name, isLoop);
}

}  // namespace

void BindAudioMgr(engine::LuaEnv& env) {
  // The sources the records hand out are engine.AudioSource objects.
  engine::BindAudio(env);

  engine::Class<CAudioInfo>(env, "CAudioInfo")
      .Property<&CAudioInfo::id>("id")
      .Property<&CAudioInfo::audioSourceCom>("audioSourceCom")
      .Property<&CAudioInfo::is3DAudio>("is3DAudio")
      .Property<&CAudioInfo::isRecycle>("isRecycle")
      .Method<&CAudioInfo::UpdatePos>("UpdatePos")
      .Static<&CAudioInfo::Allocate>("Allocate", {"id", "audio", "bIs3DAudio", "target"});

  // Both PlaySound3D entries take six arguments under one name and differ only in the second, a
  // transform or a position, so that argument has to tell them apart.
  engine::ObjectClass<CAudioMgr, engine::Component>(env, "", "CAudioMgr")
      .StaticProperty<&AudioMgrInstance>("Instance")
      .Method<&CAudioMgr::Init>("Init")
      .Property<&CAudioMgr::musicSwitch, &CAudioMgr::setMusicSwitch>("musicSwitch")
      .Property<&CAudioMgr::soundSwitch, &CAudioMgr::setSoundSwitch>("soundSwitch")
      .Method<&PlayMusic>("PlayMusic", {"name", "isLoop"})
      .Method<&CAudioMgr::StopMusic>("StopMusic")
      .Method<&CAudioMgr::PauseMusic>("PauseMusic")
      .Method<&CAudioMgr::ResumeMusic>("ResumeMusic")
      .Method<&CAudioMgr::PlaySound>("PlaySound", {"name", "isForce", "isLoop"})
      .Method<&PlayFollowing>(
          "PlaySound3D", {"name", "trackTarget", "minDistance", "maxDistance", "isForce", "isLoop"})
      .Method<&PlayPlaced>("PlaySound3D",
                           {"name", "targetPos", "minDistance", "maxDistance", "isForce", "isLoop"})
      .Method<&CAudioMgr::StopAudioByAudioInfo>("StopAudioByAudioInfo", {"audioInfo"})
      .Method<&CAudioMgr::DestroyAllSounds>("DestroyAllSounds");
}

}  // namespace host
