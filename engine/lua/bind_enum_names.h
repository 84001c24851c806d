// The one way an enum reaches scripts: a table made from the names the enum declares
// (MORNA_ENUM_NAMES, engine/common/enum_names.h), so its names are written once for scene
// files and scripts alike.
#pragma once

#include <span>
#include <string_view>

#include "engine/common/enum_names.h"
#include "engine/lua/class.h"

namespace engine {

// Registers nameSpace.name (engine.TextAnchor; a global when nameSpace is empty) as a table of
// E's declared names.
template <class E>
  requires EnumNames<E>::declared
MORNA_REGISTRATION void BindEnumNames(LuaEnv& env, std::string_view nameSpace,
                                      std::string_view name) {
  Enum<E> table(env, nameSpace, name);
  for (const auto& [value, valueName] : EnumNames<E>::values) {
    table.Value(valueName, value);
  }
}

// The same table inside a class table (engine.UIRect.Axis).
template <class E, class T>
  requires EnumNames<E>::declared
MORNA_REGISTRATION Class<T>& BindEnumNames(Class<T>& cls, std::string_view name) {
  return cls.template Enum<E>(name, std::span(EnumNames<E>::values));
}

}  // namespace engine
