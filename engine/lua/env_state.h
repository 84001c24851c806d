// The shared state behind one Lua environment: the lua_State, the per-environment binding
// tables, the module loaders, and the bookkeeping that lets references outlive the environment
// safely. LuaEnv owns it; LuaRef and friends share it, and every C++ -> Lua call enters it
// through a CallScope. Internal to the binding layer.
#pragma once

#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/lua/binding_registry.h"
#include "engine/lua/type_record.h"

namespace engine::lua_detail {

// One function of an overloaded name: a cheap argument test and the trampoline to run.
struct OverloadCandidate {
  bool (*matches)(lua_State*);
  lua_CFunction call;
  std::string (*describe)();  // "PlaySound3D(string, engine.Vector3)", for the no-match error
};

struct OverloadSet {
  std::string name;
  std::vector<OverloadCandidate> candidates;
};

// Registry references of one class's tables in this environment.
struct ClassTables {
  int metatable = LUA_NOREF;      // of the class's boxes
  int members = LUA_NOREF;        // methods (functions) and property getters (integer ids)
  int setters = LUA_NOREF;        // property setters (functions)
  int classTable = LUA_NOREF;     // the table scripts see under the class name
  int staticGetters = LUA_NOREF;  // static property getters (functions)
  int staticSetters = LUA_NOREF;  // static property setters (functions)
  bool classTablePublished = false;
};

using ModuleLoader = std::function<std::optional<std::string>(std::string& moduleName)>;

class EnvState : public std::enable_shared_from_this<EnvState> {
 public:
  static std::shared_ptr<EnvState> Create();
  // The environment a state belongs to (coroutines included), or nullptr for foreign states.
  static EnvState* From(lua_State* L) { return *static_cast<EnvState**>(lua_getextraspace(L)); }

  EnvState(const EnvState&) = delete;
  EnvState& operator=(const EnvState&) = delete;

  // The main thread while the environment is usable, otherwise nullptr.
  lua_State* state() const { return m_Disposed ? nullptr : m_L; }
  bool disposed() const { return m_Disposed; }

  // Closes the state now, or when the outermost C++ -> Lua call in progress returns.
  void Dispose();

  BindingRegistry& bindings() { return m_Bindings; }
  std::unordered_map<const TypeRecord*, ClassTables>& classes() { return m_Classes; }
  // The overload set stored under `key` (created empty when missing).
  OverloadSet& Overloads(const std::string& key);
  ModuleLoader* AddLoader(ModuleLoader loader);

  // A Lua warning being assembled from its pieces, and whether warnings are logged.
  std::string warning;
  bool warningsOn = true;

 private:
  friend class CallScope;
  EnvState();
  ~EnvState();
  void Close();
  // Runs the close or free that waited for the outermost call to end.
  void FinishDeferred();
  static void Release(EnvState* state);

  lua_State* m_L = nullptr;
  bool m_Disposed = false;
  bool m_CloseRequested = false;
  bool m_Released = false;  // the last shared owner let go while a call was in progress
  int m_Depth = 0;
  BindingRegistry m_Bindings;
  std::unordered_map<const TypeRecord*, ClassTables> m_Classes;
  std::unordered_map<std::string, std::unique_ptr<OverloadSet>> m_Overloads;
  std::vector<std::unique_ptr<ModuleLoader>> m_Loaders;
};

// Marks a C++ -> Lua call in progress: the environment is neither closed nor freed until the
// outermost one ends. Throws ScriptError when the environment is gone or disposed.
class CallScope {
 public:
  explicit CallScope(EnvState* env) : m_Env(env), m_L(env != nullptr ? env->state() : nullptr) {
    if (m_L == nullptr) [[unlikely]] {
      ThrowDisposed();
    }
    ++m_Env->m_Depth;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
  ~CallScope() {
    if (--m_Env->m_Depth == 0 && (m_Env->m_CloseRequested || m_Env->m_Released)) [[unlikely]] {
      m_Env->FinishDeferred();
    }
  }

  lua_State* state() const { return m_L; }

 private:
  [[noreturn]] static void ThrowDisposed();

  EnvState* m_Env;
  lua_State* m_L;
};

}  // namespace engine::lua_detail
