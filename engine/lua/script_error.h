// ScriptError: a failure inside the Lua environment as C++ code sees it. It carries the Lua
// error message (with the script's file:line prefix) and, when the error was raised by
// running code, the Lua traceback.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(std::string message, std::string traceback = {});

  // The error message alone ("main.lua:3: boom").
  const std::string& message() const { return m_Message; }
  // "stack traceback:\n\t..." lines, or empty when the error did not come from running code.
  const std::string& traceback() const { return m_Traceback; }
  // The message followed by the traceback, for the log.
  std::string full() const;

 private:
  std::string m_Message;
  std::string m_Traceback;
};

// A value that cannot be converted to the C++ type a binding asks for. The message says what
// was expected and what was found ("number expected, got string"); the bound function's
// trampoline turns it into "bad argument #N to 'Name' (...)".
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A script used an object whose handle no longer resolves.
class ObjectDestroyedError : public ConversionError {
 public:
  ObjectDestroyedError() : ConversionError("object destroyed") {}
};

}  // namespace engine
