/*
 * Wraps Lua values in C++ callables, checking their shape up front so that a bad argument fails at
 * setup and not at the first message.
 */
#include "host/platform/lua_script_callback.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace host {

ScriptCallbackPair MakeScriptCallbackPair(engine::LuaTable table, engine::LuaFunction function,
                                          std::string_view owner) {
  if (function.isNil()) {
    throw std::invalid_argument(std::string(owner) + ": the callback function is nil");
  }
  // The closure owns both references, keeping the table and function reachable for as long as the
  // pair exists.
  return ScriptCallbackPair([table = std::move(table), function = std::move(function)](
                                const std::string& message) { function.Call(table, message); });
}

ScriptListener ReadScriptListener(const engine::LuaTable& lt, std::string_view owner) {
  if (lt.isNil()) {
    throw std::invalid_argument(std::string(owner) + ": the table is nil");
  }
  engine::LuaRef self = lt.Get(std::string_view("this"));
  if (self.type() != LUA_TTABLE) {
    throw std::invalid_argument(std::string(owner) +
                                ": the table has no listener object under \"this\" (got " +
                                self.typeName() + ")");
  }
  engine::LuaTable listener = self.As<engine::LuaTable>();
  // Holds the listener object itself, so replacing lt's "this" entry later has no effect, whereas
  // listenCallBack is named anew for each message.
  return ScriptListener([listener = std::move(listener)](const std::string& message) {
    listener.CallMethod("listenCallBack", message);
  });
}

}  // namespace host
