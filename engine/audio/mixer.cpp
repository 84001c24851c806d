#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/stream_buffer.h"

namespace engine {
namespace {

constexpr int kFractionBits = 32;
constexpr std::uint64_t kOne = std::uint64_t{1} << kFractionBits;
constexpr float kFractionScale = 1.0f / static_cast<float>(kOne);
// The interpolation weight from the top 24 bits of the fraction: an int32 to float conversion
// is one instruction, an unsigned 64-bit one is not.
constexpr float kWeightScale = 1.0f / static_cast<float>(1 << 24);

inline float Weight(std::uint64_t pos) {
  return static_cast<float>(static_cast<std::int32_t>((pos >> 8) & 0xffffff)) * kWeightScale;
}

// The hot loop: `run` output frames whose interpolation partner lies inside the clip, added to
// `out` with gains moving by their steps. kChannels is the clip's channel count (1 or 2). The
// gains are worked out from the frame number rather than stepped, so that no floating-point
// add chains one frame to the next (its latency, not the arithmetic, would set the pace).
template <int kChannels>
void MixRun(const float* __restrict pcm, float* __restrict out, int run, std::uint64_t& pos,
            std::uint64_t step, float& gl, float& gr, float stepLeft, float stepRight) {
  std::uint64_t p = pos;
  const float l0 = gl, r0 = gr;
  const bool ramp = stepLeft != 0.0f || stepRight != 0.0f;
  for (int k = 0; k < run; ++k) {
    const std::size_t idx = static_cast<std::size_t>(p >> 32) * kChannels;
    const float w = Weight(p);
    const float kf = static_cast<float>(k);
    const float l = ramp ? l0 + kf * stepLeft : l0;
    const float r = ramp ? r0 + kf * stepRight : r0;
    if constexpr (kChannels == 1) {
      const float a = pcm[idx];
      const float s = a + (pcm[idx + 1] - a) * w;
      out[2 * k] += s * l;
      out[2 * k + 1] += s * r;
    } else {
      const float a = pcm[idx];
      const float b = pcm[idx + 1];
      out[2 * k] += (a + (pcm[idx + 2] - a) * w) * l;
      out[2 * k + 1] += (b + (pcm[idx + 3] - b) * w) * r;
    }
    p += step;
  }
  pos = p;
  gl = l0 + static_cast<float>(run) * stepLeft;
  gr = r0 + static_cast<float>(run) * stepRight;
}

// The same for clips of more than two channels: the first two are heard.
void MixRunWide(const float* pcm, int stride, float* out, int run, std::uint64_t& pos,
                std::uint64_t step, float& gl, float& gr, float stepLeft, float stepRight) {
  for (int k = 0; k < run; ++k) {
    const std::size_t idx = static_cast<std::size_t>(pos >> 32) * static_cast<std::size_t>(stride);
    const float w = Weight(pos);
    const std::size_t next = idx + static_cast<std::size_t>(stride);
    out[2 * k] += (pcm[idx] + (pcm[next] - pcm[idx]) * w) * gl;
    out[2 * k + 1] += (pcm[idx + 1] + (pcm[next + 1] - pcm[idx + 1]) * w) * gr;
    gl += stepLeft;
    gr += stepRight;
    pos += step;
  }
}

}  // namespace

struct Mixer::Voice {
  bool active = false;
  std::uint32_t generation = 0;
  const float* pcm = nullptr;
  std::int64_t frames = 0;
  int channels = 1;
  int rate = 44100;
  StreamBuffer* stream = nullptr;
  std::uint64_t position = 0;  // clip frames, 32.32 fixed point
  std::uint64_t step = 0;      // clip frames per output frame, 32.32
  float gainLeft = 0, gainRight = 0;
  float targetLeft = 0, targetRight = 0;
  float pitch = 1;
  bool loop = false;
  bool paused = false;
  // Streams: the frame before and after the read position, and the frames taken so far.
  float current[2] = {0, 0};
  float next[2] = {0, 0};
  std::int64_t streamFrames = 0;
  bool streamPrimed = false;
  bool listed = false;  // in m_Active (until the next pass of Render drops an ended voice)
};

Mixer::Mixer(int outputRate)
    : m_OutputRate(std::max(1, outputRate)),
      m_Commands(8192),
      m_Positions(new std::atomic<std::int64_t>[kMaxVoices]),
      m_Ended(new std::atomic<std::uint32_t>[kMaxVoices]) {
  m_Voices.reserve(kMaxVoices);
  m_Active.reserve(kMaxVoices);
  for (int i = 0; i < kMaxVoices; ++i) {
    m_Positions[i].store(0, std::memory_order_relaxed);
    m_Ended[i].store(0, std::memory_order_relaxed);
  }
}

Mixer::~Mixer() = default;

float Mixer::SoftClip(float x) {
  const float magnitude = std::fabs(x);
  if (magnitude <= kSoftClipThreshold) {
    return x;
  }
  constexpr float kHeadroom = 1.0f - kSoftClipThreshold;
  const float bent =
      kSoftClipThreshold + kHeadroom * std::tanh((magnitude - kSoftClipThreshold) / kHeadroom);
  return std::copysign(bent, x);
}

void Mixer::Apply(const MixerCommand& c) {
  if (c.voice < 0 || c.voice >= kMaxVoices) {
    return;
  }
  if (static_cast<std::size_t>(c.voice) >= m_Voices.size()) {
    m_Voices.resize(static_cast<std::size_t>(c.voice) + 1);  // within the reserved capacity
  }
  Voice& v = m_Voices[c.voice];
  const auto stepFor = [this](int rate, float pitch) {
    // At most kMaxStep clip frames per output frame: a clip can claim any rate, and a stream
    // pays for every frame it skips.
    const double ratio =
        std::min(static_cast<double>(rate) / m_OutputRate *
                     std::clamp(static_cast<double>(pitch), 0.0, double{kMaxPitch}),
                 double{kMaxStep});
    return static_cast<std::uint64_t>(std::llround(ratio * static_cast<double>(kOne)));
  };
  switch (c.op) {
    case MixerOp::Start: {
      if (v.active) {
        End(c.voice);
      }
      const bool listed = v.listed;
      v = Voice{};
      v.active = true;
      v.generation = c.generation;
      v.pcm = c.pcm;
      v.frames = c.frames;
      v.channels = std::max(1, c.channels);
      v.rate = c.rate;
      v.stream = c.stream;
      v.position = static_cast<std::uint64_t>(std::max<std::int64_t>(0, c.position))
                   << kFractionBits;
      v.pitch = c.pitch;
      v.step = stepFor(c.rate, c.pitch);
      v.gainLeft = v.targetLeft = c.gainLeft;
      v.gainRight = v.targetRight = c.gainRight;
      v.loop = c.loop;
      v.paused = c.paused;
      m_Positions[c.voice].store(c.position, std::memory_order_release);
      v.listed = true;
      if (!listed) {
        m_Active.push_back(c.voice);
      }
      return;
    }
    case MixerOp::Update:
      if (v.active && v.generation == c.generation) {
        v.targetLeft = c.gainLeft;
        v.targetRight = c.gainRight;
        if (c.pitch != v.pitch) {
          v.pitch = c.pitch;
          v.step = stepFor(v.rate, c.pitch);
        }
        v.loop = c.loop;
        v.paused = c.paused;
      }
      return;
    case MixerOp::Seek:
      if (v.active && v.generation == c.generation && v.stream == nullptr) {
        const std::int64_t frame =
            std::clamp<std::int64_t>(c.position, 0, std::max<std::int64_t>(0, v.frames - 1));
        v.position = static_cast<std::uint64_t>(frame) << kFractionBits;
        m_Positions[c.voice].store(frame, std::memory_order_release);
      }
      return;
    case MixerOp::Stop:
      if (v.active && v.generation == c.generation) {
        End(c.voice);
      }
      return;
  }
}

// Marks the voice ended; it leaves the active list in the next pass of Render.
void Mixer::End(int index) {
  Voice& v = m_Voices[index];
  v.active = false;
  m_Ended[index].store(v.generation, std::memory_order_release);
}

void Mixer::Render(float* out, int frames) {
  MixerCommand command;
  while (m_Commands.Pop(command)) {
    Apply(command);
  }
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_Active.size(); ++i) {
    const int index = m_Active[i];
    Voice& v = m_Voices[index];
    if (!v.active) {
      v.listed = false;
      continue;
    }
    if (!v.paused) {
      if (v.stream != nullptr) {
        RenderStream(v, out, frames);
      } else {
        RenderVoice(v, out, frames);
      }
    }
    if (v.active) {
      m_Active[kept++] = index;
      const std::int64_t frame = v.stream != nullptr
                                     ? v.streamFrames
                                     : static_cast<std::int64_t>(v.position >> kFractionBits);
      m_Positions[index].store(frame, std::memory_order_release);
    } else {
      v.listed = false;
      m_Positions[index].store(v.frames, std::memory_order_release);
    }
  }
  m_Active.resize(kept);
  for (int i = 0; i < frames * 2; ++i) {
    out[i] = SoftClip(out[i]);
  }
}

