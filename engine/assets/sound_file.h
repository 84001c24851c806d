// SoundFile: a libsndfile decoder over encoded bytes that sit in memory or in a stored entry of
// a bundle archive. Audio clips use it twice: once at load (the whole clip, or only the header
// of a long one), and again for every playback of a long clip, which is decoded block by block
// while it plays. One SoundFile is used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/common/result.h"

namespace engine {

// Where the encoded bytes come from: a seekable byte source for libsndfile's virtual I/O.
class SoundBytes {
 public:
  virtual ~SoundBytes() = default;
  virtual std::int64_t size() const = 0;
  // Moves to `position` (0..size); false when it lies outside.
  virtual bool SeekTo(std::int64_t position) = 0;
  virtual std::int64_t position() const = 0;
  // Up to `count` bytes at the position; returns how many were read.
  virtual std::int64_t ReadInto(void* out, std::int64_t count) = 0;

  // Bytes owned in memory.
  static std::unique_ptr<SoundBytes> FromMemory(std::string bytes);
  // An entry of the zip archive at `archive`, read through its own archive handle. Stored
  // entries are read in place; a compressed entry is read into memory once, since it cannot
  // be sought.
  static Result<std::unique_ptr<SoundBytes>> FromArchiveEntry(const std::filesystem::path& archive,
                                                              const std::string& entry);
};

class SoundFile {
 public:
  // Opens WAV, OGG Vorbis or FLAC; fails with libsndfile's reason.
  static Result<std::unique_ptr<SoundFile>> Open(std::unique_ptr<SoundBytes> bytes);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  int channels() const { return m_Channels; }
  int frequency() const { return m_Frequency; }
  // The frame count the header announces.
  std::int64_t frames() const { return m_Frames; }

  // Decodes up to `frames` interleaved frames into `out`; 0 at the end. A decoding error
  // sets failed() and reads as the end.
  std::int64_t Read(std::span<float> out, std::int64_t frames);
  // Back to the first frame; false when the source cannot seek.
  bool Rewind();
  bool failed() const { return !m_Error.empty(); }
  const std::string& error() const { return m_Error; }

 private:
  SoundFile() = default;
  std::unique_ptr<SoundBytes> m_Bytes;
  void* m_File = nullptr;  // SNDFILE*
  int m_Channels = 1;
  int m_Frequency = 44100;
  std::int64_t m_Frames = 0;
  std::string m_Error;
};

}  // namespace engine
