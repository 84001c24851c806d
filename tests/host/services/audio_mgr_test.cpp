// CAudioMgr on the null device with 20 ms frames: ids, limits, isForce, music, switches, loops
// ended by StopAudioByAudioInfo, following sounds, finishing by length, broken clips.
#include "tests/host/services/audio_mgr_fixture.h"

#include "engine/base/scene_object.h"
#include "host/resource/resource_mgr.h"

namespace {

using namespace morna_test;
using host::CAudioInfo;

TEST_F(AudioMgrTest, InitBuildsThePlayersAndThePool) {
  auto& mgr = Mgr();
  ASSERT_NE(mgr.musicPlayer(), nullptr);
  EXPECT_EQ(mgr.musicPlayer()->sceneObject().name(), "MusicPlayer");
  EXPECT_EQ(mgr.musicPlayer()->transform().parent(), &mgr.transform());
  ASSERT_NE(mgr.soundRoot(), nullptr);
  EXPECT_EQ(mgr.soundRoot()->sceneObject().name(), "SoundPlayer");
  engine::Transform* prefab = mgr.soundRoot()->Find("soundObjectPrefab");
  ASSERT_NE(prefab, nullptr);
  EXPECT_FALSE(prefab->sceneObject().activeSelf());
  auto pool = host::CSceneObjectPoolMgr::Instance()->GetPool("soundObject");
  ASSERT_NE(pool, nullptr);
  // The pool keeps up to 10 idle players and holds one ready player after Init.
  EXPECT_EQ(pool->maxCount(), 10);
  EXPECT_EQ(pool->count(), 1);
  EXPECT_EQ(mgr.transform().parent()->sceneObject().name(), "MgrRoot");
}

TEST_F(AudioMgrTest, IdsStartAtOneAndWrapToZeroAfter99999) {
  auto& mgr = Mgr();
  engine::SceneObject& target = engine::SceneObject::Create("target");
  // The arguments after the target are minimum distance, maximum distance, isForce and loop. The
  // flat PlaySound takes only the name, isForce and loop.
  auto first = mgr.PlaySound3D("click", &target.transform(), 1, 10, false, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id(), 1);
  EXPECT_TRUE(first->is3DAudio());
  // The counter is raised before it is used as an id: 98 below the limit is not needed, since
  // 99998 gives 99999 next, then 0, then 1. Zero is therefore an id only after a wrap.
  mgr.setCounter(99998);
  EXPECT_EQ(mgr.PlaySound3D("tick", &target.transform(), 1, 10, false, false)->id(), 99999);
  EXPECT_EQ(mgr.PlaySound3D("tick", &target.transform(), 1, 10, false, false)->id(), 0);
  EXPECT_EQ(mgr.PlaySound3D("tick", &target.transform(), 1, 10, false, false)->id(), 1);
}

TEST_F(AudioMgrTest, SixOfANamePlayAtOnceAndTheNextWaitsForOneToFinish) {
  auto& mgr = Mgr();
  // No frame is stepped while the limit is filled, so none of the sounds can finish: 4 flat and 2
  // positioned make 6.
  for (int i = 0; i < 4; ++i) {
    mgr.PlaySound("tick", false, false);
  }
  mgr.PlaySound3D("tick", engine::Vector3{1, 0, 0}, 1, 10, false, false);
  mgr.PlaySound3D("tick", engine::Vector3{2, 0, 0}, 1, 10, false, false);
  EXPECT_EQ(mgr.SoundCount("tick"), 6) << "flat and positioned count together";
  mgr.PlaySound("tick", false, false);
  mgr.PlaySound3D("tick", engine::Vector3{3, 0, 0}, 1, 10, false, false);
  EXPECT_EQ(mgr.audioList().size(), 4u) << "the seventh is refused silently";
  EXPECT_EQ(mgr.audio3DList().size(), 2u);
  EXPECT_EQ(mgr.SoundCount("tick"), 6);
  mgr.PlaySound("click", false, false);
  EXPECT_EQ(mgr.SoundCount("click"), 1) << "other names are not held back";

  // Stopping the source does not lower the count by itself; the manager notices in its next frame,
  // and then 5 are left and one more fits.
  mgr.audioList().front()->audioSourceCom()->Stop();
  Step();
  EXPECT_EQ(mgr.SoundCount("tick"), 5);
  mgr.PlaySound("tick", false, false);
  EXPECT_EQ(mgr.SoundCount("tick"), 6) << "accepted once one has finished";
}

TEST_F(AudioMgrTest, IsForceStopsEverySoundButNotTheMusicAndIsStillLimited) {
  auto& mgr = Mgr();
  mgr.PlayMusic("calm", true);
  mgr.PlaySound("tick", false, true);
  mgr.PlaySound3D("tick", engine::Vector3{1, 0, 0}, 1, 10, false, true);
  // The record and its source are kept here because the forced sound empties the lists. Both can
  // still be read afterwards, since they go back to pools.
  auto stopped = mgr.audioList().front();
  engine::AudioSource* stoppedSource = stopped->audioSourceCom();
  mgr.PlaySound("click", true, false);
  ASSERT_EQ(mgr.audioList().size(), 1u);
  EXPECT_EQ(mgr.audioList().front()->audioSourceCom()->sceneObject().name(), "click");
  EXPECT_TRUE(mgr.audio3DList().empty());
  EXPECT_EQ(mgr.SoundCount("tick"), 0);
  EXPECT_EQ(stopped->id(), -1) << "the record went back to its pool";
  EXPECT_FALSE(stoppedSource->isPlaying());
  EXPECT_TRUE(mgr.musicPlayer()->isPlaying());

  // One click is already playing, so five more reach the limit of six.
  for (int i = 0; i < 5; ++i) {
    mgr.PlaySound("click", false, false);
  }
  mgr.PlaySound("click", true, false);  // a seventh click: refused before anything stops
  // The limit is checked before isForce is obeyed. In the other order the six clicks would have
  // been stopped for the seventh.
  EXPECT_EQ(mgr.audioList().size(), 6u);
}

TEST_F(AudioMgrTest, MusicSwitchesReleasingTheOldBundleAndIgnoresTheSameName) {
  auto& mgr = Mgr();
  auto& res = *host::CResourceMgr::Instance();
  mgr.PauseMusic();  // no music yet: nothing happens
  mgr.PlayMusic("calm", true);
  EXPECT_EQ(mgr.curBGMusicName(), "calm");
  EXPECT_TRUE(mgr.musicPlayer()->isPlaying());
  EXPECT_TRUE(mgr.musicPlayer()->loop());
  // The bundle name is "music_" followed by the clip name; this check confirms it is loaded before
  // its reference count is read further down.
  ASSERT_NE(res.FindLoaded("music_calm"), nullptr);
  mgr.PauseMusic();
  EXPECT_FALSE(mgr.musicPlayer()->isPlaying());
  mgr.PlayMusic("calm", true);
  EXPECT_FALSE(mgr.musicPlayer()->isPlaying()) << "the same name leaves it paused";
  // Asking for the current name neither restarts the music nor takes a second reference, so a
  // single release is enough later.
  EXPECT_EQ(res.FindLoaded("music_calm")->refCount(), 1);
  mgr.ResumeMusic();
  EXPECT_TRUE(mgr.musicPlayer()->isPlaying());

  mgr.PlayMusic("storm", false);
  EXPECT_EQ(mgr.curBGMusicName(), "storm");
  EXPECT_EQ(res.FindLoaded("music_calm"), nullptr);
  // Losing its last reference does not unload the bundle at once; it moves from the loaded set to
  // the ones waiting for unload.
  EXPECT_NE(res.FindWaitingForUnload("music_calm"), nullptr);
  EXPECT_EQ(mgr.musicPlayer()->clip()->name(), "storm");
  EXPECT_TRUE(mgr.musicPlayer()->isPlaying());
  mgr.StopMusic();
  EXPECT_EQ(mgr.curBGMusicName(), "");
  EXPECT_FALSE(mgr.musicPlayer()->isPlaying());
  EXPECT_NE(res.FindWaitingForUnload("music_storm"), nullptr);

  LogCapture log;
  mgr.PlayMusic("absent", true);
  EXPECT_EQ(mgr.curBGMusicName(), "absent") << "a missing clip still becomes current";
  // The old clip must not stay on the player under the new name.
  EXPECT_EQ(mgr.musicPlayer()->clip(), nullptr);
}

TEST_F(AudioMgrTest, SwitchesSilenceByVolume) {
  auto& mgr = Mgr();
  mgr.PlayMusic("calm", true);
  mgr.PlaySound("tick", false, true);
  // The switch changes only the volume. Sources keep playing and keep their place, so they are
  // audible again when it is turned back on.
  mgr.setSoundSwitch(false);
  EXPECT_EQ(mgr.audioList().front()->audioSourceCom()->volume(), 0.0f);
  mgr.PlaySound("click", false, false);
  EXPECT_EQ(mgr.audioList().back()->audioSourceCom()->volume(), 0.0f) << "starts silent";
  EXPECT_TRUE(mgr.audioList().back()->audioSourceCom()->isPlaying());
  mgr.setSoundSwitch(true);
  // The list holds the tick from before the switch and the click started while it was off, so both
  // must get their volume back.
  for (const auto& info : mgr.audioList()) {
    EXPECT_EQ(info->audioSourceCom()->volume(), 1.0f);
  }
  mgr.setMusicSwitch(false);
  EXPECT_EQ(mgr.musicPlayer()->volume(), 0.0f);
  EXPECT_TRUE(mgr.musicPlayer()->isPlaying()) << "the music keeps playing, silent";
  EXPECT_FALSE(mgr.musicSwitch());
  mgr.setMusicSwitch(true);
  EXPECT_EQ(mgr.musicPlayer()->volume(), 1.0f);
}

TEST_F(AudioMgrTest, LoopingSoundsEndThroughStopAudioByAudioInfo) {
  auto& mgr = Mgr();
  mgr.PlaySound("tick", false, true);
  mgr.PlaySound3D("tick", engine::Vector3{0, 0, 3}, 1, 10, false, true);
  Step(40);  // 0.8 s: past the 0.5 s clip, looping
  ASSERT_EQ(mgr.audioList().size(), 1u);
  ASSERT_EQ(mgr.audio3DList().size(), 1u);
  // Copies of the shared records are kept, because the lists drop theirs when the sounds end.
  auto flat = mgr.audioList().front();
  auto placed = mgr.audio3DList().front();
  EXPECT_EQ(placed->audioSourceCom()->transform().position().z, 3.0f);

  // A positioned looping sound that stopped playing stays while its loop is on.
  placed->audioSourceCom()->Stop();
  Step(3);
  EXPECT_EQ(mgr.audio3DList().size(), 1u);

  mgr.StopAudioByAudioInfo(flat);
  mgr.StopAudioByAudioInfo(placed);
  // The call ends the loop at once but leaves the removal to the next frame, so the source can
  // still be read through the record here.
  EXPECT_FALSE(flat->audioSourceCom()->loop());
  Step();
  EXPECT_TRUE(mgr.audioList().empty());
  EXPECT_TRUE(mgr.audio3DList().empty());
  // Flat and positioned sounds share one count per name, so both endings have to be subtracted.
  EXPECT_EQ(mgr.SoundCount("tick"), 0);
  EXPECT_EQ(host::CSceneObjectPoolMgr::Instance()->GetPool("soundObject")->count(), 2)
      << "both players are back in the pool";
}

TEST_F(AudioMgrTest, FollowingSoundMovesWithItsTargetAndStaysWhenItIsDestroyed) {
  auto& mgr = Mgr();
  engine::SceneObject& target = engine::SceneObject::Create("target");
  target.transform().setPosition({1, 2, 3});
  // The sound loops, so it cannot finish during the test, and only the target's movement and
  // destruction affect it.
  auto info = mgr.PlaySound3D("tick", &target.transform(), 1, 10, false, true);
  ASSERT_NE(info, nullptr);
  engine::AudioSource* source = info->audioSourceCom();
  EXPECT_EQ(source->transform().position().x, 1.0f) << "placed at once";
  EXPECT_EQ(source->spatialBlend(), 1.0f);
  EXPECT_EQ(source->rolloffMode(), engine::RolloffMode::Custom);
  EXPECT_EQ(source->minDistance(), 1.0f);
  EXPECT_EQ(source->maxDistance(), 10.0f);
  target.transform().setPosition({5, 0, 0});
  Step();
  EXPECT_EQ(source->transform().position().x, 5.0f);
  engine::Destroy(&target);
  Step(2);
  // With its target destroyed the sound keeps the last position it followed, x = 5, and goes on
  // playing.
  EXPECT_EQ(source->transform().position().x, 5.0f);
  EXPECT_EQ(mgr.audio3DList().size(), 1u);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioMgrTest, FlatSoundFinishesByItsClipsLength) {
  auto& mgr = Mgr();
  mgr.PlaySound("click", false, false);
  ASSERT_EQ(mgr.audioList().size(), 1u);
  auto info = mgr.audioList().front();
  EXPECT_EQ(info->audioSourceCom()->sceneObject().name(), "click");
  EXPECT_EQ(info->audioSourceCom()->transform().parent(), mgr.soundRoot());
  int frames = 0;
  // The bound of 100 frames turns a sound that never finishes into a failed check, not an endless
  // loop.
  while (!mgr.audioList().empty() && frames < 100) {
    Step();
    ++frames;
  }
  // 0.1 s: it ends in the 5th frame's mix; the step of the 6th finishes it.
  EXPECT_EQ(frames, 6);
  // An id of -1 marks a record that has gone back to its pool.
  EXPECT_EQ(info->id(), -1);
  EXPECT_EQ(mgr.SoundCount("click"), 0);
}

TEST_F(AudioMgrTest, BrokenClipIsOneErrorLineAndNoSound) {
  auto& mgr = Mgr();
  LogCapture log;
  // This bundle exists but its bytes are not audio, while "missing" further down has no bundle at
  // all.
  mgr.PlaySound("broken", false, false);
  engine::SceneObject& target = engine::SceneObject::Create("target");
  EXPECT_EQ(mgr.PlaySound3D("broken", &target.transform(), 1, 10, false, false), nullptr);
  mgr.PlaySound("missing", false, false);
  Step();
  EXPECT_TRUE(mgr.audioList().empty());
  EXPECT_TRUE(mgr.audio3DList().empty());
  // The broken clip is asked for twice, flat and positioned, and still gives one line.
  EXPECT_EQ(log.Count("audio broken"), 1u);
}

// While nothing plays the manager sits the frame's Update out; a sound started after a long
// idle brings it back, finishes by its length and is counted down, and the manager rests again.
TEST_F(AudioMgrTest, SoundAfterALongIdleStillFinishesAndIsCountedDown) {
  auto& mgr = Mgr();
  // One second of silence is long enough for the manager to stop asking for Update.
  Step(50);
  EXPECT_FALSE(mgr.wantsFrameCall(engine::FrameCall::Update));
  for (const bool positioned : {false, true}) {
    if (positioned) {
      mgr.PlaySound3D("click", engine::Vector3{0, 0, 2}, 1, 10, false, false);
    } else {
      mgr.PlaySound("click", false, false);
    }
    // Starting a sound must ask for Update before the next frame; otherwise nothing would notice
    // the end of the sound and its count would stay at 1.
    EXPECT_TRUE(mgr.wantsFrameCall(engine::FrameCall::Update)) << positioned;
    EXPECT_EQ(mgr.SoundCount("click"), 1) << positioned;
    int frames = 0;
    while (mgr.audioList().size() + mgr.audio3DList().size() > 0 && frames < 100) {
      Step();
      ++frames;
    }
    EXPECT_EQ(frames, 6) << positioned;
    EXPECT_EQ(mgr.SoundCount("click"), 0) << positioned;
    // The single idle player serves both rounds, so the pool is back at 1 each time and does not
    // grow.
    EXPECT_EQ(host::CSceneObjectPoolMgr::Instance()->GetPool("soundObject")->count(), 1);
    Step(20);
    EXPECT_FALSE(mgr.wantsFrameCall(engine::FrameCall::Update)) << positioned;
  }
}

// A script component on a sound's player that stops every sound when the player is first put
// away.
class StopAllWhenParked : public engine::Component {
 public:
  void OnDisable() override {
    if (!m_Done) {
      // Set before the call, so that being disabled again while the sounds are destroyed, or on a
      // later trip to the pool, does not start another round.
      m_Done = true;
      host::CAudioMgr::Instance()->DestroyAllSounds();
    }
  }

