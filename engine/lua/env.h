// LuaEnv: one Lua 5.4 environment with the standard libraries, the binding layer's tables
// (identity table, class metatables) and the global table `engine` holding `engine.IsNull`.
// `print` and Lua warnings go to the engine log.
//
// Dispose() closes the state; references still held elsewhere then fail with ScriptError. A
// Dispose from inside a script (a bound function calling it) takes effect when the outermost
// C++ -> Lua call returns, so the running code never sees its state freed under it.
#pragma once

#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/lua/binding_registry.h"
#include "engine/lua/call_scope.h"
#include "engine/lua/ref.h"
#include "engine/lua/script_error.h"

namespace engine {

class LuaEnv {
 public:
  // Receives the name `require` was given and may replace it; the replaced name becomes the
  // chunk name used in error messages and tracebacks. Returns the module's source, or nothing
  // when this loader does not provide the module.
  using Loader = std::function<std::optional<std::string>(std::string& moduleName)>;

  LuaEnv();
  ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  // Runs `source` (text only, never precompiled chunks) and returns its results as R.
  // Syntax and runtime errors throw ScriptError.
  template <class R = void>
  R DoString(std::string_view source, std::string_view chunkName = "chunk") {
    lua_detail::CallScope scope(m_State.get());
    lua_State* L = scope.state();
    StackRestore restore(L);
    lua_pushcfunction(L, &lua_detail::MessageHandler);
    int handler = lua_gettop(L);
    LoadChunk(L, source, chunkName);
    lua_detail::ProtectedCall(L, 0, lua_detail::Results<R>::kCount, handler);
    return lua_detail::ReadResults<R>(L, handler + 1, "chunk result");
  }

  // Adds a module searcher; loaders run in the order added, after package.preload and before
  // Lua's own path searchers.
  void AddLoader(Loader loader);

  // A global variable as T (LuaRef, LuaTable, LuaFunction or any convertible type).
  template <class T = LuaRef>
  T Global(std::string_view name) const {
    lua_detail::CallScope scope(m_State.get());
    lua_State* L = scope.state();
    StackRestore restore(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(L, name.data(), name.size());
    lua_detail::ProtectedGet(L);
    try {
      return lua_detail::Results<T>::Read(L, -1);
    } catch (const ConversionError& e) {
      throw ScriptError(fmt::format("global '{}': {}", name, e.what()));
    }
  }
  template <class V>
  void SetGlobal(std::string_view name, const V& value) {
    lua_detail::CallScope scope(m_State.get());
    lua_State* L = scope.state();
    StackRestore restore(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(L, name.data(), name.size());
    LuaTraits<PushType<V>>::Push(L, value);
    lua_detail::ProtectedSet(L);
  }

  // The global table at a dotted path ("engine", "engine.ui"), created when missing. An empty
  // name anywhere ("", "a..b") or a value in the way that is not a table throws ScriptError
  // naming the part.
  LuaTable Namespace(std::string_view path);
  LuaTable NewTable();
  void CollectGarbage();

  void Dispose();
  // Makes this environment the one InterruptRunning reaches (one per process: the last one
  // marked; disposing it unmarks it).
  void ReceiveInterrupts();
  // Safe in a signal handler: the script running in the marked environment raises the error
  // "interrupted" at its next call or instruction count, as the stand-alone interpreter does
  // on ^C. A first interrupt that finds no script running leaves the scripts alone; a second
  // one stops the next script code that runs.
  static void InterruptRunning() noexcept;
  // Forgets an interrupt that no marked environment has received (a new run starts).
  static void ClearInterrupts() noexcept;
  bool disposed() const { return m_State->disposed(); }
  // The main thread, for bindings; nullptr once disposed.
  lua_State* state() const { return m_State->state(); }
  BindingRegistry& bindings();
  const BindingRegistry& bindings() const;

  // The shared state, for the registration builders.
  lua_detail::EnvState& internal();

 private:
  // Pushes the compiled chunk; throws ScriptError on a syntax error.
  static void LoadChunk(lua_State* L, std::string_view source, std::string_view chunkName);

  std::shared_ptr<lua_detail::EnvCore> m_State;
};

}  // namespace engine