void Mixer::RenderVoice(Voice& v, float* out, int frames) {
  if (v.frames <= 0 || v.step == 0) {
    if (v.frames <= 0) {
      End(static_cast<int>(&v - m_Voices.data()));
    }
    return;
  }
  const int stride = v.channels;
  const int right = v.channels > 1 ? 1 : 0;
  const float* pcm = v.pcm;
  // Gains move to their targets across this block.
  const float stepLeft = (v.targetLeft - v.gainLeft) / static_cast<float>(frames);
  const float stepRight = (v.targetRight - v.gainRight) / static_cast<float>(frames);
  float gl = v.gainLeft, gr = v.gainRight;
  const std::uint64_t lastWhole = static_cast<std::uint64_t>(v.frames - 1) << kFractionBits;
  const std::uint64_t end = static_cast<std::uint64_t>(v.frames) << kFractionBits;
  std::uint64_t pos = v.position;
  int i = 0;
  while (i < frames) {
    if (pos < lastWhole) {
      // Frames whose interpolation partner lies inside the clip: no bounds checks.
      const std::uint64_t room = (lastWhole - pos + v.step - 1) / v.step;
      const int run =
          static_cast<int>(std::min<std::uint64_t>(room, static_cast<std::uint64_t>(frames - i)));
      float* o = out + static_cast<std::ptrdiff_t>(i) * 2;
      if (stride == 1) {
        MixRun<1>(pcm, o, run, pos, v.step, gl, gr, stepLeft, stepRight);
      } else if (stride == 2) {
        MixRun<2>(pcm, o, run, pos, v.step, gl, gr, stepLeft, stepRight);
      } else {
        MixRunWide(pcm, stride, o, run, pos, v.step, gl, gr, stepLeft, stepRight);
      }
      i += run;
      continue;
    }
    if (pos >= end) {
      if (!v.loop) {
        End(static_cast<int>(&v - m_Voices.data()));
        break;
      }
      pos %= end;
      continue;
    }
    // The last frame: it blends into the first one when looping, into silence otherwise.
    const std::size_t idx =
        static_cast<std::size_t>(pos >> kFractionBits) * static_cast<std::size_t>(stride);
    const float frac = static_cast<float>(pos & (kOne - 1)) * kFractionScale;
    const float nextLeft = v.loop ? pcm[0] : 0.0f;
    const float nextRight = v.loop ? pcm[right] : 0.0f;
    out[i * 2] += (pcm[idx] + (nextLeft - pcm[idx]) * frac) * gl;
    out[i * 2 + 1] += (pcm[idx + static_cast<std::size_t>(right)] +
                       (nextRight - pcm[idx + static_cast<std::size_t>(right)]) * frac) *
                      gr;
    gl += stepLeft;
    gr += stepRight;
    pos += v.step;
    ++i;
  }
  // A clip that has just played its last frame ends now, not one block later.
  if (v.active && !v.loop && pos >= end) {
    End(static_cast<int>(&v - m_Voices.data()));
  }
  v.position = pos;
  v.gainLeft = v.targetLeft;
  v.gainRight = v.targetRight;
}

