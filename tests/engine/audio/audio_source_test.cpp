// Sources in the frame loop on the null device: finishing by the clip's length, pausing,
// volume, and positioned sounds heard from the listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/base/base.h"
#include "engine/loop/runtime.h"
#include "tests/support/audio_fixture.h"
#include "tests/support/log_capture.h"

namespace engine {
namespace {

// A mono sine whose amplitude is the peak expected at full gain. The frame count is cut to a whole
// number: 0.25 s at 22050 Hz is 5512.5, so 5512 frames.
std::shared_ptr<AudioClip> Tone(double seconds, float amplitude = 0.5f, int rate = 22050) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> s(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    s[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 *
                                                   static_cast<double>(i) / rate));
  }
  return std::make_shared<AudioClip>("tone", 1, rate, std::move(s));
}

// Tests set up a source with MakeSource and listen with PlayFrames, which runs the real frame loop
// and reads back what the null device was given.
class AudioSourceTest : public morna_test::NullAudioTest {
 protected:
  // The source belongs to its scene object, so the reference holds until that object is destroyed.
  // Tests that go through several cases destroy it themselves.
  static AudioSource& MakeSource(std::shared_ptr<AudioClip> clip, Vector3 at = {0, 0, 0}) {
    SceneObject& o = SceneObject::Create("source");
    o.transform().setPosition(at);
    auto& s = o.AddComponent<AudioSource>();
    s.setClip(std::move(clip));
    return s;
  }
  // The peaks of the left and right channel over `frames` game frames of 20 ms.
  static std::pair<float, float> PlayFrames(int frames) {
    NullAudioDevice* device = Audio().nullDevice();
    device->setCapture(true);
    // The captured samples pile up over calls. Remembering where this call begins keeps louder
    // sound from earlier frames out of the peaks.
    const std::size_t from = device->captured().size();
    for (int i = 0; i < frames; ++i) {
      Runtime::Step(0.02);
    }
    float left = 0, right = 0;
    const std::vector<float>& out = device->captured();
    // Samples are interleaved, left at even places and right at odd ones.
    for (std::size_t i = from; i + 1 < out.size(); i += 2) {
      left = std::max(left, std::fabs(out[i]));
      right = std::max(right, std::fabs(out[i + 1]));
    }
    return {left, right};
  }
};

TEST_F(AudioSourceTest, SoundEndsWhenItsClipHasPlayedOut) {
  AudioSource& s = MakeSource(Tone(0.25));
  s.Play();
  EXPECT_TRUE(s.isPlaying()) << "playing from the call on";
  int frames = 0;
  // The limit of 100 frames, 2 s, keeps a sound that never ends from hanging the test.
  while (s.isPlaying() && frames < 100) {
    Runtime::Step(0.02);
    ++frames;
  }
  EXPECT_EQ(frames, 13) << "0.25 s at 20 ms per frame ends in the 13th frame";
  // A frame of 20 ms is 960 output frames at 48 kHz. The last game frame is rendered in full
  // although the clip ends halfway through it.
  EXPECT_EQ(Audio().nullDevice()->renderedFrames(), 13 * 960);
  // The slot may be given back one frame later than isPlaying turns false.
  Runtime::Step(0.02);
  EXPECT_EQ(Audio().voicesInUse(), 0u) << "the voice slot is given back";
}

// Every voice can play at once (the mixer makes its voices as they are first used); one sound
// more is refused with a warning; all of them end and give their voice back.
TEST_F(AudioSourceTest, EveryVoicePlaysAtOnceAndOneMoreIsRefused) {
  morna_test::LogCapture log;
  // The very low amplitude keeps the sum of many voices small but above zero. At 50 ms the clip is
  // still sounding after two frames and is over in the third.
  std::shared_ptr<AudioClip> clip = Tone(0.05, 0.0001f);
  std::vector<AudioSource*> sources;
  // The loop runs up to and including kMaxVoices, so it makes one source more than there are
  // voices. The last one is the one refused.
  for (int i = 0; i <= Mixer::kMaxVoices; ++i) {
    sources.push_back(&MakeSource(clip));
    sources.back()->Play();
  }
  EXPECT_EQ(Audio().voicesInUse(), static_cast<std::size_t>(Mixer::kMaxVoices));
  EXPECT_TRUE(sources[Mixer::kMaxVoices - 1]->isPlaying());
  EXPECT_FALSE(sources[Mixer::kMaxVoices]->isPlaying());
  EXPECT_EQ(log.Count("sounds play already; tone does not start"), 1u);
  const auto [left, right] = PlayFrames(2);
  EXPECT_GT(left, 0.0f) << "the voices are mixed";
  EXPECT_GT(right, 0.0f);
  // Six frames have now run, 120 ms in all, well past the end of the 50 ms clip.
  PlayFrames(4);
  EXPECT_EQ(Audio().voicesInUse(), 0u);
  EXPECT_TRUE(std::none_of(sources.begin(), sources.end(),
                           [](const AudioSource* s) { return s->isPlaying(); }));
}

