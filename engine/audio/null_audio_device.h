// NullAudioDevice: renders the mix on the main thread, as much of it as the game's frame time
// covers, and keeps only its loudest value (and, when asked, the samples themselves, for
// tests). Playback therefore advances with the game's frames: with a fixed frame time every
// run plays out the same.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

class NullAudioDevice : public AudioDevice {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kBlockFrames = 1024;

  NullAudioDevice();
  AudioBackend backend() const override { return AudioBackend::Null; }
  int rate() const override { return kRate; }
  void Start(Mixer& mixer) override { m_Mixer = &mixer; }
  void Advance(double seconds, const std::function<void()>& refill) override;

  // Stereo frames rendered so far.
  std::int64_t renderedFrames() const { return m_Rendered; }
  // The largest magnitude of any sample rendered since the last reset.
  float peak() const { return m_Peak; }
  void ResetPeak() { m_Peak = 0; }
  // Keeps every rendered sample (interleaved stereo) from now on.
  void setCapture(bool capture) { m_Capture = capture; }
  const std::vector<float>& captured() const { return m_Captured; }

 private:
  Mixer* m_Mixer = nullptr;
  std::vector<float> m_Block;
  std::vector<float> m_Captured;
  double m_Carry = 0;  // frame time not yet rendered, in frames
  std::int64_t m_Rendered = 0;
  float m_Peak = 0;
  bool m_Capture = false;
};

}  // namespace engine
