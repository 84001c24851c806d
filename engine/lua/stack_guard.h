// Stack discipline helpers for code that talks to the Lua C API from C++.
//
// StackGuard checks that a scope leaves the Lua stack exactly as deep as it found it (plus an
// expected number of results) and stops the process with the place when it does not. The
// check is on whenever MORNA_LUA_STACK_CHECKS is 1: engine/lua/CMakeLists.txt sets it for every
// build type (test builds included) unless the option MORNA_LUA_STACK_CHECKS is turned off.
// StackRestore puts the stack back to the depth it had, whatever happened in between; use it
// where an exception may leave values behind.
#pragma once

#include <lua.hpp>

#include <exception>
#include <source_location>

#ifndef MORNA_LUA_STACK_CHECKS
#error "MORNA_LUA_STACK_CHECKS is set by the engine_lua target: link engine_lua"
#endif

namespace engine {

namespace lua_detail {
// Reports the unbalanced stack (expected and actual depth, the place) and aborts.
[[noreturn]] void StackUnbalanced(const std::source_location& where, int expected, int actual);
}  // namespace lua_detail

class StackGuard {
 public:
  explicit StackGuard(lua_State* L, int expectedDelta = 0,
                      std::source_location where = std::source_location::current())
#if MORNA_LUA_STACK_CHECKS
      : m_L(L),
        m_Top(lua_gettop(L)),
        m_Delta(expectedDelta),
        m_Where(where)
#endif
  {
    (void)L;
    (void)expectedDelta;
    (void)where;
  }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

  // Changes the number of values the scope is expected to leave behind.
  void Expect([[maybe_unused]] int delta) {
#if MORNA_LUA_STACK_CHECKS
    m_Delta = delta;
#endif
  }

  ~StackGuard() {
#if MORNA_LUA_STACK_CHECKS
    // An exception in flight means the scope did not finish; its caller restores the stack.
    // (Asked only on a mismatch, so a balanced scope costs two lua_gettop calls.)
    const int actual = lua_gettop(m_L);
    if (actual != m_Top + m_Delta && std::uncaught_exceptions() == 0) [[unlikely]] {
      lua_detail::StackUnbalanced(m_Where, m_Top + m_Delta, actual);
    }
#endif
  }

 private:
#if MORNA_LUA_STACK_CHECKS
  lua_State* m_L;
  int m_Top;
  int m_Delta;
  std::source_location m_Where;
#endif
};

class StackRestore {
 public:
  explicit StackRestore(lua_State* L) : m_L(L), m_Top(lua_gettop(L)) {}
  // When the caller already knows the depth.
  StackRestore(lua_State* L, int top) : m_L(L), m_Top(top) {}
  StackRestore(const StackRestore&) = delete;
  StackRestore& operator=(const StackRestore&) = delete;
  ~StackRestore() { lua_settop(m_L, m_Top); }

  int top() const { return m_Top; }

 private:
  lua_State* m_L;
  int m_Top;
};

}  // namespace engine
