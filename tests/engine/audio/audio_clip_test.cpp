// Clips as bundles deliver them: short ones decoded whole, long ones streamed while they play,
// broken files refused at load with one error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/audio_clip.h"
#include "engine/assets/bundle.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/base/base.h"
#include "engine/loop/runtime.h"
#include "tests/support/audio_fixture.h"
#include "tests/support/bundle_fixture.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using morna_test::AudioBytes;
using morna_test::AudioEntry;
using morna_test::LogCapture;
using morna_test::ScratchDir;
using morna_test::WriteAudioBundle;

// The test framework builds a new fixture for each test, so each one writes its bundle to a
// scratch directory of its own.
class AudioClipTest : public morna_test::NullAudioTest {
 protected:
  // Writes the entries as a bundle and opens it again from disk. A failed open comes back as null,
  // which the tests check before they load anything.
  std::shared_ptr<Bundle> OpenBundle(const std::vector<AudioEntry>& entries) {
    WriteAudioBundle(m_Dir.path() / "sound_test", "sound_test", entries);
    return Bundle::Open(m_Dir.path() / "sound_test").value_or(nullptr);
  }
  // As a member it outlives the bundle pointers that the test bodies hold as locals.
  ScratchDir m_Dir;
};

TEST_F(AudioClipTest, LongClipsStreamAndShortOnesDecodeWhole) {
  // 12 s at 8 kHz is past the streaming threshold; 1 s is not. Stored and compressed entries
  // both stream.
  auto bundle = OpenBundle({{"long", "long.ogg", AudioBytes("ogg", 1, 8000, 12 * 8000)},
                            {"packed", "packed.wav", AudioBytes("wav", 1, 8000, 11 * 8000), true},
                            {"short", "short.ogg", AudioBytes("ogg", 2, 8000, 8000)}});
  ASSERT_NE(bundle, nullptr);
  auto longClip = bundle->LoadAsset<AudioClip>("long");
  auto packed = bundle->LoadAsset<AudioClip>("packed");
  auto shortClip = bundle->LoadAsset<AudioClip>("short");
  ASSERT_NE(longClip, nullptr);
  ASSERT_NE(packed, nullptr);
  ASSERT_NE(shortClip, nullptr);
  EXPECT_TRUE(longClip->streamed());
  EXPECT_TRUE(longClip->data().empty()) << "a streamed clip keeps no PCM";
  // The length is known although no PCM is kept: 12 * 8000 frames at 8000 Hz make 12 s.
  EXPECT_NEAR(longClip->length(), 12.0, 1e-6);
  EXPECT_TRUE(packed->streamed());
  EXPECT_FALSE(shortClip->streamed());
  EXPECT_EQ(shortClip->channels(), 2);
  // The data holds interleaved samples, not frames: 8000 frames of two channels are 16000 floats.
  EXPECT_EQ(shortClip->data().size(), 2u * 8000u);

  // The streamed clip plays all the way through and then ends, as an in-memory one does.
  for (const auto& clip : {longClip, packed}) {
    SceneObject& o = SceneObject::Create("player");
    auto& source = o.AddComponent<AudioSource>();
    source.setClip(clip);
    source.Play();
    NullAudioDevice* device = Audio().nullDevice();
    ASSERT_NE(device, nullptr);
    // Without the reset the peak of the first clip would still stand, and a silent second clip
    // would pass.
    device->ResetPeak();
    double played = 0;
    // The limit of 20 s lies past both clips and ends the loop if a sound never finishes.
    while (source.isPlaying() && played < 20) {
      Runtime::Step(0.25);
      played += 0.25;
    }
    // Time is counted in steps of 0.25 s, so 12 s is 48 steps and 11 s is 44. The tolerance of 0.3
    // lets the end be seen one step early or late.
    EXPECT_NEAR(played, clip->length(), 0.3) << clip->name();
    EXPECT_NEAR(device->peak(), 0.5f, 0.05f) << clip->name() << ": the tone came through";
    engine::Destroy(&o);
  }
}

TEST_F(AudioClipTest, StreamedClipLoopsUntilStopped) {
  auto bundle = OpenBundle({{"music", "music.ogg", AudioBytes("ogg", 1, 8000, 11 * 8000)}});
  ASSERT_NE(bundle, nullptr);
  SceneObject& o = SceneObject::Create("player");
  auto& source = o.AddComponent<AudioSource>();
  source.setClip(bundle->LoadAsset<AudioClip>("music"));
  source.setLoop(true);
  source.Play();
  for (int i = 0; i < 100; ++i) {  // 25 s: more than twice round
    Runtime::Step(0.25);
  }
  EXPECT_TRUE(source.isPlaying());
  // time() is the place within the clip, not the total played: two rounds of 11 s are taken off
  // the 25 s, which leaves 3 s.
  EXPECT_NEAR(source.time(), 25.0 - 22.0, 0.3);
  source.Stop();
  // No frame is stepped in between, so the source must report the stop from the call on.
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioClipTest, BrokenFilesAreRefusedAtLoadWithOneErrorLine) {
  // Half of the bytes are cut away, so the file starts as a real one does and then ends too early.
  std::string truncated = AudioBytes("ogg", 1, 8000, 8000);
  truncated.resize(truncated.size() / 2);
  // A WAV file made with zero frames: well formed, but with nothing to play.
  std::string headerOnly = AudioBytes("wav", 1, 8000, 0);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text", "this is not a sound at all"},
      {"cut", truncated},
      {"empty", ""},
      {"silent", headerOnly},
  };
  std::vector<AudioEntry> entries;
  for (const auto& c : cases) {
    entries.push_back({c.name, std::string(c.name) + ".wav", c.bytes});
  }
  // All the broken entries share one bundle, which must still open. The refusal belongs to loading
  // the single asset, not to opening the bundle.
  auto bundle = OpenBundle(entries);
  ASSERT_NE(bundle, nullptr);
  for (const auto& c : cases) {
    // A new capture for each case, so the counts below cover these two loads and nothing earlier.
    LogCapture log;
    EXPECT_EQ(bundle->LoadAsset<AudioClip>(c.name), nullptr) << c.name;
    // The second load must fail as the first did, but without logging again; the count of one
    // below covers both loads.
    EXPECT_EQ(bundle->LoadAsset<AudioClip>(c.name), nullptr) << c.name;
    EXPECT_EQ(log.Count(std::string("audio ") + c.name), 1u) << c.name;
    // The whole capture holds one line, so no other message may come along with the error.
    EXPECT_EQ(log.sink().Size(), 1u) << c.name;
  }
}

}  // namespace
}  // namespace engine
