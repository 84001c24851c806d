/*
 * Builds the Lua tables behind each bound C++ class and the metamethods that read them.
 * EnsureClassTables creates a class's tables on first use and stores their registry references in
 * the environment; the Add functions fill them, LinkBase connects them to a base class, and
 * PublishClass makes the class table visible at its dotted path. At run time ObjIndex and
 * ObjNewIndex serve objects, while StaticIndex and StaticNewIndex serve the class table. They
 * share tables with the registration code through closure upvalues, so members added later are
 * seen at once. The upvalue order must match between closure creation and the handlers.
 */
#include "engine/lua/detail/class_tables.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

#include "engine/lua/detail/boxes.h"
#include "engine/lua/object_stack.h"
#include "engine/lua/stack_guard.h"
#include "engine/lua/thunk.h"

namespace engine::lua_detail {

namespace {

// obj.key: methods come straight from the members table, properties through their getter.
// Upvalue 1: the members table (its metatable chains to the base class's).
int ObjIndex(lua_State* L) {
  // A plain, non-raw lookup, so a miss continues through the chain LinkBase built: a method of a
  // grandparent is found by way of the parent's members table.
  lua_pushvalue(L, 2);
  switch (lua_gettable(L, lua_upvalueindex(1))) {
    case LUA_TFUNCTION:
      return 1;
    case LUA_TNUMBER: {
      // The members table is reachable through debug.getupvalue: an id that is no getter is
      // a script error, never an index out of the getter table.
      lua_CFunction getter = EnvState::From(L)->Getter(lua_tointeger(L, -1));
      if (getter == nullptr) [[unlikely]] {
        return luaL_error(L, "invalid member entry for '%s'", luaL_tolstring(L, 2, nullptr));
      }
      // The getter is called as a C++ function inside this same Lua call, so it sees just the
      // object at index 1. It has no upvalues of its own: upvalue 1 is still the members table
      // here.
      lua_settop(L, 1);
      return getter(L);
    }
    default:
      break;
  }
  // obj[i] for classes that index like a sequence: their `__item` metamethod (nil past the
  // end, so ipairs stops there).
  if (lua_type(L, 2) == LUA_TNUMBER && lua_getmetatable(L, 1) != 0 &&
      lua_getfield(L, -1, "__item") == LUA_TFUNCTION) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
  }
  return 0;
}

// obj.key = value. Upvalues: the setters table, the members table.
int ObjNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
    lua_CFunction setter = lua_tocfunction(L, -1);
    if (setter == nullptr) [[unlikely]] {
      return luaL_error(L, "invalid setter entry for '%s'", luaL_tolstring(L, 2, nullptr));
    }
    // Leaves object, key and value at indices 1 to 3, dropping the looked-up function, so the
    // setter finds the new value at index 3.
    lua_settop(L, 3);
    return setter(L);
  }
  lua_settop(L, 3);
  // No setter was found, so assignment fails in every case below; the members lookup only picks
  // the message. A number means a getter without a setter, a function means a method.
  lua_pushvalue(L, 2);
  int existing = lua_gettable(L, lua_upvalueindex(2));
  // Plain C strings are used on purpose: luaL_error does not return, and a std::string here might
  // never be destroyed. The key text stays valid because luaL_tolstring leaves its string on the
  // stack.
  Box* box = ToBox(L, 1);
  const char* cls = box != nullptr ? NameIn(L, box->type) : luaL_typename(L, 1);
  const char* key = luaL_tolstring(L, 2, nullptr);
  if (existing == LUA_TNUMBER) {
    return luaL_error(L, "property '%s' of %s is read-only", key, cls);
  }
  if (existing == LUA_TFUNCTION) {
    return luaL_error(L, "cannot assign to method '%s' of %s", key, cls);
  }
  return luaL_error(L, "%s has no property '%s'", cls, key);
}

