// ScriptError: a failure inside the Lua environment as C++ code sees it. It carries the Lua
// error message (with the script's file:line prefix) and, when the error was raised by
// running code, the Lua traceback.
#pragma once

#include <stdexcept>

#include "engine/log/traced_error.h"

namespace engine {

// message() is the error message alone ("main.lua:3: boom"); traceback() holds the
// "stack traceback:\n\t..." lines, or is empty when the error did not come from running code.
class ScriptError : public TracedError {
 public:
  using TracedError::TracedError;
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
