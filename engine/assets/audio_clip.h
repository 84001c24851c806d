// AudioClip: decoded sound (WAV, OGG Vorbis or FLAC) as interleaved float PCM samples, with its
// channel count, sample rate and length in seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/common/result.h"

namespace engine {

class AudioClip : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Audio;

  // A clip from samples in memory: `data` holds frames * channels interleaved values (a size
  // that is not a multiple of `channels`, or channels/frequency below 1, throws
  // std::invalid_argument).
  AudioClip(std::string name, int channels, int frequency, std::vector<float> data);

  // Decodes WAV, OGG or FLAC bytes.
  static Result<std::shared_ptr<AudioClip>> Decode(std::string name,
                                                   std::span<const std::uint8_t> bytes);

  int channels() const { return m_Channels; }
  // Sample frames per second.
  int frequency() const { return m_Frequency; }
  // Sample frames (one value per channel each).
  std::int64_t samples() const;
  // Seconds: samples / frequency.
  double length() const;
  // Interleaved samples, nominally -1..1; empty once unloaded.
  std::span<const float> data() const { return m_Data; }

 protected:
  void ReleaseData() override { std::vector<float>().swap(m_Data); }

 private:
  int m_Channels = 1;
  int m_Frequency = 44100;
  std::vector<float> m_Data;
};

}  // namespace engine