// Class.key for keys not in the class table: static properties and constants, then the base
// class. Upvalues: the static getters table (getters, and the constants' values), the base
// class table (or nil).
int StaticIndex(lua_State* L) {
  // Raw access requires a real table and does not check for one itself, so the upvalue is tested
  // before lua_rawget.
  if (!lua_istable(L, lua_upvalueindex(1))) {
    return luaL_error(L, "the static members of this class were replaced");
  }
  lua_pushvalue(L, 2);
  // Raw, because static getters are not chained between classes; inheritance goes through the base
  // class table below instead.
  switch (lua_rawget(L, lua_upvalueindex(1))) {
    case LUA_TFUNCTION: {
      lua_CFunction getter = lua_tocfunction(L, -1);
      if (getter == nullptr) {
        return luaL_error(L, "invalid static entry for '%s'", luaL_tolstring(L, 2, nullptr));
      }
      lua_settop(L, 2);
      return getter(L);
    }
    case LUA_TNIL:
      break;
    default:
      return 1;  // a constant
  }
  if (lua_type(L, lua_upvalueindex(2)) == LUA_TTABLE) {
    // Puts the key back on top for lua_gettable. That lookup is not raw, so a miss in the base
    // table runs the base's own StaticIndex, and so on up the hierarchy. An inherited static
    // getter therefore receives the base class table at index 1, not the derived one.
    lua_settop(L, 2);
    lua_gettable(L, lua_upvalueindex(2));
    return 1;
  }
  return 0;
}

// Class.key = value: static setters, read-only static properties, else a plain field.
// Upvalues: the static setters table, the static getters table.
int StaticNewIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  if (lua_gettable(L, lua_upvalueindex(1)) == LUA_TFUNCTION) {
    lua_CFunction setter = lua_tocfunction(L, -1);
    if (setter == nullptr) [[unlikely]] {
      return luaL_error(L, "invalid setter entry for '%s'", luaL_tolstring(L, 2, nullptr));
    }
    lua_settop(L, 3);
    return setter(L);
  }
  lua_settop(L, 3);
  if (!lua_istable(L, 1) || !lua_istable(L, lua_upvalueindex(2))) {
    return luaL_error(L, "the static members of this class were replaced");
  }
  // No setter matched, so an entry among the static getters means the name is taken: a function is
  // a property without a setter, other non-nil values are constants.
  lua_pushvalue(L, 2);
  switch (lua_rawget(L, lua_upvalueindex(2))) {
    case LUA_TNIL:
      break;
    case LUA_TFUNCTION:
      return luaL_error(L, "static property '%s' is read-only", luaL_tolstring(L, 2, nullptr));
    default:
      return luaL_error(L, "constant '%s' is read-only", luaL_tolstring(L, 2, nullptr));
  }
  lua_settop(L, 3);
  // A raw write, since a normal one would call this handler again. Once the key exists in the
  // class table, Lua assigns to it directly and no longer comes here.
  lua_rawset(L, 1);
  return 0;
}

// Scripts see `false` for getmetatable and cannot replace the metatable: its finaliser and
// lookup closures stay out of their reach (debug.getmetatable still sees it; the boxes hold
// against that too).
void ProtectMetatable(lua_State* L) {
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
}

