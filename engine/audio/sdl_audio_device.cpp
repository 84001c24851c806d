#include "engine/audio/sdl_audio_device.h"

#include <cstring>

#include "engine/audio/mixer.h"
#include "engine/sdl/sdl_library.h"

namespace engine {

Result<std::unique_ptr<SdlAudioDevice>> SdlAudioDevice::Open() {
  const Result<const SdlLibrary*> library = SdlLibrary::Get();
  if (!library) {
    return Fail("SDL audio cannot start (" + library.error() + ")");
  }
  const SdlLibrary& sdl = **library;
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return Fail(std::string("SDL audio cannot start (") + sdl.GetError() + ")");
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(0, 0));
  want.userdata = device.get();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id =
      sdl.OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    std::string reason = sdl.GetError();
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    return Fail("no SDL audio device (" + reason + ")");
  }
  device->m_Device = id;
  device->m_Rate = have.freq;
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (m_Device == 0) {
    return;  // never opened
  }
  // Opened, so the library is loaded.
  const SdlLibrary& sdl = **SdlLibrary::Get();
  sdl.CloseAudioDevice(m_Device);  // waits for a running callback to return
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Start(Mixer& mixer) {
  // The device is still paused, so SDL's thread does not call back yet; unpausing publishes
  // the pointer to it.
  m_Mixer = &mixer;
  (*SdlLibrary::Get())->PauseAudioDevice(m_Device, 0);
}

void SdlAudioDevice::Advance(double, const std::function<void()>& refill) {
  if (refill) {
    refill();  // streams are decoded on the main thread and buffered ahead of the audio thread
  }
}

// SDL's audio thread. The device is paused until Start has set the mixer.
void SdlAudioDevice::Callback(void* user, std::uint8_t* stream, int length) {
  auto* self = static_cast<SdlAudioDevice*>(user);
  const int frames = length / static_cast<int>(2 * sizeof(float));
  if (self->m_Mixer == nullptr) {
    std::memset(stream, 0, static_cast<std::size_t>(length));
    return;
  }
  self->m_Mixer->Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
