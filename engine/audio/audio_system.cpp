#include "engine/audio/audio_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_device.h"
#include "engine/audio/sdl_audio_device.h"
#include "engine/audio/stream_buffer.h"
#include "engine/base/transform.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/render/camera.h"

namespace engine {
namespace {

// Seconds of a streamed clip decoded ahead of the mixer.
constexpr double kStreamAheadSeconds = 1.0;
// The buffer is sized for at most this rate: a header can claim any.
constexpr int kMaxStreamRate = 192000;
// A settings version no source reaches: what a voice has heard right after its start.
constexpr std::uint64_t kNothingHeard = ~std::uint64_t{0};

}  // namespace

struct AudioSystem::Pose {
  Vector3 position{0, 0, 0};
  Quaternion rotation = Quaternion::Identity();
};

struct AudioSystem::Slot {
  std::uint32_t generation = 0;
  Ref<AudioSource> source;
  std::shared_ptr<const std::vector<float>> pcm;
  std::unique_ptr<SoundFile> decoder;
  std::unique_ptr<StreamBuffer> stream;
  bool streamLoop = false;
  MixerCommand sent;  // the last parameters handed to the mixer
  // What the last parameters were worked out from (ParamsFor reads nothing else): the
  // source's settings version and, for a positioned source, where it and the listener were.
  std::uint64_t heardSettings = kNothingHeard;
  Vector3 heardAt{0, 0, 0};
  Pose heardEars;
};

namespace {

// Places compare bit for bit: a NaN equals itself and -0 differs from 0, so inputs that count
// as unchanged give exactly the parameters worked out last time.
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

AudioSystem::AudioSystem() : m_Refill([this] { RefillStreams(); }) {
  m_Slots.reserve(Mixer::kMaxVoices);
}

AudioSystem::~AudioSystem() = default;

namespace {

// The audio of one engine context: its end closes the device before anything else goes.
struct AudioState {
  AudioSystem system;
  void Shutdown() { system.Reset(); }
};

void UpdateAudio() {
  Audio().Update(Time::unscaledDeltaTime());
}

}  // namespace

AudioSystem& Audio() {
  return HotState<AudioState>::Get().system;
}

void AudioSystem::Open() {
  Reset();
  if (m_Wanted == AudioBackend::Sdl) {
    Result<std::unique_ptr<SdlAudioDevice>> sdl = SdlAudioDevice::Open();
    if (sdl) {
      m_Device = std::move(*sdl);
    } else {
      log::Warning("audio: " + sdl.error() + "; playing on the null device");
    }
  }
  if (!m_Device) {
    auto null = std::make_unique<NullAudioDevice>();
    m_NullDevice = null.get();
    m_Device = std::move(null);
  }
  m_Mixer = std::make_unique<Mixer>(m_Device->rate());
  m_Free.clear();
  for (int i = Mixer::kMaxVoices - 1; i >= 0; --i) {
    m_Free.push_back(i);
  }
  m_Device->Start(*m_Mixer);
  InstallHook();
}

void AudioSystem::InstallHook() {
  Runtime::EnsureHook(FramePhase::AfterLateUpdate, &UpdateAudio);
}

void AudioSystem::EnsureOpen() {
  if (!m_Device) {
    Open();
  }
  InstallHook();
}

AudioBackend AudioSystem::backend() const {
  return m_Device ? m_Device->backend() : m_Wanted;
}

int AudioSystem::outputRate() const {
  return m_Device ? m_Device->rate() : NullAudioDevice::kRate;
}

void AudioSystem::Reset() {
  // Closing the device first stops SDL's thread, so nothing reads the slots' samples any more.
  m_NullDevice = nullptr;
  m_Device.reset();
  for (int voice : m_Busy) {
    Release(voice);
  }
  m_Busy.clear();
  m_Pending.clear();
  m_Mixer.reset();
  m_Listeners.clear();
}

AudioSystem::Pose AudioSystem::ListenerPose() const {
  for (auto it = m_Listeners.rbegin(); it != m_Listeners.rend(); ++it) {
    if (const AudioListener* ears = it->get(); ears != nullptr && !ears->isDestroyed()) {
      return {ears->transform().position(), ears->transform().rotation()};
    }
  }
  if (const Camera* camera = Camera::main(); camera != nullptr) {
    return {camera->transform().position(), camera->transform().rotation()};
  }
  return {};
}

MixerCommand AudioSystem::ParamsFor(const AudioSource& source, Vector3 at, const Pose& ears) const {
  MixerCommand c;
  c.op = MixerOp::Update;
  float distanceGain = 1;
  float pan = 0;
  if (source.m_SpatialBlend > 0) {
    const Vector3 d{at.x - ears.position.x, at.y - ears.position.y, at.z - ears.position.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    distanceGain = RolloffGain(source.m_RolloffMode, source.m_CustomCurve, distance,
                               source.m_MinDistance, source.m_MaxDistance);
    pan = PanTowards(ears.position, ears.rotation, at);
  }
  const StereoGains gains =
      SourceGains(source.m_Mute ? 0.0f : source.m_Volume, source.m_SpatialBlend, distanceGain, pan);
  // A position that is not finite (a script can place anything anywhere) is silence.
  c.gainLeft = std::isfinite(gains.left) ? gains.left : 0.0f;
  c.gainRight = std::isfinite(gains.right) ? gains.right : 0.0f;
  c.pitch = source.m_Pitch;
  c.loop = source.m_Loop;
  c.paused = source.m_Paused;
  return c;
}

void AudioSystem::Play(AudioSource& source) {
  EnsureOpen();
  Stop(source);
  const std::shared_ptr<AudioClip>& clip = source.m_Clip;
  if (!clip || clip->isUnloaded()) {
    return;
  }
  if (m_Free.empty()) {
    log::Warning(fmt::format("audio: {} sounds play already; {} does not start", Mixer::kMaxVoices,
                             clip->name()));
    return;
  }
  const int voice = m_Free.back();
  if (static_cast<std::size_t>(voice) >= m_Slots.size()) {
    m_Slots.resize(static_cast<std::size_t>(voice) + 1);  // within the reserved capacity
  }
  Slot& slot = m_Slots[static_cast<std::size_t>(voice)];
  MixerCommand start = ParamsFor(
      source, source.m_SpatialBlend > 0 ? source.transform().position() : Vector3{0, 0, 0},
      ListenerPose());
  start.op = MixerOp::Start;
  start.voice = voice;
  start.channels = clip->channels();
  start.rate = clip->frequency();
  start.frames = clip->samples();
  if (clip->streamed()) {
    Result<std::unique_ptr<SoundFile>> decoder = clip->OpenStream();
    if (!decoder) {
      log::Error(fmt::format("audio clip {}: {}", clip->name(), decoder.error()));
      return;
    }
    slot.decoder = std::move(*decoder);
    slot.stream = std::make_unique<StreamBuffer>(
        clip->channels(), static_cast<std::int64_t>(kStreamAheadSeconds *
                                                    std::min(clip->frequency(), kMaxStreamRate)) +
                              1);
    slot.streamLoop = source.m_Loop;
    start.stream = slot.stream.get();
  } else {
    slot.pcm = clip->pcm();
    if (!slot.pcm || slot.pcm->empty()) {
      return;
    }
    start.pcm = slot.pcm->data();
  }
  m_Free.pop_back();
  m_Busy.push_back(voice);
  slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  slot.source = &source;
  slot.sent = start;
  slot.heardSettings = kNothingHeard;
  start.generation = slot.generation;
  source.m_Voice = voice;
  source.m_Generation = slot.generation;
  source.SetPausedFlag(false);
  if (slot.stream) {
    RefillStreams();
  }
  m_Pending.push_back(start);
}

void AudioSystem::Stop(AudioSource& source) {
  if (source.m_Voice < 0) {
    return;
  }
  MixerCommand stop;
  stop.op = MixerOp::Stop;
  stop.voice = source.m_Voice;
  stop.generation = source.m_Generation;
  m_Pending.push_back(stop);
  Slot& slot = m_Slots[static_cast<std::size_t>(source.m_Voice)];
  if (slot.source.get() == &source) {
    slot.source.reset();  // released once the mixer confirms the end
  }
  source.m_Voice = -1;
  source.SetPausedFlag(false);
}

void AudioSystem::SetPaused(AudioSource& source, bool paused) {
  if (IsLive(source)) {
    source.SetPausedFlag(paused);
  }
}

void AudioSystem::Seek(AudioSource& source, double seconds) {
  if (!IsLive(source) || !source.m_Clip) {
    return;
  }
  MixerCommand seek;
  seek.op = MixerOp::Seek;
  seek.voice = source.m_Voice;
  seek.generation = source.m_Generation;
  seek.position = static_cast<std::int64_t>(std::max(0.0, seconds) * source.m_Clip->frequency());
  m_Pending.push_back(seek);
}

bool AudioSystem::IsLive(const AudioSource& source) const {
  if (source.m_Voice < 0 || !m_Mixer) {
    return false;
  }
  return m_Mixer->endedGeneration(source.m_Voice) != source.m_Generation;
}

double AudioSystem::Time(const AudioSource& source) const {
  if (!IsLive(source) || !source.m_Clip) {
    return 0.0;
  }
  return static_cast<double>(m_Mixer->position(source.m_Voice)) / source.m_Clip->frequency();
}

void AudioSystem::AddListener(AudioListener& listener) {
  RemoveListener(listener);
  m_Listeners.emplace_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
  std::erase_if(m_Listeners, [&](const Ref<AudioListener>& l) {
    return l.get() == nullptr || l.get() == &listener;
  });
}

void AudioSystem::Release(int voice) {
  Slot& slot = m_Slots[static_cast<std::size_t>(voice)];
  if (AudioSource* source = slot.source.get();
      source != nullptr && source->m_Voice == voice && source->m_Generation == slot.generation) {
    source->m_Voice = -1;
    source->SetPausedFlag(false);
  }
  slot.source.reset();
  slot.pcm.reset();
  slot.stream.reset();
  slot.decoder.reset();
  m_Free.push_back(voice);  // the caller takes it out of m_Busy
}

void AudioSystem::RefillStreams() {
  for (int voice : m_Busy) {
    Slot& slot = m_Slots[static_cast<std::size_t>(voice)];
    if (!slot.stream || slot.stream->ended()) {
      continue;
    }
    bool rewound = false;
    while (slot.stream->writable() > 0) {
      std::span<float> region = slot.stream->WriteRegion();
      const std::int64_t frames = slot.decoder->Read(
          region, static_cast<std::int64_t>(region.size()) / slot.stream->channels());
      if (frames > 0) {
        slot.stream->Commit(frames);
        rewound = false;
        continue;
      }
      // At the end: a looping clip starts over (once per pass, so an empty file cannot spin).
      if (slot.decoder->failed() || !slot.streamLoop || rewound || !slot.decoder->Rewind()) {
        if (slot.decoder->failed()) {
          log::Error("audio: a streamed clip cannot be decoded (" + slot.decoder->error() + ")");
        }
        slot.stream->MarkEnded();
        break;
      }
      rewound = true;
    }
  }
}

void AudioSystem::Flush() {
  if (m_Pending.empty()) {
    return;
  }
  std::size_t sent = 0;
  while (sent < m_Pending.size() && m_Mixer->Push(m_Pending[sent])) {
    ++sent;
  }
  m_CommandsSent += sent;
  m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(sent));
}

void AudioSystem::SendChanges(Slot& slot, int voice, const AudioSource& source,
                              std::optional<Pose>& ears) {
  // Nothing the parameters are made from has changed: they are what was worked out last time,
  // which the mixer has already.
  const bool unchanged = slot.heardSettings == source.m_SettingsVersion;
  if (source.m_SpatialBlend > 0) {
    if (!ears) {
      ears = ListenerPose();
    }
    const Vector3 at = source.transform().position();
    static_assert(sizeof(Pose) == 7 * sizeof(float), "a pose compares as its seven floats");
    if (unchanged && SameBits(slot.heardAt, at) && SameBits(slot.heardEars, *ears)) {
      return;
    }
    slot.heardAt = at;
    slot.heardEars = *ears;
  } else if (unchanged) {
    return;
  }
  slot.heardSettings = source.m_SettingsVersion;
  MixerCommand update = ParamsFor(source, slot.heardAt, slot.heardEars);
  update.voice = voice;
  update.generation = slot.generation;
  slot.streamLoop = update.loop;
  if (update.gainLeft != slot.sent.gainLeft || update.gainRight != slot.sent.gainRight ||
      update.pitch != slot.sent.pitch || update.loop != slot.sent.loop ||
      update.paused != slot.sent.paused) {
    m_Pending.push_back(update);
    slot.sent = update;
  }
}

void AudioSystem::Update(double dt) {
  if (!m_Device) {
    Open();  // which installs the hook that calls this; when it is that hook, it is there
  }
  // The listener is looked for only when a spatial source needs it: plain sounds and music
  // ignore where it is.
  std::optional<Pose> ears;
  for (std::size_t i = 0; i < m_Busy.size();) {
    const int voice = m_Busy[i];
    Slot& slot = m_Slots[static_cast<std::size_t>(voice)];
    if (m_Mixer->endedGeneration(voice) == slot.generation) {
      Release(voice);
      m_Busy[i] = m_Busy.back();
      m_Busy.pop_back();
      continue;
    }
    // A flat source whose settings are as they were has nothing new for the mixer (checked
    // here, so that an idle voice costs no call).
    if (const AudioSource* source = slot.source.get();
        source != nullptr &&
        (source->m_SpatialBlend > 0 || slot.heardSettings != source->m_SettingsVersion)) {
      SendChanges(slot, voice, *source, ears);
    }
    ++i;
  }
  Flush();
  if (m_NullDevice != nullptr) {
    m_NullDevice->Advance(dt, m_Refill);  // its type is known: the check for work is inline
  } else {
    m_Device->Advance(dt, m_Refill);
  }
}

}  // namespace engine
