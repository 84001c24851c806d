/*
 * Decodes sound bytes into PCM, or keeps only the facts about a long clip and where to read it
 * again. Decode first checks that an Ogg stream is complete, then opens the file and chooses
 * between the two forms. A clip in memory has m_Pcm and no origin, a streamed one the reverse, and
 * unloading clears both. OpenStream reads the archive entry anew for each playback.
 */
#include "engine/assets/audio_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::int64_t kDecodeBlockFrames = 4096;

// An Ogg stream ends with a page flagged "end of stream"; a file cut short ends without one
// (libsndfile then decodes what is left without complaint).
bool OggEndsCleanly(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 27 || std::memcmp(bytes.data(), "OggS", 4) != 0) {
    return true;  // not Ogg: nothing to check here
  }
  std::size_t at = 0;
  bool sawEnd = false;
  while (at + 27 <= bytes.size()) {
    if (std::memcmp(bytes.data() + at, "OggS", 4) != 0) {
      return false;
    }
    const std::uint8_t flags = bytes[at + 5];
    // A page is a 27-byte header, a table of segment sizes and the segments themselves. With one
    // segment of 30 bytes the next page starts 27 + 1 + 30 = 58 bytes further on.
    const std::size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) {
      return false;
    }
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      body += bytes[at + 27 + i];
    }
    at += 27 + segments + body;
    if (at > bytes.size()) {
      return false;
    }
    // Overwritten by each page, so only the last one decides.
    sawEnd = (flags & 0x04) != 0;
  }
  // Fewer than 27 left-over bytes end the loop too; comparing with the size rejects them.
  return at == bytes.size() && sawEnd;
}

std::string CopyBytes(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> data)
    : Asset(kKind, std::move(name)), m_Channels(channels), m_Frequency(frequency) {
  // The channel test must stand before the remainder, which would otherwise divide by zero.
  if (channels < 1 || frequency < 1 || data.size() % static_cast<std::size_t>(channels) != 0) {
    throw std::invalid_argument(
        fmt::format("audio clip {}: {} samples, {} channels at {} Hz do not make whole frames",
                    this->name(), data.size(), channels, frequency));
  }
  m_Frames = static_cast<std::int64_t>(data.size() / static_cast<std::size_t>(channels));
  m_Pcm = std::make_shared<const std::vector<float>>(std::move(data));
}

AudioClip::AudioClip(Streamed, std::string name, int channels, int frequency, std::int64_t frames,
                     AudioClipOrigin origin)
    : Asset(kKind, std::move(name)),
      m_Channels(channels),
      m_Frequency(frequency),
      m_Frames(frames),
      m_Origin(std::move(origin)) {}

Result<std::shared_ptr<AudioClip>> AudioClip::Decode(std::string name,
                                                     std::span<const std::uint8_t> bytes,
                                                     const std::optional<AudioClipOrigin>& origin) {
  if (!OggEndsCleanly(bytes)) {
    return Fail("the Ogg stream is cut short");
  }
  Result<std::unique_ptr<SoundFile>> opened =
      SoundFile::Open(SoundBytes::FromMemory(CopyBytes(bytes)));
  if (!opened) {
    return opened.failure();
  }
  SoundFile& file = **opened;
  const int channels = file.channels();
  const double seconds = static_cast<double>(file.frames()) / file.frequency();
  // At 48000 Hz, 480000 frames last exactly 10 seconds and are decoded whole; one frame more is
  // streamed. Without an origin, length does not matter.
  if (origin && seconds > kStreamAboveSeconds) {
    // Checked and described only; decoding waits for playback.
    return std::shared_ptr<AudioClip>(new AudioClip(Streamed{}, std::move(name), channels,
                                                    file.frequency(), file.frames(), *origin));
  }
  // Decode in blocks: the frame count a header announces is not always exact (streamed OGG).
  std::vector<float> data;
  // The header's count is only a hint: a damaged or hostile one must not reserve gigabytes.
  if (file.frames() > 0 && file.frames() * channels < (std::int64_t{1} << 26)) {
    data.reserve(static_cast<std::size_t>(file.frames()) * static_cast<std::size_t>(channels));
  }
  std::vector<float> block(static_cast<std::size_t>(kDecodeBlockFrames * channels));
  for (;;) {
    const std::int64_t frames = file.Read(block, kDecodeBlockFrames);
    if (frames <= 0) {
      break;
    }
    // A block may come back partly filled, and the rest of it still holds old samples. If 10000
    // frames arrive as 4096, 4096 and 1808, the last round copies 1808 * channels values.
    data.insert(data.end(), block.begin(),
                block.begin() + static_cast<std::ptrdiff_t>(frames * channels));
  }
  // The loop stops the same way at the end of the data and on an error, so the two are told apart
  // here.
  if (file.failed()) {
    return Fail("audio data cannot be decoded (" + file.error() + ")");
  }
  if (data.empty()) {
    return Fail("the audio file holds no samples");
  }
  return std::make_shared<AudioClip>(std::move(name), channels, file.frequency(), std::move(data));
}

double AudioClip::length() const {
  return static_cast<double>(m_Frames) / static_cast<double>(m_Frequency);
}

std::span<const float> AudioClip::data() const {
  if (!m_Pcm) {
    return {};
  }
  return *m_Pcm;
}

Result<std::unique_ptr<SoundFile>> AudioClip::OpenStream() const {
  if (!m_Origin || isUnloaded()) {
    return Fail(fmt::format("audio clip {} is not streamed", name()));
  }
  Result<std::unique_ptr<SoundBytes>> bytes =
      SoundBytes::FromArchiveEntry(m_Origin->archive, m_Origin->entry);
  if (!bytes) {
    return bytes.failure();
  }
  return SoundFile::Open(std::move(*bytes));
}

// Frame count, channels and frequency stay, so length() still answers after unloading. Samples
// shared through pcm() live until their last holder lets go.
void AudioClip::ReleaseData() {
  m_Pcm.reset();
  m_Origin.reset();
}

}  // namespace engine
