#include "engine/assets/audio_clip.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

// A read-only view of the encoded bytes, served to libsndfile through its virtual I/O.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t GetLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  sf_count_t target = offset;
  if (whence == SEEK_CUR) {
    target = f->position + offset;
  }
  if (whence == SEEK_END) {
    target = size + offset;
  }
  if (target < 0 || target > size) {
    return -1;
  }
  f->position = target;
  return f->position;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(f->bytes.size());
  const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f->position));
  if (n > 0) {
    std::memcpy(ptr, f->bytes.data() + f->position, static_cast<std::size_t>(n));
  }
  f->position += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t Tell(void* user) {
  return static_cast<MemoryFile*>(user)->position;
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> data)
    : Asset(kKind, std::move(name)),
      m_Channels(channels),
      m_Frequency(frequency),
      m_Data(std::move(data)) {
  if (channels < 1 || frequency < 1 || m_Data.size() % static_cast<std::size_t>(channels) != 0) {
    throw std::invalid_argument(
        fmt::format("audio clip {}: {} samples, {} channels at {} Hz do not make whole frames",
                    this->name(), m_Data.size(), channels, frequency));
  }
}

Result<std::shared_ptr<AudioClip>> AudioClip::Decode(std::string name,
                                                     std::span<const std::uint8_t> bytes) {
  MemoryFile file{bytes, 0};
  SF_VIRTUAL_IO io{GetLength, Seek, Read, Write, Tell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (sf == nullptr) {
    return Fail(fmt::format("not a readable WAV, OGG or FLAC file ({})", sf_strerror(nullptr)));
  }
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    sf_close(sf);
    return Fail("audio file without channels or sample rate");
  }
  // Decode in blocks: the frame count a header announces is not always exact (streamed OGG).
  std::vector<float> data;
  if (info.frames > 0 && info.frames < (sf_count_t{1} << 31)) {
    data.reserve(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  }
  std::vector<float> block(static_cast<std::size_t>(4096) *
                           static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t frames = sf_readf_float(sf, block.data(), 4096);
    if (frames <= 0) {
      break;
    }
    data.insert(data.end(), block.begin(),
                block.begin() + static_cast<std::ptrdiff_t>(frames * info.channels));
  }
  const int failure = sf_error(sf);
  const std::string reason = failure != SF_ERR_NO_ERROR ? sf_strerror(sf) : "";
  sf_close(sf);
  if (failure != SF_ERR_NO_ERROR) {
    return Fail("audio data cannot be decoded (" + reason + ")");
  }
  return std::make_shared<AudioClip>(std::move(name), info.channels, info.samplerate,
                                     std::move(data));
}

std::int64_t AudioClip::samples() const {
  return static_cast<std::int64_t>(m_Data.size() / static_cast<std::size_t>(m_Channels));
}

double AudioClip::length() const {
  return static_cast<double>(samples()) / static_cast<double>(m_Frequency);
}

}  // namespace engine
