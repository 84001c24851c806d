/*
 * Counts exception entries in one sink and thins out repeated lines in another. The throttle looks
 * entries up by level and message text, and holds one mutex over both its map and the inner write.
 * Held-back counts leave with the next write after the window or with Flush, which the destructor
 * runs.
 */
#include "app/run_log_sinks.h"

#include <fmt/format.h>

namespace app {
namespace {

engine::LogEntry WithCount(engine::LogEntry entry, int heldBack) {
  entry.message += fmt::format(" (repeated {} more times since it was last written)", heldBack);
  return entry;
}

}  // namespace

void ExceptionCounter::Write(const engine::LogEntry& entry) {
  if (entry.level == engine::LogLevel::Exception) {
    ++m_Count;
  }
}

RepeatThrottle::RepeatThrottle(std::shared_ptr<engine::LogSink> inner, Clock::duration window)
    : m_Inner(std::move(inner)), m_Window(window) {}

RepeatThrottle::~RepeatThrottle() {
  Flush();
}

void RepeatThrottle::Write(const engine::LogEntry& entry) {
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(m_Mutex);
  auto [it, fresh] = m_Seen.try_emplace({entry.level, entry.message});
  Seen& seen = it->second;
  // With a one-second window, equal entries at 0, 0.3, 0.6 and 1.2 s give two lines, the second
  // with a count of 2.
  if (!fresh && now - seen.lastWritten < m_Window) {
    ++seen.heldBack;
    seen.last = entry;
    return;
  }
  seen.lastWritten = now;
  const int heldBack = std::exchange(seen.heldBack, 0);
  m_Inner->Write(heldBack > 0 ? WithCount(entry, heldBack) : entry);
  // Lines that never repeat (a counter in the text) would otherwise pile up for the whole run.
  if (m_Seen.size() > kMaxRemembered) {
    // Entries with a held-back count stay, or that count would be lost.
    std::erase_if(m_Seen, [&](const auto& item) {
      return item.second.heldBack == 0 && now - item.second.lastWritten >= m_Window;
    });
  }
}

void RepeatThrottle::Flush() {
  std::lock_guard lock(m_Mutex);
  for (auto& [key, seen] : m_Seen) {
    if (seen.heldBack > 0) {
      m_Inner->Write(WithCount(seen.last, seen.heldBack));
      seen.heldBack = 0;
      seen.lastWritten = Clock::now();
    }
  }
}

}  // namespace app
