// The whole state behind one Lua environment: the lua_State and the call bookkeeping
// (EnvCore), the per-environment binding tables, the module loaders, and the documentation
// registry. LuaEnv owns it; LuaRef and friends share it through EnvCore.
#pragma once

#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/lua/binding_registry.h"
#include "engine/lua/call_scope.h"
#include "engine/lua/class_registration.h"
#include "engine/lua/detail/type_names.h"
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
  // Whether `set` is one of this environment's overload sets.
  bool OwnsOverloads(const OverloadSet* set) const noexcept { return m_OverloadSets.contains(set); }
  // Whether `loader` is one of this environment's module loaders.
  bool OwnsLoader(const ModuleLoader* loader) const noexcept;
  ModuleLoader* AddLoader(ModuleLoader loader);

  TypeNames& names() { return m_TypeNames; }
  const TypeNames& names() const { return m_TypeNames; }
  // The id of a property getter in this environment's getter table (added when new).
  lua_Integer GetterId(lua_CFunction getter);
  // nullptr for an id that is not one (a script can reach the members table through debug).
  lua_CFunction Getter(lua_Integer id) const noexcept {
    return id >= 0 && static_cast<std::size_t>(id) < m_Getters.size()
               ? m_Getters[static_cast<std::size_t>(id)]
               : nullptr;
  }
  // The classes registered here, by their exact C++ type, for pushing an object as its
  // most-derived bound class.
  void AddKnownRecord(const TypeRecord* record);
  const TypeRecord* FindRecord(const std::type_info& type) const;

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

  TypeNames m_TypeNames;
  BindingRegistry m_Bindings;
  // Property getters by id: a members table maps a property name to its getter's id, so one
  // table lookup tells a method (a function) from a property (an integer).
  std::vector<lua_CFunction> m_Getters;
  std::unordered_map<lua_CFunction, lua_Integer> m_GetterIds;
  std::unordered_map<std::type_index, const TypeRecord*> m_KnownRecords;
  std::unordered_map<const TypeRecord*, ClassTables> m_Classes;
  std::unordered_map<std::string, std::unique_ptr<OverloadSet>> m_Overloads;
  std::unordered_set<const OverloadSet*> m_OverloadSets;
  std::vector<std::unique_ptr<ModuleLoader>> m_Loaders;
};

}  // namespace engine::lua_detail
