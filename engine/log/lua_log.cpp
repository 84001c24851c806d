// engine.Log writes one line to the engine log at its level. The message may be any value; it
// is written as tostring would write it. Exception takes an optional stack trace and, without
// one, records the script's own traceback. Assert(condition, message) writes an assert line
// only when the condition is false or nil. (print, set up by the environment, writes info.)
#include "engine/log/lua_log.h"

#include <lua.hpp>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/log/log.h"
#include "engine/lua/binding.h"

namespace engine {

namespace {

// The class behind engine.Log, which has statics only.
struct LogStatics {};

int ToTextThunk(lua_State* L) {
  luaL_tolstring(L, 1, nullptr);
  return 1;
}

std::string PopString(lua_State* L) {
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  std::string text = s != nullptr ? std::string(s, len) : std::string();
  lua_pop(L, 1);
  return text;
}

// The value at `idx` as tostring writes it. A __tostring that fails runs inside a protected
// call, so its error comes back here as a C++ exception.
std::string TextAt(lua_State* L, int idx) {
  if (lua_isnone(L, idx)) {
    return "nil";
  }
  if (lua_type(L, idx) == LUA_TSTRING) {
    std::size_t len = 0;
    const char* s = lua_tolstring(L, idx, &len);
    return std::string(s, len);
  }
  lua_pushcfunction(L, &ToTextThunk);
  lua_pushvalue(L, idx);
  const bool ok = lua_pcall(L, 1, 1, 0) == LUA_OK;
  std::string text = PopString(L);
  if (!ok) {
    throw std::runtime_error("cannot write the message: " + text);
  }
  return text;
}

// Messages are read straight from the stack: parameter 1 (the LuaRef only names it for the docs).
void Info(const LuaRef&, lua_State* L) {
  log::Info(TextAt(L, 1));
}
void Warning(const LuaRef&, lua_State* L) {
  log::Warning(TextAt(L, 1));
}
void Error(const LuaRef&, lua_State* L) {
  log::Error(TextAt(L, 1));
}
void Exception(const LuaRef&, std::optional<std::string> stackTrace, lua_State* L) {
  std::string message = TextAt(L, 1);
  if (!stackTrace) {
    luaL_traceback(L, L, nullptr, 1);  // from the script that called Exception
    stackTrace = PopString(L);
  }
  log::Exception(message, *stackTrace);
}
void Assert(const LuaRef&, const LuaRef&, lua_State* L) {
  if (lua_toboolean(L, 1)) {
    return;
  }
  log::Assert(lua_isnoneornil(L, 2) ? std::string("assertion failed") : TextAt(L, 2));
}

}  // namespace

void BindLog(LuaEnv& env) {
  Class<LogStatics>(env, "engine", "Log")
      .Static<&Info>("Info", {"message"})
      .Static<&Warning>("Warning", {"message"})
      .Static<&Error>("Error", {"message"})
      .Static<&Exception>("Exception", {"message", "stackTrace"})
      .Static<&Assert>("Assert", {"condition", "message"});
}

}  // namespace engine