TEST_F(AudioSourceTest, PauseHoldsTheTimeAndLoopingKeepsPlaying) {
  AudioSource& s = MakeSource(Tone(0.5));
  s.setLoop(true);
  s.Play();
  PlayFrames(10);
  // Ten frames of 20 ms.
  EXPECT_NEAR(s.time(), 0.2, 0.01);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  PlayFrames(10);
  // The tolerance is wider than before the pause: it leaves room for one more frame of 0.02 s.
  EXPECT_NEAR(s.time(), 0.2, 0.025);
  s.UnPause();
  PlayFrames(30);  // 0.6 s more: round the 0.5 s clip
  EXPECT_TRUE(s.isPlaying());
  // 0.2 s before the pause and 0.6 s after it make 0.8 s, which is 0.3 s into the second round.
  EXPECT_NEAR(s.time(), 0.3, 0.03);
  s.sceneObject().SetActive(false);
  // Checked without stepping a frame, so the sound must count as stopped as soon as the object is
  // inactive.
  EXPECT_FALSE(s.isPlaying()) << "deactivating the object stops its sound";
}

TEST_F(AudioSourceTest, VolumeAndMuteScaleTheOutput) {
  // The expected peak is the tone's amplitude of 0.5 times the volume, or zero when muted,
  // whatever the volume.
  const struct {
    float volume;
    bool mute;
    float peak;
  } cases[] = {{1.0f, false, 0.5f}, {0.5f, false, 0.25f}, {1.0f, true, 0.0f}};
  for (const auto& c : cases) {
    AudioSource& s = MakeSource(Tone(1.0));
    s.setVolume(c.volume);
    s.setMute(c.mute);
    s.Play();
    const auto [left, right] = PlayFrames(10);
    EXPECT_NEAR(left, c.peak, 0.01f) << c.volume << " " << c.mute;
    EXPECT_NEAR(right, c.peak, 0.01f) << c.volume << " " << c.mute;
    engine::Destroy(&s.sceneObject());
    // Two frames let the destroyed source fall silent; otherwise its sound would be mixed into the
    // peaks of the next case.
    PlayFrames(2);
  }
}

TEST_F(AudioSourceTest, NonFiniteSettingsAndPlacesAreSilenceNotNoise) {
  const float nan = std::nanf("");
  AudioSource& s = MakeSource(Tone(1.0), {nan, 0, 0});
  s.setVolume(nan);
  s.setPitch(std::numeric_limits<float>::infinity());
  s.setMinDistance(nan);
  // Fully positioned, so the NaN place really enters the gains.
  s.setSpatialBlend(1);
  s.setTime(nan);
  // Values that are not finite are refused by the setters, and the earlier 1.0 stays.
  EXPECT_EQ(s.volume(), 1.0f);
  EXPECT_EQ(s.pitch(), 1.0f);
  s.Play();
  const auto [left, right] = PlayFrames(5);
  EXPECT_EQ(left, 0.0f) << "a source at NaN is not heard";
  EXPECT_EQ(right, 0.0f);
  // A valid place must bring the sound back while it plays, so the NaN may not linger in any gain.
  // Straight ahead at distance 1 both ears get the full 0.5.
  s.sceneObject().transform().setPosition({0, 0, 1});
  const auto [l2, r2] = PlayFrames(5);
  EXPECT_NEAR(l2, 0.5f, 0.01f);
  EXPECT_NEAR(r2, 0.5f, 0.01f);
}

