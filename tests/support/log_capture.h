// LogCapture: while it lives, the engine log goes to memory only; when it ends, the capture
// around it (if any) gets the log again, else the default sinks come back. Use it as a fixture
// member declared before the contexts, so that it also hears what their teardown logs:
// m_Log->Contains(LogLevel::Error, "...").
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/log/sinks.h"

namespace morna_test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  engine::MemorySink& sink() { return *m_Sink; }
  engine::MemorySink* operator->() { return m_Sink.get(); }
  const engine::MemorySink* operator->() const { return m_Sink.get(); }
  const std::shared_ptr<engine::MemorySink>& shared() const { return m_Sink; }

  bool Contains(std::string_view text) const { return m_Sink->Contains(text); }
  // How many lines hold `text`.
  std::size_t Count(std::string_view text) const;
  void Clear() { m_Sink->Clear(); }

 private:
  std::shared_ptr<engine::MemorySink> m_Sink = std::make_shared<engine::MemorySink>();
  LogCapture* m_Outer;
  static inline LogCapture* s_Innermost = nullptr;
};

}  // namespace morna_test
