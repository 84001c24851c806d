// Engine objects in scripts: Ref<T> and T* of any Object type cross into Lua as the same
// handle value (Ref's HandleTraits are declared with Ref), and ObjectClass<T, Base> registers
// such a class so that this works (held by handle, found as its most-derived bound class).
#pragma once

#include <string_view>
#include <type_traits>

#include "engine/base/object.h"
#include "engine/base/ref.h"
#include "engine/lua/class.h"

namespace engine {

namespace lua_detail {

// The resolver of a class held by handle. The binding layer only resolves a handle through the
// record of the class its box was made for (the object's own class or a base of it), and the
// generation check guarantees the slot still holds that same object, so the cast is exact.
template <class T>
T* ResolveEngineObject(Handle h) {
  return static_cast<T*>(ResolveHandle(h));
}

template <class T>
Handle HandleOfEngineObject(const T& object) {
  return object.handle();
}

}  // namespace lua_detail

// Registers the engine object class T as engine.<name>, held by handle, with Base (a bound
// class T derives from) as its base. Every class along the way must be registered like this:
// objects reach scripts as their most-derived class that was.
//   ObjectClass<Button, Selectable>(env, "Button").Property<&Button::interactable, ...>(...);
// The same in another namespace table ("" for a global: host classes such as CLuaMgr).
template <class T, class Base = void>
MORNA_REGISTRATION Class<T> ObjectClass(LuaEnv& env, std::string_view nameSpace,
                                        std::string_view name) {
  static_assert(std::is_base_of_v<::engine::Object, T>, "ObjectClass<T> needs an engine Object");
  Class<T> c(env, nameSpace, name);
  if constexpr (!std::is_void_v<Base>) {
    c.template Base<Base>();
  }
  c.Handles(&lua_detail::ResolveEngineObject<T>, &lua_detail::HandleOfEngineObject<T>);
  return c;
}

template <class T, class Base = void>
MORNA_REGISTRATION Class<T> ObjectClass(LuaEnv& env, std::string_view name) {
  return ObjectClass<T, Base>(env, "engine", name);
}

}  // namespace engine