void Mixer::RenderStream(Voice& v, float* out, int frames) {
  StreamBuffer& s = *v.stream;
  const int right = v.channels > 1 ? 1 : 0;
  float frame[8] = {};
  const auto take = [&](float* into) {
    if (!s.PopFrame(frame)) {
      return false;
    }
    into[0] = frame[0];
    into[1] = frame[right];
    return true;
  };
  if (!v.streamPrimed) {
    if (!take(v.current)) {
      if (s.ended()) {
        End(static_cast<int>(&v - m_Voices.data()));
      }
      return;
    }
    if (!take(v.next)) {
      v.next[0] = v.next[1] = 0;
    }
    v.streamPrimed = true;
  }
  const float stepLeft = (v.targetLeft - v.gainLeft) / static_cast<float>(frames);
  const float stepRight = (v.targetRight - v.gainRight) / static_cast<float>(frames);
  float gl = v.gainLeft, gr = v.gainRight;
  std::uint64_t frac = v.position & (kOne - 1);
  for (int i = 0; i < frames; ++i) {
    const float f = static_cast<float>(frac) * kFractionScale;
    out[i * 2] += (v.current[0] + (v.next[0] - v.current[0]) * f) * gl;
    out[i * 2 + 1] += (v.current[1] + (v.next[1] - v.current[1]) * f) * gr;
    gl += stepLeft;
    gr += stepRight;
    frac += v.step;
    while (frac >= kOne) {
      float upcoming[2];
      if (!take(upcoming)) {
        if (!s.ended()) {
          frac = kOne - 1;  // the decoder fell behind: hold here until frames arrive
          break;
        }
        if (v.next[0] == 0 && v.next[1] == 0 && v.current[0] == 0 && v.current[1] == 0) {
          End(static_cast<int>(&v - m_Voices.data()));
          v.gainLeft = v.targetLeft;
          v.gainRight = v.targetRight;
          return;
        }
        upcoming[0] = upcoming[1] = 0;
      }
      frac -= kOne;
      v.current[0] = v.next[0];
      v.current[1] = v.next[1];
      v.next[0] = upcoming[0];
      v.next[1] = upcoming[1];
      ++v.streamFrames;
      if (v.frames > 0 && v.streamFrames >= v.frames) {
        v.streamFrames = v.loop ? v.streamFrames - v.frames : v.frames;
      }
    }
  }
  v.position = frac;
  v.gainLeft = v.targetLeft;
  v.gainRight = v.targetRight;
}

}  // namespace engine
