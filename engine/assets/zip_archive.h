// Thin owners of libzip archives: ZipReader reads named entries of an existing archive,
// ZipWriter builds a new one. Used by bundles (reading) and by the bundle packer (writing).
// One archive object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.h"

struct zip;

namespace engine {

// The largest entry a ZipReader reads by default: 1 GiB. An entry's header may declare any size
// (up to 2^64 bytes with zip64), so the reader refuses larger ones before it allocates anything;
// deflated data may legitimately expand a thousandfold, so the archive's own size is no bound.
inline constexpr std::uint64_t kDefaultMaxZipEntryBytes = std::uint64_t{1} << 30;

class ZipReader {
 public:
  // Opens an archive for reading; fails with "no such file" when it does not exist. Read
  // refuses entries that declare more than `maxEntryBytes` bytes.
  static Result<std::unique_ptr<ZipReader>> Open(
      const std::filesystem::path& path, std::uint64_t maxEntryBytes = kDefaultMaxZipEntryBytes);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  bool Contains(std::string_view entry) const;
  // The entry's bytes; fails when it is missing or unreadable, and, before reading anything,
  // when its declared compressed size exceeds the archive's size or its declared size exceeds
  // the limit. The data is read in pieces and never beyond the declared size.
  Result<std::string> Read(std::string_view entry) const;
  std::vector<std::string> EntryNames() const;

 private:
  ZipReader(zip* archive, std::uint64_t archiveBytes, std::uint64_t maxEntryBytes)
      : m_Archive(archive), m_ArchiveBytes(archiveBytes), m_MaxEntryBytes(maxEntryBytes) {}
  zip* m_Archive;
  std::uint64_t m_ArchiveBytes;
  std::uint64_t m_MaxEntryBytes;
};

class ZipWriter {
 public:
  // Creates (or truncates) an archive at `path`; nothing is written before Close.
  static Result<std::unique_ptr<ZipWriter>> Create(const std::filesystem::path& path);
  ~ZipWriter();  // discards the archive if Close was not called
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds an entry; `compress` false stores it as it is (for data that is compressed already).
  // The entries get a fixed time stamp, so that the same content packs to the same bytes.
  Status Add(std::string_view entry, std::string data, bool compress);
  // Writes the archive; fails when it cannot be written.
  Status Close();

 private:
  explicit ZipWriter(zip* archive) : m_Archive(archive) {}
  zip* m_Archive;
  std::vector<std::unique_ptr<std::string>> m_Buffers;  // entry data until Close
};

}  // namespace engine
