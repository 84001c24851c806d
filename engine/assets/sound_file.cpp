/*
 * Feeds encoded audio to libsndfile from memory or from a zip entry. SoundBytes hides which of the
 * two it is, and the free functions below translate libsndfile's callbacks into calls on it.
 * FromArchiveEntry reads a stored entry in place and unpacks any other into memory first.
 * SoundFile owns both the byte source and the decoder that reads through it, so the source has to
 * outlive the decoder.
 */
#include "engine/assets/sound_file.h"

#include <fmt/format.h>
#include <sndfile.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

class MemoryBytes : public SoundBytes {
 public:
  explicit MemoryBytes(std::string bytes) : m_Bytes(std::move(bytes)) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(m_Bytes.size()); }
  bool SeekTo(std::int64_t position) override {
    if (position < 0 || position > size()) {
      return false;
    }
    m_Position = position;
    return true;
  }
  std::int64_t position() const override { return m_Position; }
  std::int64_t ReadInto(void* out, std::int64_t count) override {
    // Clamped to what is left: at position 8 of 10 bytes, a request for 4 gives 2, and a negative
    // count gives 0.
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, size() - m_Position));
    if (n > 0) {
      std::memcpy(out, m_Bytes.data() + m_Position, static_cast<std::size_t>(n));
    }
    m_Position += n;
    return n;
  }

 private:
  std::string m_Bytes;
  std::int64_t m_Position = 0;
};

// A stored (uncompressed) zip entry, read and sought in place through libzip.
class StoredEntryBytes : public SoundBytes {
 public:
  StoredEntryBytes(zip_t* archive, zip_file_t* file, std::int64_t size)
      : m_Archive(archive), m_File(file), m_Size(size) {}
  // The entry handle depends on the archive handle, so it is closed first.
  ~StoredEntryBytes() override {
    zip_fclose(m_File);
    zip_discard(m_Archive);
  }
  std::int64_t size() const override { return m_Size; }
  bool SeekTo(std::int64_t position) override {
    if (position < 0 || position > m_Size || zip_fseek(m_File, position, SEEK_SET) != 0) {
      return false;
    }
    m_Position = position;
    return true;
  }
  std::int64_t position() const override { return m_Position; }
  std::int64_t ReadInto(void* out, std::int64_t count) override {
    // A negative count becomes 0 before the unsigned cast, which would otherwise turn it into a
    // huge request. A read error is reported as 0 bytes, just like the end of the entry.
    const zip_int64_t n =
        zip_fread(m_File, out, static_cast<zip_uint64_t>(std::max<std::int64_t>(0, count)));
    if (n <= 0) {
      return 0;
    }
    m_Position += n;
    return n;
  }

 private:
  zip_t* m_Archive;
  zip_file_t* m_File;
  std::int64_t m_Size;
  std::int64_t m_Position = 0;
};

// libsndfile's virtual I/O over a SoundBytes.
sf_count_t GetLength(void* user) {
  return static_cast<SoundBytes*>(user)->size();
}
// Turns the three seek modes into an absolute position: SEEK_END with offset -100 in 1000 bytes
// gives 900. A target outside the source returns -1 and leaves the position as it was.
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* bytes = static_cast<SoundBytes*>(user);
  sf_count_t target = offset;
  if (whence == SEEK_CUR) {
    target = bytes->position() + offset;
  } else if (whence == SEEK_END) {
    target = bytes->size() + offset;
  }
  return bytes->SeekTo(target) ? target : -1;
}
sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  return static_cast<SoundBytes*>(user)->ReadInto(ptr, count);
}
sf_count_t Write(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t Tell(void* user) {
  return static_cast<SoundBytes*>(user)->position();
}

// The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
SF_VIRTUAL_IO g_Io{GetLength, Seek, Read, Write, Tell};

}  // namespace

std::unique_ptr<SoundBytes> SoundBytes::FromMemory(std::string bytes) {
  return std::make_unique<MemoryBytes>(std::move(bytes));
}

Result<std::unique_ptr<SoundBytes>> SoundBytes::FromArchiveEntry(
    const std::filesystem::path& archive, const std::string& entry) {
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (za == nullptr) {
    return Fail(fmt::format("{} cannot be opened", archive.string()));
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(za, entry.c_str(), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
    zip_discard(za);
    return Fail(fmt::format("no entry {}", entry));
  }
  zip_file_t* file = zip_fopen(za, entry.c_str(), 0);
  if (file == nullptr) {
    zip_discard(za);
    return Fail(fmt::format("entry {} cannot be opened", entry));
  }
  const auto size = static_cast<std::int64_t>(st.size);
  if ((st.valid & ZIP_STAT_COMP_METHOD) != 0 && st.comp_method == ZIP_CM_STORE) {
    // Both handles now belong to the returned object, so neither is closed here.
    return std::unique_ptr<SoundBytes>(std::make_unique<StoredEntryBytes>(za, file, size));
  }
  std::string data(static_cast<std::size_t>(size), '\0');
  std::int64_t done = 0;
  // One zip_fread may deliver less than asked, so reading goes on until the declared size, an
  // error or the end.
  while (done < size) {
    const zip_int64_t n =
        zip_fread(file, data.data() + done, static_cast<zip_uint64_t>(size - done));
    if (n <= 0) {
      break;
    }
    done += n;
  }
  zip_fclose(file);
  zip_discard(za);
  if (done != size) {
    return Fail(fmt::format("entry {} is damaged", entry));
  }
  return FromMemory(std::move(data));
}

Result<std::unique_ptr<SoundFile>> SoundFile::Open(std::unique_ptr<SoundBytes> bytes) {
  std::unique_ptr<SoundFile> file(new SoundFile());
  // Stored before opening because libsndfile keeps this raw pointer for every later callback.
  file->m_Bytes = std::move(bytes);
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&g_Io, SFM_READ, &info, file->m_Bytes.get());
  if (sf == nullptr) {
    return Fail(fmt::format("not a readable WAV, OGG or FLAC file ({})", sf_strerror(nullptr)));
  }
  // Set before the checks below, so that an early return closes the decoder through the
  // destructor.
  file->m_File = sf;
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    return Fail("audio file without channels or sample rate");
  }
  file->m_Channels = info.channels;
  file->m_Frequency = info.samplerate;
  file->m_Frames = info.frames;
  return file;
}

// The body runs before the members are destroyed, so m_Bytes is still there while sf_close works.
SoundFile::~SoundFile() {
  if (m_File != nullptr) {
    sf_close(static_cast<SNDFILE*>(m_File));
  }
}

std::int64_t SoundFile::Read(std::span<float> out, std::int64_t frames) {
  if (!m_Error.empty()) {
    return 0;
  }
  // Counts frames, not samples: 1024 floats hold 512 stereo frames.
  frames = std::min<std::int64_t>(frames, static_cast<std::int64_t>(out.size()) / m_Channels);
  auto* sf = static_cast<SNDFILE*>(m_File);
  const sf_count_t n = sf_readf_float(sf, out.data(), frames);
  // Zero frames alone is the normal end; only the decoder's error state tells a failure apart.
  if (n <= 0 && sf_error(sf) != SF_ERR_NO_ERROR) {
    m_Error = sf_strerror(sf);
  }
  return std::max<sf_count_t>(0, n);
}

bool SoundFile::Rewind() {
  return sf_seek(static_cast<SNDFILE*>(m_File), 0, SEEK_SET) == 0;
}

}  // namespace engine
