// The part of an environment's state that every C++ -> Lua call touches, and CallScope, which
// marks such a call in progress. The rest of the state (binding tables, names, loaders) is
// internal to the layer (detail/env_state.h); references and templates see only this part.
#pragma once

#include <lua.hpp>

#include <memory>

namespace engine::lua_detail {

class EnvState;   // detail/env_state.h
class TypeNames;  // detail/type_names.h

// The names of the environment whose C++ -> Lua call is running on this thread (nullptr
// outside any): type names in error messages resolve against it, so an error raised inside
// one environment names things as that environment does.
extern constinit thread_local const TypeNames* t_ActiveNames;

class EnvCore : public std::enable_shared_from_this<EnvCore> {
 public:
  EnvCore(const EnvCore&) = delete;
  EnvCore& operator=(const EnvCore&) = delete;

  // The environment a state belongs to (coroutines included), or nullptr for foreign states.
  static EnvCore* From(lua_State* L) { return *static_cast<EnvCore**>(lua_getextraspace(L)); }

  // The main thread while the environment is usable, otherwise nullptr.
  lua_State* state() const { return m_Usable; }
  bool disposed() const { return m_Usable == nullptr; }
  // Whether a C++ -> Lua call is in progress (read from signal handlers too).
  bool calling() const { return (m_Depth & ~kFinishPending) > 0; }

 protected:
  // Added to m_Depth while a close or free waits for the outermost call to end, so that the end
  // of every call checks one value: the count falls to kFinishPending exactly then.
  static constexpr int kFinishPending = 1 << 30;

  EnvCore() = default;
  ~EnvCore() = default;

  lua_State* m_L = nullptr;       // the main thread, until the state is closed
  lua_State* m_Usable = nullptr;  // m_L until Dispose: the one value a call checks
  bool m_CloseRequested = false;
  bool m_Released = false;  // the last shared owner let go while a call was in progress
  int m_Depth = 0;          // calls in progress, plus kFinishPending (above)
  const TypeNames* m_Names = nullptr;

 private:
  friend class CallScope;
  // Runs the close or free that waited for the outermost call to end.
  void FinishDeferred();
};

// Marks a C++ -> Lua call in progress: the environment is neither closed nor freed until the
// outermost one ends. Throws ScriptError when the environment is gone or disposed.
class CallScope {
 public:
  explicit CallScope(EnvCore* env)
      : m_Env(env), m_L(env != nullptr ? env->state() : nullptr), m_SavedNames(t_ActiveNames) {
    if (m_L == nullptr) [[unlikely]] {
      ThrowDisposed();
    }
    ++m_Env->m_Depth;
    t_ActiveNames = m_Env->m_Names;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
  ~CallScope() {
    t_ActiveNames = m_SavedNames;
    if (--m_Env->m_Depth == EnvCore::kFinishPending) [[unlikely]] {
      m_Env->FinishDeferred();
    }
  }

  lua_State* state() const { return m_L; }

 private:
  [[noreturn]] static void ThrowDisposed();

  EnvCore* m_Env;
  lua_State* m_L;
  const TypeNames* m_SavedNames;
};

}  // namespace engine::lua_detail
