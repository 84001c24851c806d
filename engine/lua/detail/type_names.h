// The names one environment gives to the C++ things it binds: a class's script name and
// qualified name, an enumeration's qualified name, and each bound function's name for error
// messages. Two environments may name the same C++ type differently; neither sees the other's.
#pragma once

#include <lua.hpp>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/lua/call_scope.h"
#include "engine/lua/type_record.h"

namespace engine::lua_detail {

class TypeNames {
 public:
  struct Names {
    std::string name;       // "Vector3"
    std::string qualified;  // "engine.Vector3"
  };

  void NameType(const TypeRecord* record, std::string_view nameSpace, std::string_view name);
  // The names of `record`, or nullptr when this environment has not named it.
  const Names* Find(const TypeRecord* record) const;

  void NameBinding(lua_CFunction binding, std::string_view name);
  // The name `binding` was registered under, or "?".
  std::string_view BindingName(lua_CFunction binding) const;

 private:
  std::unordered_map<const TypeRecord*, Names> m_Types;
  std::unordered_map<lua_CFunction, std::string> m_Bindings;
};

// Makes `names` the ones type names resolve against for its lifetime (outside any call from
// C++ into Lua, e.g. while the docs are read); nullptr changes nothing.
class NamingScope {
 public:
  explicit NamingScope(const TypeNames* names) : m_Saved(t_ActiveNames) {
    if (names != nullptr) {
      t_ActiveNames = names;
    }
  }
  NamingScope(const NamingScope&) = delete;
  NamingScope& operator=(const NamingScope&) = delete;
  ~NamingScope() { t_ActiveNames = m_Saved; }

 private:
  const TypeNames* m_Saved;
};

}  // namespace engine::lua_detail
