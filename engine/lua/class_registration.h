// What the registration templates (Class<T>, Enum<E>) call to build a class's tables in one
// environment. The tables themselves are internal (detail/class_tables.h); this is the
// non-template surface the templates instantiate against.
#pragma once

#include <lua.hpp>

#include <string>
#include <string_view>

#include "engine/lua/binding_registry.h"
#include "engine/lua/type_record.h"

namespace engine::lua_detail {

class EnvState;  // detail/env_state.h

// One function of an overloaded name: a cheap argument test and the trampoline to run.
struct OverloadCandidate {
  bool (*matches)(lua_State*);
  lua_CFunction call;
  // "PlaySound3D(string, engine.Vector3)" for the name given, for the no-match error
  std::string (*describe)(std::string_view name);
};

// The main thread of `env`; throws ScriptError once it is disposed.
lua_State* RegistrationState(EnvState& env);
BindingRegistry& BindingsOf(EnvState& env);

// Names a type (an enumeration) in `env` as nameSpace.name.
void NameType(EnvState& env, const TypeRecord* record, std::string_view nameSpace,
              std::string_view name);
// The name error messages give the bound function `binding` in `env`.
void NameBinding(EnvState& env, lua_CFunction binding, std::string_view name);

// Names the class and puts its class table into the global table at `nameSpace` (or the
// globals when empty).
void PublishClass(EnvState& env, TypeRecord* record, std::string_view nameSpace,
                  std::string_view name);
// Member lookup of `derived` falls back to `base` (the first base only).
void LinkBase(EnvState& env, const TypeRecord* derived, const TypeRecord* base);

enum class FunctionTable { Members, ClassTable, Metatable };
// Adds a function under `name`; a second function under the same name makes an overload set.
// Returns false when this very function was already there.
bool AddFunction(EnvState& env, const TypeRecord* record, FunctionTable where,
                 std::string_view name, const OverloadCandidate& candidate);
// A property getter (and setter, which may be null) on instances.
void AddProperty(EnvState& env, const TypeRecord* record, std::string_view name,
                 lua_CFunction getter, lua_CFunction setter);
void AddStaticProperty(EnvState& env, const TypeRecord* record, std::string_view name,
                       lua_CFunction getter, lua_CFunction setter);
// Pops the value on top of the stack into the class table under `name`.
void SetClassValue(EnvState& env, const TypeRecord* record, std::string_view name);
// Pops the value on top of the stack as the read-only constant `name` of the class: reads
// find it, a write is a script error.
void AddConstant(EnvState& env, const TypeRecord* record, std::string_view name);
// Pushes the class table.
void PushClassTable(EnvState& env, const TypeRecord* record);

// A constant's value written as Lua source, for the docs.
std::string LuaLiteral(lua_State* L, int idx);

}  // namespace engine::lua_detail
