// AudioDevice: where the mixer's output goes. Two back ends share this interface: the null
// device (null_audio_device.h), which renders on the main thread as the game's frames pass and
// throws the samples away (deterministic, for headless runs and tests), and SDL audio output
// (sdl_audio_device.h), whose own thread pulls the samples.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

class Mixer;

enum class AudioBackend { Null, Sdl };

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual AudioBackend backend() const = 0;
  // Output frames per second.
  virtual int rate() const = 0;
  // Connects the mixer and starts the output; the mixer outlives the device.
  virtual void Start(Mixer& mixer) = 0;
  // Once per frame on the main thread, with the frame's time. The null device renders that
  // much audio here, calling `refill` between blocks so that streamed clips keep up; a device
  // with its own thread does nothing.
  virtual void Advance(double seconds, const std::function<void()>& refill) = 0;
};

}  // namespace engine
