// The preparation sequence's progress as one live line at the bottom of a terminal: the step
// text and the bar (fill and progress text) as the panel shows them. It is also the run's
// standard-error log sink, so that log lines scroll above the live line instead of tearing it.
#pragma once

#include <mutex>
#include <string>

#include "engine/log/log.h"

namespace app {

class TerminalProgress : public engine::LogSink {
 public:
  // Writes each log entry as "LEVEL: message", keeping the live line below it.
  void Write(const engine::LogEntry& entry) override;
  // Replaces the live line.
  void Show(const std::string& step, float fill, const std::string& text);
  // Ends the live line (the game has launched): it stays on screen as it last was.
  void Finish();

  // "step [#######.............] text", the bar 20 cells wide.
  static std::string Format(const std::string& step, float fill, const std::string& text);

 private:
  void DrawLocked() const;

  std::mutex m_Mutex;
  std::string m_Line;
};

}  // namespace app
