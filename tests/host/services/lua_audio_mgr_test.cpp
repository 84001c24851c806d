// The scripts' view of the audio manager: the operations under their names, both PlaySound3D
// forms, and the record's id, audioSourceCom and is3DAudio.
#include "tests/host/services/audio_mgr_fixture.h"

#include "engine/assets/lua_assets.h"
#include "engine/bindings/engine_types.h"
#include "engine/lua/binding.h"
#include "host/resource/lua_resource.h"
#include "host/services/lua_audio_mgr.h"

namespace {

using namespace morna_test;

// The classes the audio scripts use.
void BindForAudio(engine::LuaEnv& lua) {
  engine::BindEngineTypes(lua);
  engine::BindAssets(lua);
  host::BindResource(lua);
  host::BindAudioMgr(lua);
}

TEST_F(AudioMgrTest, ScriptsPlayMusicAndSoundsAndReadTheRecord) {
  engine::LuaEnv lua;
  BindForAudio(lua);
  engine::SceneObject& target = engine::SceneObject::Create("target");
  lua.SetGlobal("target", &target);
  // The results are left as Lua globals because the checks below read them from C++, and info must
  // outlive this chunk so that the second script can stop the same sound.
  lua.DoString(R"(
    local mgr = CAudioMgr.Instance
    mgr:PlayMusic("calm", true)
    mgr:PlaySound("click", false, false)
    info = mgr:PlaySound3D("tick", target.transform, 1, 20, false, true)
    mgr:PlaySound3D("tick", engine.Vector3.new(4, 0, 0), 1, 20, false, false)
    id, is3D, playing = info.id, info.is3DAudio, info.audioSourceCom.isPlaying
    refused = mgr:PlaySound3D("broken", target.transform, 1, 20, false, false)
    mgr.soundSwitch = false
    switch = mgr.soundSwitch
    local made = CAudioInfo.Allocate(7, info.audioSourceCom, false, nil)
    madeId, madeSame, made3D = made.id, made.audioSourceCom == info.audioSourceCom, made.is3DAudio
  )");
  EXPECT_EQ(lua.Global<int>("id"), 2);
  EXPECT_TRUE(lua.Global<bool>("is3D"));
  EXPECT_TRUE(lua.Global<bool>("playing"));
  // A sound that cannot be played gives the script nil instead of a record.
  EXPECT_TRUE(lua.DoString<bool>("return refused == nil"));
  EXPECT_FALSE(lua.Global<bool>("switch"));
  // A record allocated directly takes its fields from the arguments: it shares the source of the
  // 3D sound, yet is3DAudio is false because false was passed.
  EXPECT_EQ(lua.Global<int>("madeId"), 7);
  EXPECT_TRUE(lua.Global<bool>("madeSame"));
  EXPECT_FALSE(lua.Global<bool>("made3D"));
  EXPECT_EQ(Mgr().curBGMusicName(), "calm");
  EXPECT_EQ(Mgr().audioList().size(), 1u);
  // The two "tick" sounds, one started on a transform and one at a point. Neither the refused
  // "broken" nor the record made by hand was added.
  EXPECT_EQ(Mgr().audio3DList().size(), 2u);
  // Stopping by record takes out the first "tick", and DestroyAllSounds takes the second, which
  // the script kept no record of.
  lua.DoString(R"(
    CAudioMgr.Instance:StopAudioByAudioInfo(info)
    CAudioMgr.Instance:DestroyAllSounds()
    CAudioMgr.Instance:StopMusic()
  )");
  EXPECT_TRUE(Mgr().audio3DList().empty());
  EXPECT_EQ(Mgr().curBGMusicName(), "");
}

// What scripts change on playing sounds reaches the mixer in the next frame, and frames without
// changes send nothing: the record's source, the switches, pausing, a moving target.
TEST_F(AudioMgrTest, ScriptChangesAndTheSwitchesReachTheMixerInTheNextFrame) {
  engine::LuaEnv lua;
  BindForAudio(lua);
  engine::SceneObject& target = engine::SceneObject::Create("target");
  target.transform().setPosition({1, 0, 2});
  lua.SetGlobal("target", &target);
  lua.DoString(R"(
    CAudioMgr.Instance:PlayMusic("calm", true)
    info = CAudioMgr.Instance:PlaySound3D("tick", target.transform, 1, 20, false, true)
  )");
  // Lets the commands that start the music and the sound go out first, so that they are not
  // counted as part of the first change.
  Step(2);
  // The changes build on each other, as nothing is reset between them: the music is paused, for
  // example, when its switch is already off, and that still has to send one command.
  const char* changes[] = {
      "info.audioSourceCom.volume = 0.5",
      "info.audioSourceCom.pitch = 1.5",
      "target.transform.position = engine.Vector3.new(-3, 0, 1)",
      "CAudioMgr.Instance.soundSwitch = false",
      "CAudioMgr.Instance.musicSwitch = false",
      "CAudioMgr.Instance:PauseMusic()",
  };
  for (const char* change : changes) {
    // commandsSent is a running total, so each change is measured against the value read just
    // before it.
    const std::uint64_t sent = engine::Audio().commandsSent();
    lua.DoString(change);
    Step();
    EXPECT_EQ(engine::Audio().commandsSent(), sent + 1) << change;
    // Three more frames must leave the total at sent + 1, which shows that a changed value is sent
    // once and not again in each frame.
    Step(3);
    EXPECT_EQ(engine::Audio().commandsSent(), sent + 1) << change << ": and nothing after it";
  }
}

}  // namespace
