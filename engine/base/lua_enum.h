// Script enumeration tables made from the names an enum declares for reflection
// (MORNA_ENUM_NAMES), so an enum's names are written once for scene files and scripts alike.
#pragma once

#include <string_view>

#include "engine/base/reflector.h"
#include "engine/lua/class.h"

namespace engine {

// Registers nameSpace.name (e.g. engine.TextAnchor) as a table of E's declared names.
template <class E>
  requires EnumNames<E>::declared
void BindEnumNames(LuaEnv& env, std::string_view nameSpace, std::string_view name) {
  Enum<E> table(env, nameSpace, name);
  for (const auto& [value, valueName] : EnumNames<E>::values) {
    table.Value(valueName, value);
  }
}

}  // namespace engine
