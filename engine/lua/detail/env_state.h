// The whole state behind one Lua environment: the lua_State and the call bookkeeping
// (EnvCore), the per-environment binding tables, the module loaders, and the documentation
// registry. LuaEnv owns it; LuaRef and friends share it through EnvCore.
#pragma once

#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/lua/binding_registry.h"
#include "engine/lua/call_scope.h"
#include "engine/lua/class_registration.h"
#include "engine/lua/type_record.h"

namespace engine::lua_detail {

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

// LuaEnv::Loader (env.h names the same type).
using ModuleLoader = std::function<std::optional<std::string>(std::string& moduleName)>;

class EnvState final : public EnvCore {
 public:
  static std::shared_ptr<EnvState> Create();
  // The environment a state belongs to (coroutines included), or nullptr for foreign states.
  static EnvState* From(lua_State* L) { return static_cast<EnvState*>(EnvCore::From(L)); }

  // Closes the state now, or when the outermost C++ -> Lua call in progress returns.
  void Dispose();

  BindingRegistry& bindings() { return m_Bindings; }
  const BindingRegistry& bindings() const { return m_Bindings; }
  std::unordered_map<const TypeRecord*, ClassTables>& classes() { return m_Classes; }
  // The overload set stored under `key` (created empty when missing).
  OverloadSet& Overloads(const std::string& key);
  ModuleLoader* AddLoader(ModuleLoader loader);

  // A Lua warning being assembled from its pieces, and whether warnings are logged.
  std::string warning;
  bool warningsOn = true;

 private:
  friend class EnvCore;
  EnvState();
  ~EnvState();
  void Close();
  void FinishDeferred();
  static void Release(EnvState* state);

  BindingRegistry m_Bindings;
  std::unordered_map<const TypeRecord*, ClassTables> m_Classes;
  std::unordered_map<std::string, std::unique_ptr<OverloadSet>> m_Overloads;
  std::vector<std::unique_ptr<ModuleLoader>> m_Loaders;
};

}  // namespace engine::lua_detail
