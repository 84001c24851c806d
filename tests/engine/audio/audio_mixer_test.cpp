// The mixer on its own: resampling, gains, the soft clipper, loops and ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/mixer.h"

namespace engine {
namespace {

// The output rate of the mixers in these tests. Clips made at this rate and played at pitch 1
// advance one clip frame per output frame.
constexpr int kRate = 48000;

// One channel, starting at phase zero, so copies started together add up in phase.
std::vector<float> Sine(int frames, int rate, double hertz, float amplitude) {
  std::vector<float> s(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    s[static_cast<std::size_t>(i)] =
        amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hertz * i / rate));
  }
  return s;
}

// The command carries a bare pointer to the samples, so pcm must outlive the playback; never pass
// a temporary. The size serves as the frame count because the clips here are mono. Generation 1 is
// what the tests later look for in endedGeneration.
MixerCommand Start(int voice, const std::vector<float>& pcm, int rate, float gain = 1) {
  MixerCommand c;
  c.op = MixerOp::Start;
  c.voice = voice;
  c.generation = 1;
  c.pcm = pcm.data();
  c.frames = static_cast<std::int64_t>(pcm.size());
  c.rate = rate;
  c.gainLeft = c.gainRight = gain;
  return c;
}

// Renders `frames` frames in blocks of 512; the peak of each channel.
std::pair<float, float> RenderPeaks(Mixer& mixer, int frames) {
  // Room for 512 stereo frames, left and right interleaved.
  std::vector<float> out(1024);
  float left = 0, right = 0;
  // Whole blocks are rendered, so the count is rounded up: 4096 is 8 blocks exactly, while 12512
  // becomes 25 blocks or 12800 frames.
  for (int done = 0; done < frames; done += 512) {
    mixer.Render(out.data(), 512);
    for (int i = 0; i < 512; ++i) {
      left = std::max(left, std::fabs(out[static_cast<std::size_t>(2 * i)]));
      right = std::max(right, std::fabs(out[static_cast<std::size_t>(2 * i + 1)]));
    }
  }
  return {left, right};
}

TEST(AudioMixerTest, SoftClipperPassesQuietValuesAndBendsLoudOnes) {
  // Up to and including the threshold the value comes back unchanged, hence the exact comparison.
  for (float x : {0.0f, 0.3f, -0.5f, Mixer::kSoftClipThreshold, -Mixer::kSoftClipThreshold}) {
    EXPECT_EQ(Mixer::SoftClip(x), x);
  }
  EXPECT_LT(Mixer::SoftClip(1.0f), 1.0f);
  EXPECT_GT(Mixer::SoftClip(1.0f), Mixer::SoftClip(0.9f));
  // Starting from the threshold also catches a drop at the point where the bend begins.
  float previous = Mixer::kSoftClipThreshold;
  for (float x : {0.85f, 1.0f, 1.5f, 4.0f, 100.0f}) {
    const float y = Mixer::SoftClip(x);
    // Equal values are allowed, so inputs as large as 4 and 100 may both come out as full scale.
    EXPECT_GE(y, previous) << x << ": never falling";
    EXPECT_LE(y, 1.0f) << x << ": never past full scale";
    EXPECT_EQ(Mixer::SoftClip(-x), -y) << x;
    previous = y;
  }
}

TEST(AudioMixerTest, ResamplesToTheOutputRateAndEndsAtTheClipsLength) {
  // Half a second at 8 kHz lasts half a second at 48 kHz; at pitch 2 a quarter.
  for (const float pitch : {1.0f, 2.0f}) {
    Mixer mixer(kRate);
    const std::vector<float> pcm = Sine(4000, 8000, 200, 0.5f);
    MixerCommand start = Start(3, pcm, 8000);
    start.pitch = pitch;
    ASSERT_TRUE(mixer.Push(start));
    // Blocks of 480 frames are 10 ms, so the end is seen to within 10 ms. The tolerance of 0.011 s
    // below covers one such block.
    std::vector<float> out(2 * 480);
    int rendered = 0;
    // The second condition stops the loop after one second of output if the voice never ends.
    while (mixer.endedGeneration(3) != 1 && rendered < kRate) {
      mixer.Render(out.data(), 480);
      rendered += 480;
    }
    EXPECT_NEAR(rendered / static_cast<double>(kRate), 0.5 / pitch, 0.011) << pitch;
  }
}

