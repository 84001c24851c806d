/*
 * Stores an error's text and traceback, and joins them on request.
 */
#include "engine/log/traced_error.h"

#include <utility>

namespace engine {

// The base is initialised first, so it copies the message before the member moves it.
TracedError::TracedError(std::string message, std::string traceback)
    : std::runtime_error(message),
      m_Message(std::move(message)),
      m_Traceback(std::move(traceback)) {}

std::string TracedError::full() const {
  if (m_Traceback.empty()) {
    return m_Message;
  }
  return m_Message + "\n" + m_Traceback;
}

}  // namespace engine
