// Shared set-up of the audio-manager tests: a bundle root holding "sound_…" and "music_…"
// bundles of generated tones (and one broken file), a fresh engine on the null audio device,
// and frames of a fixed 20 ms.
#pragma once

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/assets/bundle.h"
#include "engine/audio/audio_system.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "host/core/host_context.h"
#include "host/resource/scene_object_pool.h"
#include "host/services/audio_mgr.h"
#include "tests/support/audio_fixture.h"
#include "tests/support/bundle_fixture.h"
#include "tests/support/scratch_dir.h"

namespace morna_test {

class AudioMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::CSingletonProperty<host::CSceneObjectPoolMgr>::Dispose();
    ResetAudio();
    engine::Application::setPersistentDataPath(m_Dir.path() / "storage");
    m_Root = m_Dir.path() / "storage" / "morna";
    // click: 0.1 s; tick: 0.5 s; music: 1 s each.
    Sound("sound_click", "click", AudioBytes("wav", 1, 22050, 2205));
    Sound("sound_tick", "tick", AudioBytes("ogg", 1, 22050, 11025));
    Sound("music_calm", "calm", AudioBytes("ogg", 2, 44100, 44100));
    Sound("music_storm", "storm", AudioBytes("ogg", 2, 44100, 44100));
    Sound("sound_broken", "broken", "RIFF, but not a sound");
    Mgr().Init();
  }
  void TearDown() override { host::CSingletonProperty<host::CSceneObjectPoolMgr>::Dispose(); }
  void Sound(const std::string& bundle, const std::string& name, const std::string& bytes) {
    WriteAudioBundle(m_Root / bundle, bundle, {{name, name + ".snd", bytes}});
  }
  static host::CAudioMgr& Mgr() { return *host::CAudioMgr::Instance(); }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::Runtime::Step(0.02);
    }
  }

  ScratchDir m_Dir;  // first: it outlives the contexts' teardown
  engine::Context m_Context;
  host::HostContext m_HostContext;
  fs::path m_Root;
};

}  // namespace morna_test
