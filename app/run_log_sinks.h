// Log sinks that `morna run` adds for its options: a counter of exception lines for --strict,
// and the repeat throttle of --dev, which writes a line that repeats every frame once per
// second with a count instead of 45 times.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/log/log_entry.h"

namespace app {

// Counts the entries of level exception (a script error, a failed framework start).
class ExceptionCounter : public engine::LogSink {
 public:
  void Write(const engine::LogEntry& entry) override;
  int count() const { return m_Count.load(); }

 private:
  std::atomic<int> m_Count{0};
};

// Passes entries on to `inner`; an entry equal to one written less than `window` ago is held
// back and counted, and the next one after the window is written with "(repeated N more times
// since it was last written)" added. What is still held back when the sink goes is written then.
class RepeatThrottle : public engine::LogSink {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RepeatThrottle(std::shared_ptr<engine::LogSink> inner,
                          Clock::duration window = std::chrono::seconds(1));
  ~RepeatThrottle() override;
  RepeatThrottle(const RepeatThrottle&) = delete;
  RepeatThrottle& operator=(const RepeatThrottle&) = delete;

  void Write(const engine::LogEntry& entry) override;
  // Writes the count of every entry held back, now.
  void Flush();

 private:
  struct Seen {
    Clock::time_point lastWritten;
    int heldBack = 0;
    engine::LogEntry last;
  };
  static constexpr std::size_t kMaxRemembered = 1024;
  std::shared_ptr<engine::LogSink> m_Inner;
  Clock::duration m_Window;
  std::mutex m_Mutex;
  std::map<std::pair<engine::LogLevel, std::string>, Seen> m_Seen;
};

}  // namespace app
