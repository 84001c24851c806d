// NullAudioDevice: renders the mix on the main thread, as much of it as the game's frame time
// covers, and keeps only its loudest value (and, when asked, the samples themselves, for
// tests). Playback therefore advances with the game's frames: with a fixed frame time every
// run plays out the same.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_device.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kBlockFrames = 1024;

  NullAudioDevice();
  AudioBackend backend() const override { return AudioBackend::Null; }
  int rate() const override { return kRate; }
  void Start(Mixer& mixer) override { m_Mixer = &mixer; }
  // Inline, so that the frequent frame too short for a whole output frame costs a compare for
  // a caller that holds this type (AudioSystem does).
  void Advance(double seconds, const std::function<void()>& refill) override {
    if (m_Mixer == nullptr || !(seconds > 0)) {
      return;
    }
    m_Carry += seconds * kRate;
    if (m_Carry + kCarryTolerance >= 1.0) {
      RenderCarry(refill);
    }
  }

  // Stereo frames rendered so far.
  std::int64_t renderedFrames() const { return m_Rendered; }
  // The largest magnitude of any sample rendered since the last reset.
  float peak() const { return m_Peak; }
  void ResetPeak() { m_Peak = 0; }
  // Keeps every rendered sample (interleaved stereo) from now on.
  void setCapture(bool capture) { m_Capture = capture; }
  const std::vector<float>& captured() const { return m_Captured; }

 private:
  // The carry is rounded down to whole frames with this much slack, so that frame times that
  // add up to a whole frame in decimal do not fall one short in binary.
  static constexpr double kCarryTolerance = 1e-9;
  // Renders the whole frames of the carry (at least one is due).
  void RenderCarry(const std::function<void()>& refill);

  Mixer* m_Mixer = nullptr;
  std::vector<float> m_Block;
  std::vector<float> m_Captured;
  double m_Carry = 0;  // frame time not yet rendered, in frames
  std::int64_t m_Rendered = 0;
  float m_Peak = 0;
  bool m_Capture = false;
};

}  // namespace engine
