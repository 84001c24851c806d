// The built-in log sinks: standard error, an appended file, and an in-memory list for tests.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/log/log_entry.h"

namespace engine {

// Writes each entry to standard error in one piece, so lines from threads never interleave.
class StderrSink : public LogSink {
 public:
  void Write(const LogEntry& entry) override;
};

// Appends each entry to a file and flushes it at once, so a crash loses no line.
class FileSink : public LogSink {
 public:
  // Opens `path` for appending; throws std::runtime_error naming the path if it cannot.
  explicit FileSink(const std::filesystem::path& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(const LogEntry& entry) override;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  std::FILE* m_file = nullptr;
};

// Keeps every entry in memory; tests read it back. Safe to read while other threads log.
class MemorySink : public LogSink {
 public:
  void Write(const LogEntry& entry) override;

  // A copy of the entries so far, oldest first.
  std::vector<LogEntry> entries() const;
  void Clear();
  // True if an entry of `level` has `substring` in its message.
  bool Contains(LogLevel level, std::string_view substring) const;
  // True if an entry of any level has `substring` in its message.
  bool Contains(std::string_view substring) const;
  std::size_t Count(LogLevel level) const;
  std::size_t Size() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<LogEntry> m_entries;
};

}  // namespace engine
