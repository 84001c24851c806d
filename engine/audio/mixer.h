// Mixer: sums the playing voices into interleaved stereo float frames at the output rate. It
// resamples each clip (linear interpolation, clip rate times pitch), applies each voice's left
// and right gains (ramped over one block when they change, so steps do not click), and clips
// the sum softly: values up to kSoftClipThreshold pass unchanged, louder ones bend towards 1
// instead of wrapping or cutting flat.
//
// Threads: the main thread pushes commands (Push) and reads the voices' progress (position,
// endedGeneration); the audio thread calls Render. Render takes no lock and allocates
// nothing: voices, the command queue and the progress counters are all made up front.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/spsc_queue.h"

namespace engine {

class StreamBuffer;

enum class MixerOp : std::uint8_t { Start, Update, Seek, Stop };

struct MixerCommand {
  MixerOp op = MixerOp::Update;
  int voice = 0;
  std::uint32_t generation = 0;  // which playback of the voice slot this is for
  // Start: the samples (kept alive by the sender until the playback has ended), or a stream.
  const float* pcm = nullptr;
  std::int64_t frames = 0;
  int channels = 1;
  int rate = 44100;
  StreamBuffer* stream = nullptr;
  // Start and Update:
  float gainLeft = 1;
  float gainRight = 1;
  float pitch = 1;
  bool loop = false;
  bool paused = false;
  // Start and Seek: the first clip frame.
  std::int64_t position = 0;
};

class Mixer {
 public:
  static constexpr int kMaxVoices = 2048;
  static constexpr float kSoftClipThreshold = 0.8f;
  static constexpr float kMaxPitch = 3.0f;
  static constexpr float kMaxStep = 64.0f;

  explicit Mixer(int outputRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int outputRate() const { return m_OutputRate; }

  // ---- main thread ----
  // False when the queue is full; the caller keeps the command and tries again later.
  bool Push(const MixerCommand& command) { return m_Commands.Push(command); }
  // The clip frame a voice has reached.
  std::int64_t position(int voice) const {
    return m_Positions[voice].load(std::memory_order_acquire);
  }
  // The generation of the voice slot's last playback that has ended (by its end or a Stop).
  // Inline: the audio system asks it for every playing voice on every frame.
  std::uint32_t endedGeneration(int voice) const {
    return m_Ended[voice].load(std::memory_order_acquire);
  }

  // ---- audio thread ----
  // Applies the queued commands, then writes `frames` stereo frames to `out`.
  void Render(float* out, int frames);

  // The soft clipper on one value.
  static float SoftClip(float x);

 private:
  struct Voice;
  void Apply(const MixerCommand& command);
  void End(int index);
  void RenderVoice(Voice& voice, float* out, int frames);
  void RenderStream(Voice& voice, float* out, int frames);

  int m_OutputRate;
  SpscQueue<MixerCommand> m_Commands;
  // Voices are made as commands first name them (capacity kMaxVoices, reserved at start, so it
  // never moves): the slots a game never plays take no memory.
  std::vector<Voice> m_Voices;
  std::vector<int> m_Active;  // indices of playing voices; capacity kMaxVoices, never grows
  std::unique_ptr<std::atomic<std::int64_t>[]> m_Positions;
  std::unique_ptr<std::atomic<std::uint32_t>[]> m_Ended;
};

}  // namespace engine
