// AudioSystem: all audio state of an engine context in one object, reached through Audio(): the
// output device, the mixer, the voice slots of the playing sources, the streamed clips' decoders
// and the listeners. Main thread only, apart from the mixer's audio thread (mixer.h).
//
// Once per frame, after late update, Update hands the frame's commands to the mixer: starts,
// stops and pauses that sources asked for, and each playing source's gains from its volume and
// its place relative to the listener. It also refills the buffers of streamed clips and, on the
// null device, renders the frame's worth of audio. The first use opens the back end chosen
// with Configure (the null device unless told otherwise).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/base/ref.h"
#include "engine/math/vector3.h"

namespace engine {

class AudioSource;
class AudioListener;
class NullAudioDevice;
class SoundFile;
class StreamBuffer;

class AudioSystem {
 public:
  AudioSystem();
  ~AudioSystem();
  // The device is handed a refill callback that points back here, so the system stays put.
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The back end the next Open uses.
  void Configure(AudioBackend backend) { m_Wanted = backend; }
  // Opens the configured back end, ending whatever plays on the current one. SDL output that
  // cannot open is replaced by the null device, with one warning line.
  void Open();
  bool isOpen() const { return m_Device != nullptr; }
  AudioBackend backend() const;
  int outputRate() const;
  // The device when it is the null device (tests read its output), else nullptr.
  NullAudioDevice* nullDevice() const { return m_NullDevice; }

  // The frame step (see the file comment). dt: the frame's unscaled time.
  void Update(double dt);

  // Ends every sound, closes the device and forgets the listeners; the next use opens again.
  void Reset();

  // Sources being played right now (voice slots in use).
  std::size_t voicesInUse() const { return m_Busy.size(); }
  // Commands handed to the mixer so far (starts, stops, seeks and parameter updates).
  std::uint64_t commandsSent() const { return m_CommandsSent; }

  // ---- for AudioSource and AudioListener ----
  void Play(AudioSource& source);
  void Stop(AudioSource& source);
  void SetPaused(AudioSource& source, bool paused);
  void Seek(AudioSource& source, double seconds);
  bool IsLive(const AudioSource& source) const;
  double Time(const AudioSource& source) const;
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);

 private:
  struct Pose;
  struct Slot;

  void EnsureOpen();
  void InstallHook();
  Pose ListenerPose() const;
  // The mixer parameters of `source` heard at `at` by a listener at `ears` (the places count
  // for a positioned source only).
  MixerCommand ParamsFor(const AudioSource& source, Vector3 at, const Pose& ears) const;
  void SendChanges(Slot& slot, int voice, const AudioSource& source, std::optional<Pose>& ears);
  void Release(int voice);
  void RefillStreams();
  void Flush();

  AudioBackend m_Wanted = AudioBackend::Null;
  std::unique_ptr<AudioDevice> m_Device;
  NullAudioDevice* m_NullDevice = nullptr;  // m_Device when it is the null device
  std::unique_ptr<Mixer> m_Mixer;
  std::vector<Slot> m_Slots;  // grown as voices are first handed out; never moves (reserved)
  std::vector<int> m_Free;    // free voice slots
  std::vector<int> m_Busy;    // voice slots in use
  std::vector<MixerCommand> m_Pending;
  std::uint64_t m_CommandsSent = 0;
  std::function<void()> m_Refill;  // RefillStreams, made once for the device's Advance
  std::vector<Ref<AudioListener>> m_Listeners;
};

// The audio system of the current engine context.
AudioSystem& Audio();

}  // namespace engine
