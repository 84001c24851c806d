// One line of the engine log (level, message, optional stack trace) and the sink interface
// that receives every line.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception, Assert };

// "info", "warning", "error", "exception" or "assert".
std::string_view LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
  std::string stackTrace;  // empty when there is none
};

// The text every built-in sink writes: "LEVEL: message\n", then the stack trace (if any)
// ending in a newline. Multi-line messages are kept as they are.
std::string FormatLogEntry(const LogEntry& entry);

// Receives every entry written to the log. The log serialises calls to Write, so a sink
// needs no lock of its own for writing; a sink must not write to the log itself (such
// nested lines are dropped).
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogEntry& entry) = 0;
};

}  // namespace engine
