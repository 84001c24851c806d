/*
 * Stores script names for type records and bound C functions in maps keyed by pointer, and finds
 * them again, giving null or "?" for a key that was never named.
 */
#include "engine/lua/detail/type_names.h"

namespace engine::lua_detail {

constinit thread_local const TypeNames* t_ActiveNames = nullptr;

void TypeNames::NameType(const TypeRecord* record, std::string_view nameSpace,
                         std::string_view name) {
  Names& n = m_Types[record];
  n.name = std::string(name);
  n.qualified =
      nameSpace.empty() ? std::string(name) : std::string(nameSpace) + "." + std::string(name);
}

const TypeNames::Names* TypeNames::Find(const TypeRecord* record) const {
  auto it = m_Types.find(record);
  return it == m_Types.end() ? nullptr : &it->second;
}

void TypeNames::NameBinding(lua_CFunction binding, std::string_view name) {
  m_Bindings[binding] = std::string(name);
}

std::string_view TypeNames::BindingName(lua_CFunction binding) const {
  auto it = m_Bindings.find(binding);
  // The view points into the stored string, so naming the same binding again can invalidate it.
  return it == m_Bindings.end() ? std::string_view("?") : std::string_view(it->second);
}

}  // namespace engine::lua_detail
