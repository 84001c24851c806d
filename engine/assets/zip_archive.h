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

struct zip;

namespace engine {

class ZipReader {
 public:
  // Opens an archive for reading. On failure returns nullptr and sets `error` ("no such file"
  // when it does not exist).
  static std::unique_ptr<ZipReader> Open(const std::filesystem::path& path, std::string& error);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  bool Contains(std::string_view entry) const;
  // The entry's bytes; nothing (and `error` set) when it is missing or unreadable.
  std::optional<std::string> Read(std::string_view entry, std::string& error) const;
  std::vector<std::string> EntryNames() const;

 private:
  explicit ZipReader(zip* archive) : m_Archive(archive) {}
  zip* m_Archive;
};

class ZipWriter {
 public:
  // Creates (or truncates) an archive at `path`; nothing is written before Close.
  static std::unique_ptr<ZipWriter> Create(const std::filesystem::path& path, std::string& error);
  ~ZipWriter();  // discards the archive if Close was not called
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds an entry; `compress` false stores it as it is (for data that is compressed already).
  // The entries get a fixed time stamp, so that the same content packs to the same bytes.
  bool Add(std::string_view entry, std::string data, bool compress, std::string& error);
  // Writes the archive. False (and `error`) when it cannot be written.
  bool Close(std::string& error);

 private:
  explicit ZipWriter(zip* archive) : m_Archive(archive) {}
  zip* m_Archive;
  std::vector<std::unique_ptr<std::string>> m_Buffers;  // entry data until Close
};

}  // namespace engine
