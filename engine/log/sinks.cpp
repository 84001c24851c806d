/*
 * Formats log entries as text and delivers them to standard error, a file or memory. The two
 * stream sinks share FormatLogEntry, so their output is identical, while the memory sink stores
 * the entries unformatted and answers searches under its own mutex.
 */
#include "engine/log/sinks.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
    case LogLevel::Assert:
      return "assert";
  }
  // Reached only for a value outside the enumerators.
  return "info";
}

namespace {

// `lines` with a tab before every continuation line that does not start with white space.
void AppendIndented(std::string& text, std::string_view lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    // Only a newline with more text after it can earn a tab: "a\nb" becomes "a\n\tb", while in
    // "a\n\nb" the empty line stays empty and only b is indented.
    if (lines[i] == '\n' && i + 1 < lines.size() && lines[i + 1] != '\t' && lines[i + 1] != ' ' &&
        lines[i + 1] != '\n') {
      text += '\t';
    }
  }
}

}  // namespace

std::string FormatLogEntry(const LogEntry& entry) {
  std::string text;
  // The extra 16 covers the longest level name (9), the ": " and two newlines; added tabs may
  // still make the string grow.
  text.reserve(entry.message.size() + entry.stackTrace.size() + 16);
  text += LogLevelName(entry.level);
  text += ": ";
  // Continuation lines of a message or trace start with white space (a tab is added where
  // they do not), so no text a script puts in them reads as a log line of its own.
  AppendIndented(text, entry.message);
  text += '\n';
  if (!entry.stackTrace.empty()) {
    AppendIndented(text, entry.stackTrace);
    // A trace that already ends in a newline gets no second one, so no blank line follows it.
    if (text.back() != '\n') {
      text += '\n';
    }
  }
  return text;
}

void StderrSink::Write(const LogEntry& entry) {
  std::string text = FormatLogEntry(entry);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

FileSink::FileSink(const std::filesystem::path& path) : m_path(path) {
  // Append mode keeps what the file already holds, and binary mode writes newlines untranslated.
  m_file = std::fopen(path.c_str(), "ab");
  if (m_file == nullptr) {
    throw std::runtime_error(
        fmt::format("cannot open log file {}: {}", path.string(), std::strerror(errno)));
  }
}

FileSink::~FileSink() {
  if (m_file != nullptr) {
    std::fclose(m_file);
  }
}

void FileSink::Write(const LogEntry& entry) {
  std::string text = FormatLogEntry(entry);
  std::fwrite(text.data(), 1, text.size(), m_file);
  std::fflush(m_file);
}

void MemorySink::Write(const LogEntry& entry) {
  // The log serialises writers only, so this lock is what protects against concurrent readers.
  std::lock_guard lock(m_mutex);
  m_entries.push_back(entry);
}

std::vector<LogEntry> MemorySink::entries() const {
  std::lock_guard lock(m_mutex);
  return m_entries;
}

void MemorySink::Clear() {
  std::lock_guard lock(m_mutex);
  m_entries.clear();
}

// Matching is case-sensitive and looks at the message, not the stack trace; an empty substring
// matches any entry of the level.
bool MemorySink::Contains(LogLevel level, std::string_view substring) const {
  std::lock_guard lock(m_mutex);
  for (const LogEntry& e : m_entries) {
    if (e.level == level && e.message.find(substring) != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool MemorySink::Contains(std::string_view substring) const {
  std::lock_guard lock(m_mutex);
  for (const LogEntry& e : m_entries) {
    if (e.message.find(substring) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::size_t MemorySink::Count(LogLevel level) const {
  std::lock_guard lock(m_mutex);
  std::size_t n = 0;
  for (const LogEntry& e : m_entries) {
    n += e.level == level ? 1 : 0;
  }
  return n;
}

std::size_t MemorySink::Size() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

}  // namespace engine
