// SdlAudioDevice: SDL2 audio output. SDL's audio thread calls the mixer for every buffer it
// needs; the main thread only queues commands, so it never waits for that thread.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/common/result.h"

namespace engine {

class SdlAudioDevice : public AudioDevice {
 public:
  // Opens the default output (48 kHz stereo float asked for; SDL converts to what the device
  // takes, and a different rate is accepted and mixed to). Fails with SDL's reason.
  static Result<std::unique_ptr<SdlAudioDevice>> Open();
  ~SdlAudioDevice() override;

  AudioBackend backend() const override { return AudioBackend::Sdl; }
  int rate() const override { return m_Rate; }
  void Start(Mixer& mixer) override;
  void Advance(double, const std::function<void()>& refill) override;

 private:
  SdlAudioDevice(std::uint32_t device, int rate) : m_Device(device), m_Rate(rate) {}
  static void Callback(void* user, std::uint8_t* stream, int length);

  std::uint32_t m_Device;
  int m_Rate;
  Mixer* m_Mixer = nullptr;
};

}  // namespace engine