 private:
  bool m_Done = false;
};

// Finishing a sound can run callbacks that empty the lists under the per-frame walk.
TEST_F(AudioMgrTest, FinishingASoundMayStopEveryOtherSound) {
  auto& mgr = Mgr();
  mgr.PlaySound("tick", false, false);
  mgr.PlaySound3D("tick", engine::Vector3{0, 0, 2}, 1, 10, false, false);
  mgr.PlaySound("tick", false, false);
  mgr.PlaySound("click", false, false);  // the first to end, and the last in its list
  mgr.audioList().back()->audioSourceCom()->sceneObject().AddComponent<StopAllWhenParked>();
  // Six frames are 0.12 s: the click of 0.1 s is finished in the sixth, while the ticks of 0.5 s
  // are still playing and can end only through DestroyAllSounds.
  Step(6);
  EXPECT_TRUE(mgr.audioList().empty());
  EXPECT_TRUE(mgr.audio3DList().empty());
  // The three ticks are counted down once each, although they are removed from inside the
  // manager's own walk over the lists.
  EXPECT_EQ(mgr.SoundCount("tick"), 0);
  EXPECT_EQ(host::CSceneObjectPoolMgr::Instance()->GetPool("soundObject")->count(), 4)
      << "every player is back in the pool";
}

}  // namespace