TEST(AudioMixerTest, GainsScaleEachChannelAndSumsAreSoftClipped) {
  // One second of sound, far more than the 4096 frames rendered below, so no voice ends while its
  // peak is measured.
  const std::vector<float> pcm = Sine(kRate, kRate, 300, 0.5f);
  {
    Mixer mixer(kRate);
    MixerCommand start = Start(0, pcm, kRate);
    start.gainLeft = 0.5f;
    start.gainRight = 1.0f;
    ASSERT_TRUE(mixer.Push(start));
    const auto [left, right] = RenderPeaks(mixer, 4096);
    EXPECT_NEAR(left, 0.25f, 0.01f);
    EXPECT_NEAR(right, 0.5f, 0.01f);
  }
  {
    // Four loud voices in phase: far past 1, yet bounded by the clipper.
    Mixer mixer(kRate);
    // Each voice peaks at 0.5, so the four sum to 2.0 before clipping.
    for (int v = 0; v < 4; ++v) {
      ASSERT_TRUE(mixer.Push(Start(v, pcm, kRate, 1.0f)));
    }
    const auto [left, right] = RenderPeaks(mixer, 4096);
    EXPECT_GT(left, Mixer::kSoftClipThreshold);
    EXPECT_LT(left, 1.0f);
    EXPECT_LT(right, 1.0f);
  }
}

TEST(AudioMixerTest, LoopingVoicesWrapUntilStoppedAndStaleCommandsAreIgnored) {
  Mixer mixer(kRate);
  const std::vector<float> pcm = Sine(4800, kRate, 500, 0.5f);  // 0.1 s
  MixerCommand start = Start(7, pcm, kRate);
  start.loop = true;
  ASSERT_TRUE(mixer.Push(start));
  // Renders 12800 frames, about 2.7 rounds of the 4800-frame clip, so the voice has wrapped twice
  // by now.
  RenderPeaks(mixer, kRate / 4 + 512);
  EXPECT_NE(mixer.endedGeneration(7), 1u);
  EXPECT_LT(mixer.position(7), 4800);

  MixerCommand staleStop;
  staleStop.op = MixerOp::Stop;
  staleStop.voice = 7;
  staleStop.generation = 2;  // a later playback of the slot: not this one
  ASSERT_TRUE(mixer.Push(staleStop));
  // Pushing only queues the command. The mixer has to render before its effect, or the lack of
  // one, can be seen.
  RenderPeaks(mixer, 512);
  EXPECT_NE(mixer.endedGeneration(7), 1u);

  MixerCommand stop = staleStop;
  // Now the generation matches the one Start gave, so the same command takes hold.
  stop.generation = 1;
  ASSERT_TRUE(mixer.Push(stop));
  const auto [left, right] = RenderPeaks(mixer, 512);
  EXPECT_EQ(mixer.endedGeneration(7), 1u);
  // The stop is applied before the block is mixed: not one sample of the voice remains in it.
  EXPECT_EQ(left, 0.0f);
  EXPECT_EQ(right, 0.0f);
}

TEST(AudioMixerTest, PausedVoicesHoldTheirPlace) {
  Mixer mixer(kRate);
  const std::vector<float> pcm = Sine(kRate, kRate, 500, 0.5f);
  ASSERT_TRUE(mixer.Push(Start(1, pcm, kRate)));
  RenderPeaks(mixer, 4096);
  MixerCommand pause;
  pause.op = MixerOp::Update;
  pause.voice = 1;
  pause.generation = 1;
  pause.paused = true;
  ASSERT_TRUE(mixer.Push(pause));
  // One block lets the mixer take up the pause before the held position is read.
  RenderPeaks(mixer, 512);
  const std::int64_t held = mixer.position(1);
  const auto [left, right] = RenderPeaks(mixer, 4096);
  EXPECT_EQ(mixer.position(1), held);
  EXPECT_EQ(left, 0.0f);
  pause.paused = false;
  ASSERT_TRUE(mixer.Push(pause));
  RenderPeaks(mixer, 512);
  // The voice goes on from exactly where it was held. With equal rates and pitch 1, one block of
  // output moves it by 512 clip frames.
  EXPECT_EQ(mixer.position(1), held + 512);
}

}  // namespace
}  // namespace engine