TEST_F(AudioSourceTest, PositionedSoundsFallOffWithDistanceAndPanByDirection) {
  SceneObject& ears = SceneObject::Create("ears");
  ears.AddComponent<AudioListener>();
  // Expected peaks are the tone's 0.5 times the distance gain. Logarithmic at 4 gives 1/4, so
  // 0.125; linear at 6 gives (11 - 6) / 10, so 0.25. Straight ahead both ears get the whole of it,
  // and directly to one side the far ear gets none.
  const struct {
    Vector3 at;
    RolloffMode mode;
    float left, right;
  } cases[] = {
      // Logarithmic: min/d; linear: 1 at min to 0 at max (here 1..11).
      {{0, 0, 1}, RolloffMode::Logarithmic, 0.5f, 0.5f},
      {{0, 0, 4}, RolloffMode::Logarithmic, 0.125f, 0.125f},
      {{0, 0, 6}, RolloffMode::Linear, 0.25f, 0.25f},
      {{0, 0, 20}, RolloffMode::Linear, 0.0f, 0.0f},
      // At the listener's right: the left ear hears nothing.
      {{2, 0, 0}, RolloffMode::Logarithmic, 0.0f, 0.25f},
      {{-1, 0, 0}, RolloffMode::Linear, 0.5f, 0.0f},
  };
  for (const auto& c : cases) {
    AudioSource& s = MakeSource(Tone(1.0), c.at);
    s.setSpatialBlend(1);
    s.setRolloffMode(c.mode);
    s.setMinDistance(1);
    s.setMaxDistance(11);
    s.Play();
    const auto [left, right] = PlayFrames(10);
    EXPECT_NEAR(left, c.left, 0.01f) << c.at.ToString();
    EXPECT_NEAR(right, c.right, 0.01f) << c.at.ToString();
    engine::Destroy(&s.sceneObject());
    // The old source has to be gone from the mix before the next place is measured.
    PlayFrames(2);
  }
  // Turning the listener round swaps the ears.
  ears.transform().setRotation(Quaternion::Euler(0, 180, 0));
  // The rolloff is left at its defaults here, and the expected 0.25 is again 0.5 times 1/2 for
  // distance 2, now in the other ear.
  AudioSource& s = MakeSource(Tone(1.0), {2, 0, 0});
  s.setSpatialBlend(1);
  s.Play();
  const auto [left, right] = PlayFrames(10);
  EXPECT_NEAR(left, 0.25f, 0.01f);
  EXPECT_NEAR(right, 0.0f, 0.01f);
}

TEST(AudioRolloffTest, CustomCurveRunsFromMinimumToMaximumDistance) {
  const RolloffCurve curve = RolloffCurve::Default();
  // Closer than the minimum distance the gain stays at 1 and does not rise further.
  EXPECT_EQ(RolloffGain(RolloffMode::Custom, curve, 0.5f, 1, 11), 1.0f);
  EXPECT_NEAR(RolloffGain(RolloffMode::Custom, curve, 2, 1, 11), 0.5f, 1e-6f);
  EXPECT_EQ(RolloffGain(RolloffMode::Custom, curve, 11, 1, 11), 0.0f);
  // Past the maximum the curve's end value holds, so the gain remains 0.
  EXPECT_EQ(RolloffGain(RolloffMode::Custom, curve, 50, 1, 11), 0.0f);
  // With a single key there is nothing to interpolate, and 0.7 applies at distance 5 as elsewhere.
  const RolloffCurve flat{{{0.0f, 0.7f}}};
  EXPECT_EQ(RolloffGain(RolloffMode::Custom, flat, 5, 1, 11), 0.7f);
  // Half blended: half the flat gain plus half the distance gain.
  const StereoGains half = SourceGains(1.0f, 0.5f, 0.0f, 0.0f);
  // The last two arguments are 0, so the distance half adds nothing and 1.0 * 0.5 is left for each
  // ear.
  EXPECT_EQ(half.left, 0.5f);
  EXPECT_EQ(half.right, 0.5f);
}

}  // namespace
}  // namespace engine
