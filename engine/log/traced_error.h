// TracedError: an exception that carries, next to its message, the stack of the code that
// raised it (a script's traceback, say). The log keeps that trace as the line's stack trace,
// so code that reports an exception needs to know nothing of where it came from.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class TracedError : public std::runtime_error {
 public:
  explicit TracedError(std::string message, std::string traceback = {});

  // The error message alone; what() gives the same text.
  const std::string& message() const { return m_Message; }
  // The stack where the error was raised, or empty when there is none.
  const std::string& traceback() const { return m_Traceback; }
  // The message followed by the traceback.
  std::string full() const;

 private:
  std::string m_Message;
  std::string m_Traceback;
};

}  // namespace engine
