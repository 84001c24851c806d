// Helpers shared by the binding-layer tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/binding.h"

namespace engine::testing {

// The message of the ScriptError `fn` throws, or "<no error>".
template <class F>
std::string ErrorOf(F&& fn) {
  try {
    fn();
  } catch (const ScriptError& e) {
    return e.message();
  }
  return "<no error>";
}

// Runs `source` and returns the error message Lua reported, or "<no error>".
inline std::string LuaErrorOf(LuaEnv& env, const std::string& source) {
  return ErrorOf([&] { env.DoString(source); });
}

// Expects that C++ -> Lua operations left nothing on the main thread's stack.
inline void ExpectBalanced(LuaEnv& env) {
  if (lua_State* L = env.state()) {
    EXPECT_EQ(lua_gettop(L), 0) << "Lua stack not balanced";
  }
}

}  // namespace engine::testing
