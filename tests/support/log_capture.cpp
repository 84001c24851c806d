/*
 * Nests captures through a static pointer to the innermost one: each remembers the one around it
 * and hands the log back when destroyed, so captures must end in reverse order of creation.
 */
#include "tests/support/log_capture.h"

#include "engine/log/log.h"

namespace morna_test {

LogCapture::LogCapture() : m_Outer(s_Innermost) {
  s_Innermost = this;
  engine::log::ClearSinks();
  engine::log::AddSink(m_Sink);
}

LogCapture::~LogCapture() {
  s_Innermost = m_Outer;
  if (m_Outer != nullptr) {
    engine::log::ClearSinks();
    engine::log::AddSink(m_Outer->m_Sink);
  } else {
    engine::log::ResetSinks();
  }
}

std::size_t LogCapture::Count(std::string_view text) const {
  std::size_t n = 0;
  // Counts entries, not occurrences: a message holding the text twice adds one.
  for (const auto& e : m_Sink->entries()) {
    if (e.message.find(text) != std::string::npos) {
      ++n;
    }
  }
  return n;
}

}  // namespace morna_test
