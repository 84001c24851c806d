// Writes the sample game's sounds into the folder given as the only argument, so that no
// binary audio lives in the repository: audio/theme.ogg, a sine melody (12 s, long enough to
// be streamed), and two clicks, audio/click.wav and audio/pop.wav.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

bool Write(const std::filesystem::path& file, int format, const std::vector<float>& samples) {
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = kRate;
  info.format = format;
  SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
  if (sf == nullptr) {
    std::fprintf(stderr, "sound_maker: %s: %s\n", file.c_str(), sf_strerror(nullptr));
    return false;
  }
  const auto written = sf_writef_float(sf, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(sf);
  return written == static_cast<sf_count_t>(samples.size());
}

// A pentatonic tune of quarter-second notes at amplitude 0.5, each note faded in and out
// over 10 ms so that the joins do not click.
std::vector<float> Melody() {
  const double notes[] = {440.0, 523.25, 587.33, 659.25, 783.99, 659.25, 587.33, 523.25};
  const int noteFrames = kRate / 4;
  const int fade = kRate / 100;
  std::vector<float> out;
  for (int n = 0; n < 48; ++n) {  // 48 notes of 0.25 s
    const double hertz = notes[n % 8];
    for (int i = 0; i < noteFrames; ++i) {
      const double envelope = std::min(
          {1.0, static_cast<double>(i) / fade, static_cast<double>(noteFrames - i) / fade});
      out.push_back(static_cast<float>(0.5 * envelope * std::sin(2 * kPi * hertz * i / kRate)));
    }
  }
  return out;
}

// A short decaying tone burst.
std::vector<float> Click(double hertz, double seconds, double decay) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    out[i] = static_cast<float>(0.6 * std::exp(-t * decay) * std::sin(2 * kPi * hertz * t));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_maker FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "audio";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const bool ok =
      Write(folder / "theme.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, Melody()) &&
      Write(folder / "click.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Click(1800, 0.05, 120)) &&
      Write(folder / "pop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, Click(600, 0.08, 60));
  return ok ? 0 : 1;
}