// The returned integer keeps the table alive: luaL_ref pops it from the stack and stores it in the
// registry.
int NewRef(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void PushRef(lua_State* L, int ref) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

// setmetatable(registry[child], {__index = registry[parent]}) unless it already has one.
void Chain(lua_State* L, int child, int parent) {
  PushRef(L, child);
  if (lua_getmetatable(L, -1) != 0) {
    lua_pop(L, 2);
    return;
  }
  lua_createtable(L, 0, 1);
  PushRef(L, parent);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

// The name `env` gives the class (its C++ name before it is published).
std::string NameOf(EnvState& env, const TypeRecord* record) {
  // DisplayName resolves against the active names, so the scope has to be open while the string is
  // built.
  NamingScope naming(&env.names());
  return DisplayName(record);
}

// Registry references differ per table, so equal names in different tables get separate overload
// sets: "Add" in table 7 gives "7:Add", in table 9 "9:Add".
std::string OverloadKey(int table, std::string_view name) {
  return fmt::format("{}:{}", table, name);
}

}  // namespace

lua_State* RegistrationState(EnvState& env) {
  lua_State* L = env.state();
  if (L == nullptr) {
    throw ScriptError("Lua environment has been disposed");
  }
  return L;
}

BindingRegistry& BindingsOf(EnvState& env) {
  return env.bindings();
}

// Records the name alone; unlike PublishClass it creates no tables and puts nothing among the
// globals.
void NameType(EnvState& env, const TypeRecord* record, std::string_view nameSpace,
              std::string_view name) {
  env.names().NameType(record, nameSpace, name);
}

void NameBinding(EnvState& env, lua_CFunction binding, std::string_view name) {
  env.names().NameBinding(binding, name);
}

// Later calls return the existing entry unchanged. The reference stays valid when other classes
// are added, because std::unordered_map does not move its elements on rehashing; LinkBase relies
// on this when it holds two at once.
ClassTables& EnsureClassTables(EnvState& env, const TypeRecord* record) {
  auto [it, added] = env.classes().try_emplace(record);
  ClassTables& t = it->second;
  if (!added) {
    return t;
  }
  lua_State* L = RegistrationState(env);
  StackGuard guard(L);
  t.members = NewRef(L);
  t.setters = NewRef(L);
  t.staticGetters = NewRef(L);
  t.staticSetters = NewRef(L);

  // The metatable of every box of this class.
  lua_createtable(L, 0, 6);
  PushRef(L, t.members);
  lua_pushcclosure(L, &ObjIndex, 1);
  lua_setfield(L, -2, "__index");
  PushRef(L, t.setters);
  PushRef(L, t.members);
  lua_pushcclosure(L, &ObjNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  // Lua marks an object for finalisation when its metatable is set, and only if `__gc` is already
  // there, so this must be in place before the first box uses the metatable.
  lua_pushcfunction(L, &BoxGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, &BoxToString);
  lua_setfield(L, -2, "__tostring");
  ProtectMetatable(L);
  // The metatable is registered twice, under the record's address and under an integer reference.
  // Each store pops one value, so a copy is needed.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, record);
  t.metatable = luaL_ref(L, LUA_REGISTRYINDEX);

  // The class table with its statics.
  lua_newtable(L);
  lua_createtable(L, 0, 2);
  PushRef(L, t.staticGetters);
  // A placeholder for the base class table. A C closure's upvalue count is fixed at creation, so
  // the slot must exist now for LinkBase to fill later.
  lua_pushnil(L);
  lua_pushcclosure(L, &StaticIndex, 2);
  lua_setfield(L, -2, "__index");
  PushRef(L, t.staticSetters);
  PushRef(L, t.staticGetters);
  lua_pushcclosure(L, &StaticNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  ProtectMetatable(L);
  lua_setmetatable(L, -2);
  t.classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  return t;
}

void PublishClass(EnvState& env, TypeRecord* record, std::string_view nameSpace,
                  std::string_view name) {
  ClassTables& t = EnsureClassTables(env, record);
  lua_State* L = RegistrationState(env);
  StackGuard guard(L);
  env.names().NameType(record, nameSpace, name);
  env.AddKnownRecord(record);

  PushRef(L, t.metatable);
  // Lua's auxiliary library uses `__name` in its argument type errors.
  lua_pushlstring(L, name.data(), name.size());
  lua_setfield(L, -2, "__name");
  lua_pop(L, 1);

  PushRef(L, t.classTable);
  PublishTable(env, nameSpace, name);
  // Reached only if publishing succeeded; a bad namespace throws before this and leaves the flag
  // false.
  t.classTablePublished = true;
}

void PushNamespace(lua_State* L, std::string_view path) {
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  if (path.empty()) {
    return;
  }
  std::size_t start = 0;
  while (true) {
    // One step per name: for "a.b" the parts are [0,1) and [2,3). For "a." the second step starts
    // at the end of the path, so its part is empty and is rejected.
    const std::size_t dot = path.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? path.size() : dot;
    const std::string_view part = path.substr(start, end - start);
    if (part.empty()) {
      lua_settop(L, top);
      throw ScriptError(fmt::format("bad namespace '{}': empty name", path));
    }
    lua_pushlstring(L, part.data(), part.size());
    const int type = lua_rawget(L, -2);
    if (type == LUA_TNIL) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      // The stack is parent, new table, key, new table, so the parent is at -4. The store takes
      // the top two and leaves the new table where an existing one would be.
      lua_rawset(L, -4);
    } else if (type != LUA_TTABLE) {
      // lua_typename returns a fixed string, so it outlives the stack reset on the next line.
      const char* what = lua_typename(L, type);
      lua_settop(L, top);
      throw ScriptError(fmt::format("namespace '{}': '{}' is a {}, not a table", path,
                                    path.substr(0, end), what));
    }
    // Drops the parent, so one table is on the stack however deep the path goes.
    lua_remove(L, -2);
    if (dot == std::string_view::npos) {
      return;
    }
    start = dot + 1;
  }
}

void PublishTable(EnvState& env, std::string_view nameSpace, std::string_view name) {
  lua_State* L = RegistrationState(env);
  // Stack: value.
  try {
    PushNamespace(L, nameSpace);
  } catch (...) {
    // PushNamespace has already removed its own values, so this pops the caller's value: it is
    // consumed on failure as on success.
    lua_pop(L, 1);
    throw;
  }
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

void LinkBase(EnvState& env, const TypeRecord* derived, const TypeRecord* base) {
  ClassTables& b = EnsureClassTables(env, base);
  ClassTables& d = EnsureClassTables(env, derived);
  lua_State* L = RegistrationState(env);
  StackGuard guard(L);
  // These three are read with non-raw lookups, so a metatable chain is enough. The metatables of
  // the boxes are not chained here.
  Chain(L, d.members, b.members);
  Chain(L, d.setters, b.setters);
  Chain(L, d.staticSetters, b.staticSetters);
  // Static lookups that miss fall through to the base class table (upvalue 2 of __index).
  PushRef(L, d.classTable);
  lua_getmetatable(L, -1);
  lua_getfield(L, -1, "__index");
  // Nil marks a class with no base yet; an existing link is kept, matching what Chain does.
  if (lua_getupvalue(L, -1, 2) != nullptr && lua_isnil(L, -1)) {
    lua_pop(L, 1);
    PushRef(L, b.classTable);
    lua_setupvalue(L, -2, 2);
  } else {
    lua_pop(L, 1);
  }
  lua_pop(L, 3);
}

bool AddFunction(EnvState& env, const TypeRecord* record, FunctionTable where,
                 std::string_view name, const OverloadCandidate& candidate) {
  ClassTables& t = EnsureClassTables(env, record);
  lua_State* L = RegistrationState(env);
  StackGuard guard(L);
  int table = where == FunctionTable::Members      ? t.members
              : where == FunctionTable::ClassTable ? t.classTable
                                                   : t.metatable;
  PushRef(L, table);
  lua_pushlstring(L, name.data(), name.size());
  // Looks at this class's own table only, so a method may reuse the name of a base class property.
  int existing = lua_rawget(L, -2);
  lua_pop(L, 1);
  if (existing == LUA_TNUMBER) {
    lua_pop(L, 1);
    throw std::logic_error(
        fmt::format("'{}' is already a property of {}", name, NameOf(env, record)));
  }
  OverloadSet& set = env.Overloads(OverloadKey(table, name));
  // Registering the same thunk again is harmless: the set stays as it is and the result is false.
  for (const OverloadCandidate& c : set.candidates) {
    if (c.call == candidate.call) {
      lua_pop(L, 1);
      return false;
    }
  }
  set.name = where == FunctionTable::ClassTable && name == "new" ? NameOf(env, record) + ".new"
                                                                 : std::string(name);
  set.candidates.push_back(candidate);
  lua_pushlstring(L, name.data(), name.size());
  // A single candidate is stored as a plain C function and skips dispatch. The second one replaces
  // it with a dispatcher over the set, whose raw pointer stays valid because the environment holds
  // each set through a unique_ptr.
  if (set.candidates.size() == 1) {
    lua_pushcfunction(L, candidate.call);
  } else {
    lua_pushlightuserdata(L, &set);
    lua_pushcclosure(L, &OverloadDispatch, 1);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return true;
}

void AddProperty(EnvState& env, const TypeRecord* record, std::string_view name,
                 lua_CFunction getter, lua_CFunction setter) {
  ClassTables& t = EnsureClassTables(env, record);
  lua_State* L = RegistrationState(env);
  StackGuard guard(L);
  PushRef(L, t.members);
  lua_pushlstring(L, name.data(), name.size());
  // The mirror of the check in AddFunction: one name cannot be both method and property in the
  // same class. An existing property is simply replaced.
  if (lua_rawget(L, -2) == LUA_TFUNCTION) {
    lua_pop(L, 2);
    throw std::logic_error(
        fmt::format("'{}' is already a method of {}", name, NameOf(env, record)));
  }
  lua_pop(L, 1);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushinteger(L, env.GetterId(getter));
  lua_rawset(L, -3);
  lua_pop(L, 1);

  PushRef(L, t.setters);
  lua_pushlstring(L, name.data(), name.size());
  if (setter != nullptr) {
    lua_pushcfunction(L, setter);
  } else {
    // Storing nil erases a setter left by an earlier registration of the same name.
    lua_pushnil(L);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void AddStaticProperty(EnvState& env, const TypeRecord* record, std::string_view name,
                       lua_CFunction getter, lua_CFunction setter) {
  ClassTables& t = EnsureClassTables(env, record);
  lua_State* L = RegistrationState(env);
  StackGuard guard(L);
  PushRef(L, t.staticGetters);
  lua_pushlstring(L, name.data(), name.size());
  // Static getters are stored as functions rather than ids, because constants share this table and
  // may be numbers themselves.
  lua_pushcfunction(L, getter);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  PushRef(L, t.staticSetters);
  lua_pushlstring(L, name.data(), name.size());
  if (setter != nullptr) {
    lua_pushcfunction(L, setter);
  } else {
    lua_pushnil(L);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Expects the value on top of the stack and pops it. It lands in the class table itself, so reads
// find it without StaticIndex and scripts may reassign it; AddConstant is the read-only
// counterpart.
void SetClassValue(EnvState& env, const TypeRecord* record, std::string_view name) {
  ClassTables& t = EnsureClassTables(env, record);
  lua_State* L = RegistrationState(env);
  PushRef(L, t.classTable);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

// Pops the value on top of the stack. It must be neither nil, which reads as absent, nor a
// function, which StaticIndex would treat as a getter.
void AddConstant(EnvState& env, const TypeRecord* record, std::string_view name) {
  ClassTables& t = EnsureClassTables(env, record);
  lua_State* L = RegistrationState(env);
  PushRef(L, t.staticGetters);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

// Leaves one value on the stack, and works for a class that is not published yet.
void PushClassTable(EnvState& env, const TypeRecord* record) {
  ClassTables& t = EnsureClassTables(env, record);
  PushRef(RegistrationState(env), t.classTable);
}

// Values without a literal form, such as tables and functions, yield just their type name.
std::string LuaLiteral(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNIL:
      return "nil";
    case LUA_TBOOLEAN:
      return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) {
        return std::to_string(lua_tointeger(L, idx));
      }
      return fmt::format("{}", lua_tonumber(L, idx));
    case LUA_TSTRING: {
      std::size_t len = 0;
      // The type switch matters here: lua_tolstring would convert a number in place on the stack.
      // The explicit length keeps embedded zero bytes.
      const char* s = lua_tolstring(L, idx, &len);
      std::string out = "\"";
      for (std::size_t i = 0; i < len; ++i) {
        // Unsigned, so bytes from 0x80 up, as in UTF-8 text, are not negative and do not pass the
        // control character test below.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
          out += '\\';
          out += static_cast<char>(c);
        } else if (c == '\n') {
          out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\{}", static_cast<int>(c));
        } else {
          out += static_cast<char>(c);
        }
      }
      return out + "\"";
    }
    default:
      return luaL_typename(L, idx);
  }
}

}  // namespace engine::lua_detail
