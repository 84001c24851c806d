// AudioClip: a sound (WAV, OGG Vorbis or FLAC) with its channel count, sample rate and length
// in seconds. A short clip is decoded at load into interleaved float PCM samples; a clip longer
// than kStreamAboveSeconds that comes from a bundle keeps only where it lies and is decoded
// block by block while it plays (OpenStream), so a long music track costs its decode buffers,
// not its whole PCM.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/sound_file.h"
#include "engine/common/result.h"

namespace engine {

// The bundle archive and the entry a clip was read from.
struct AudioClipOrigin {
  std::filesystem::path archive;
  std::string entry;
};

class AudioClip : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Audio;
  // Clips from a bundle that last longer than this are streamed.
  static constexpr double kStreamAboveSeconds = 10.0;

  // A clip from samples in memory: `data` holds frames * channels interleaved values (a size
  // that is not a multiple of `channels`, or channels/frequency below 1, throws
  // std::invalid_argument).
  AudioClip(std::string name, int channels, int frequency, std::vector<float> data);

  // Decodes WAV, OGG or FLAC bytes. With an origin, a clip longer than kStreamAboveSeconds is
  // only checked and described, and streamed from the origin when played. A file that holds no
  // samples, or whose data ends early, fails.
  static Result<std::shared_ptr<AudioClip>> Decode(
      std::string name, std::span<const std::uint8_t> bytes,
      const std::optional<AudioClipOrigin>& origin = {});

  int channels() const { return m_Channels; }
  // Sample frames per second.
  int frequency() const { return m_Frequency; }
  // Sample frames (one value per channel each).
  std::int64_t samples() const { return m_Frames; }
  // Seconds: samples / frequency.
  double length() const;
  // Interleaved samples, nominally -1..1; empty for a streamed clip and once unloaded.
  std::span<const float> data() const;
  // The same samples, shared: a player keeps them alive while it plays, even past Unload.
  std::shared_ptr<const std::vector<float>> pcm() const { return m_Pcm; }

  bool streamed() const { return m_Origin.has_value(); }
  // A decoder positioned at the first frame, for one playback of a streamed clip. Fails for a
  // clip held in memory, once unloaded, or when the bundle file cannot be read any more.
  Result<std::unique_ptr<SoundFile>> OpenStream() const;

 protected:
  void ReleaseData() override;

 private:
  struct Streamed {};
  AudioClip(Streamed, std::string name, int channels, int frequency, std::int64_t frames,
            AudioClipOrigin origin);

  int m_Channels = 1;
  int m_Frequency = 44100;
  std::int64_t m_Frames = 0;
  std::shared_ptr<const std::vector<float>> m_Pcm;
  std::optional<AudioClipOrigin> m_Origin;
};

}  // namespace engine
