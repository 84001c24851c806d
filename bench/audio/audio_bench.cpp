// Audio hot paths: mixing many positioned looping sources into 48 kHz stereo (the mixer alone,
// and the whole per-frame path with its spatial gains), and decoding a three-minute Ogg track,
// next to libsndfile's own sndfile-convert of the same file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/audio_clip.h"
#include "engine/assets/sound_file.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/audio/null_audio_device.h"
#include "engine/base/base.h"
#include "engine/loop/runtime.h"
#include "tests/support/audio_fixture.h"
#include "tests/support/bundle_fixture.h"

namespace {

constexpr int kOutputRate = 48000;
constexpr int kBlock = 1024;

std::vector<float> Tone(int frames, int rate, double hertz) {
  std::vector<float> s(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    s[static_cast<std::size_t>(i)] =
        0.01f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hertz * i / rate));
  }
  return s;
}

// The mixer alone: 256 looping mono 44.1 kHz voices with their own gains and pitches, one
// second of 48 kHz stereo per iteration.
void BM_Mix256PositionedLoopingSources(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  engine::Mixer mixer(kOutputRate);
  std::vector<std::vector<float>> clips;
  for (int v = 0; v < 8; ++v) {
    clips.push_back(Tone(44100 + v * 997, 44100, 220.0 + 55 * v));
  }
  for (int v = 0; v < voices; ++v) {
    const auto& pcm = clips[static_cast<std::size_t>(v % 8)];
    engine::MixerCommand start;
    start.op = engine::MixerOp::Start;
    start.voice = v;
    start.generation = 1;
    start.pcm = pcm.data();
    start.frames = static_cast<std::int64_t>(pcm.size());
    start.rate = 44100;
    start.loop = true;
    start.pitch = 0.9f + 0.001f * static_cast<float>(v);
    start.gainLeft = 0.2f + 0.003f * static_cast<float>(v % 100);
    start.gainRight = 0.9f - 0.003f * static_cast<float>(v % 100);
    mixer.Push(start);
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (int done = 0; done < kOutputRate; done += kBlock) {
      mixer.Render(out.data(), kBlock);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Each iteration is one second of audio, so the time column is the CPU time per second of
  // audio; this counter is the time per source and output frame (in seconds: "n" is ns).
  state.counters["per_source_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * voices * kOutputRate,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix256PositionedLoopingSources)->Arg(256)->Unit(benchmark::kMillisecond);

// The whole path on the null device: 256 positioned looping sources circling the listener,
// each frame's spatial gains worked out and handed on, then mixed; 60 frames (one second)
// per iteration.
void BM_AudioSystem256MovingSources(benchmark::State& state) {
  engine::Runtime::Reset();
  morna_test::ResetAudio();
  auto clip = std::make_shared<engine::AudioClip>("tone", 1, 44100, Tone(44100, 44100, 330));
  std::vector<engine::AudioSource*> sources;
  for (int v = 0; v < 256; ++v) {
    engine::SceneObject& o = engine::SceneObject::Create("source");
    auto& s = o.AddComponent<engine::AudioSource>();
    s.setClip(clip);
    s.setLoop(true);
    s.setSpatialBlend(1);
    s.setRolloffMode(engine::RolloffMode::Custom);
    s.setMinDistance(1);
    s.setMaxDistance(50);
    s.Play();
    sources.push_back(&s);
  }
  engine::Audio().Update(0);
  double t = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < 60; ++frame) {
      t += 1.0 / 60;
      for (std::size_t v = 0; v < sources.size(); ++v) {
        const double a = t + static_cast<double>(v) * 0.1;
        sources[v]->transform().setPosition(
            {static_cast<float>(10 * std::cos(a)), 0, static_cast<float>(10 * std::sin(a))});
      }
      engine::Audio().Update(1.0 / 60);
    }
  }
  engine::Runtime::Reset();
  engine::Audio().Reset();
}
BENCHMARK(BM_AudioSystem256MovingSources)->Unit(benchmark::kMillisecond);

// A three-minute stereo Ogg track, written once.
const std::filesystem::path& ThreeMinuteOgg() {
  static const std::filesystem::path file = [] {
    const auto path = std::filesystem::temp_directory_path() / "morna_bench_3min.ogg";
    if (!std::filesystem::exists(path)) {
      std::ofstream(path, std::ios::binary) << morna_test::AudioBytes("ogg", 2, 44100, 180 * 44100);
    }
    return path;
  }();
  return file;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decoded whole, as a short clip is at load.
void BM_DecodeThreeMinuteOgg(benchmark::State& state) {
  const std::string bytes = ReadAll(ThreeMinuteOgg());
  for (auto _ : state) {
    auto clip = engine::AudioClip::Decode(
        "track", {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (!clip) {
      state.SkipWithError(clip.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(clip->get()->data().data());
  }
}
BENCHMARK(BM_DecodeThreeMinuteOgg)->Unit(benchmark::kMillisecond);

// Decoded block by block into a small buffer, as a streamed clip is while it plays.
void BM_StreamThreeMinuteOgg(benchmark::State& state) {
  const std::string bytes = ReadAll(ThreeMinuteOgg());
  std::vector<float> block(2 * 4096);
  for (auto _ : state) {
    auto file = engine::SoundFile::Open(engine::SoundBytes::FromMemory(bytes));
    if (!file) {
      state.SkipWithError(file.error().c_str());
      return;
    }
    std::int64_t frames = 0;
    while (const std::int64_t n = (*file)->Read(block, 4096)) {
      frames += n;
    }
    benchmark::DoNotOptimize(frames);
  }
}
BENCHMARK(BM_StreamThreeMinuteOgg)->Unit(benchmark::kMillisecond);

// libsndfile's own command line on the same file, to a float WAV in the temporary folder
// (skipped where sndfile-programs is not installed).
void BM_SndfileConvertThreeMinuteOgg(benchmark::State& state) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "morna_bench_3min.wav";
  const std::string command = "sndfile-convert -float32 " + ThreeMinuteOgg().string() + " " +
                              out.string() + " >/dev/null 2>&1";
  if (std::system("command -v sndfile-convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("sndfile-convert is not installed");
    return;
  }
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sndfile-convert failed");
      return;
    }
  }
  std::filesystem::remove(out);
}
BENCHMARK(BM_SndfileConvertThreeMinuteOgg)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
