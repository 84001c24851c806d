/*
 * Keeps one unterminated line at the bottom of standard error while log entries are printed above
 * it. m_Line holds what is on screen, empty when there is no live line, and m_Mutex keeps each
 * erase and redraw together across threads.
 */
#include "app/terminal_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/log/log_entry.h"

namespace app {
namespace {
constexpr int kBarCells = 20;
constexpr const char* kClearLine = "\r\033[K";
}  // namespace

std::string TerminalProgress::Format(const std::string& step, float fill, const std::string& text) {
  // NaN and both infinities draw an empty bar.
  const float clamped = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
  // Rounds to the nearest cell: 0.37 * 20 = 7.4 fills 7.
  const int filled = static_cast<int>(std::lround(clamped * kBarCells));
  std::string line = step.empty() ? "" : step + " ";
  line += "[" + std::string(static_cast<std::size_t>(filled), '#') +
          std::string(static_cast<std::size_t>(kBarCells - filled), '.') + "]";
  if (!text.empty()) {
    line += " " + text;
  }
  return line;
}

// The caller must hold m_Mutex.
void TerminalProgress::DrawLocked() const {
  if (!m_Line.empty()) {
    std::fputs(m_Line.c_str(), stderr);
  }
  std::fflush(stderr);
}

void TerminalProgress::Write(const engine::LogEntry& entry) {
  std::lock_guard lock(m_Mutex);
  if (!m_Line.empty()) {
    std::fputs(kClearLine, stderr);
  }
  std::fputs(engine::FormatLogEntry(entry).c_str(), stderr);
  DrawLocked();
}

void TerminalProgress::Show(const std::string& step, float fill, const std::string& text) {
  std::lock_guard lock(m_Mutex);
  std::string line = Format(step, fill, text);
  // An unchanged line is not redrawn, which spares the terminal needless output.
  if (line == m_Line) {
    return;
  }
  std::fputs(kClearLine, stderr);
  m_Line = std::move(line);
  DrawLocked();
}

void TerminalProgress::Finish() {
  std::lock_guard lock(m_Mutex);
  if (m_Line.empty()) {
    return;
  }
  std::fputs("\n", stderr);
  std::fflush(stderr);
  // With m_Line empty, a second Finish does nothing and later log entries erase nothing.
  m_Line.clear();
}

}  // namespace app
