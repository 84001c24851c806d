// Stack discipline helpers for code that talks to the Lua C API from C++.
//
// StackGuard checks, in debug builds, that a scope leaves the Lua stack exactly as deep as it
// found it (plus an expected number of results). StackRestore puts the stack back to the depth
// it had, whatever happened in between; use it where an exception may leave values behind.
#pragma once

#include <lua.hpp>

#include <cassert>
#include <exception>

namespace engine {

class StackGuard {
 public:
  explicit StackGuard(lua_State* L, int expectedDelta = 0)
#ifndef NDEBUG
      : m_L(L),
        m_Top(lua_gettop(L)),
        m_Delta(expectedDelta),
        m_Exceptions(std::uncaught_exceptions())
#endif
  {
    (void)L;
    (void)expectedDelta;
  }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

  // Changes the number of values the scope is expected to leave behind.
  void Expect([[maybe_unused]] int delta) {
#ifndef NDEBUG
    m_Delta = delta;
#endif
  }

  ~StackGuard() {
#ifndef NDEBUG
    // An exception in flight means the scope did not finish; its caller restores the stack.
    if (std::uncaught_exceptions() == m_Exceptions) {
      assert(lua_gettop(m_L) == m_Top + m_Delta && "Lua stack left unbalanced");
    }
#endif
  }

 private:
#ifndef NDEBUG
  lua_State* m_L;
  int m_Top;
  int m_Delta;
  int m_Exceptions;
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
