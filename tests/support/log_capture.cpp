#include "tests/support/log_capture.h"

#include "engine/log/log.h"

namespace morna_test {

LogCapture::LogCapture() {
  engine::log::ClearSinks();
  engine::log::AddSink(m_Sink);
}

LogCapture::~LogCapture() {
  engine::log::ResetSinks();
}

std::size_t LogCapture::Count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& e : m_Sink->entries()) {
    if (e.message.find(text) != std::string::npos) {
      ++n;
    }
  }
  return n;
}

}  // namespace morna_test
