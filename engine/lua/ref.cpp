/*
 * Keeps Lua values alive for C++ by giving each non-nil reference its own registry slot, and runs
 * table lookups and calls so that Lua errors surface as ScriptError. Operations enter through a
 * CallScope, push the slot's value, work on the stack and leave it as deep as they found it.
 * Lookups that may run metamethods go through small thunks under lua_pcall, with a message handler
 * that appends the traceback; the throwing helpers later split message and traceback apart again.
 * Copies take a new slot, moves hand theirs over, and releasing frees it only while the
 * environment still has a state.
 */
#include "engine/lua/ref.h"

#include <stdexcept>

namespace engine {

namespace lua_detail {

namespace {

constexpr std::string_view kTracebackHeader = "\nstack traceback:\n";

int GetThunk(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

int SetThunk(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

ScriptError ErrorFromStack(lua_State* L) {
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  std::string text =
      s != nullptr ? std::string(s, len) : std::string("(error object is not a string)");
  // Searches from the end because the handler appends its traceback last, so a message that itself
  // quotes one stays whole. For "a.lua:3: boom\nstack traceback:\n\t..." the message is "a.lua:3:
  // boom", and cut + 1 skips the newline so the traceback starts at "stack traceback:".
  std::size_t cut = text.rfind(kTracebackHeader);
  if (cut == std::string::npos) {
    return ScriptError(std::move(text));
  }
  return ScriptError(text.substr(0, cut), text.substr(cut + 1));
}

}  // namespace

int MessageHandler(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (msg == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      msg = lua_tostring(L, -1);
    } else {
      msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  // Level 0 is this handler itself, so the trace starts at level 1, the function that raised the
  // error.
  luaL_traceback(L, L, msg, 1);
  return 1;
}

void ThrowCallError(lua_State* L) {
  throw ErrorFromStack(L);
}

void ThrowCallErrorAndPop(lua_State* L, int count) {
  // Copies the text out first: the characters belong to a Lua string that may be collected once it
  // is popped.
  ScriptError error = ErrorFromStack(L);
  lua_settop(L, -count - 1);
  throw error;
}

// On failure the handler and the error value stay on the stack, so callers need a StackRestore in
// place.
void ProtectedGet(lua_State* L) {
  lua_pushcfunction(L, &MessageHandler);
  lua_pushcfunction(L, &GetThunk);
  lua_rotate(L, -4, 2);  // handler thunk table key
  // The handler's index is taken before the call: with only these four values on the stack, the
  // top is 4 and the handler sits at 1.
  ProtectedCall(L, 2, 1, lua_gettop(L) - 3);
  lua_remove(L, -2);  // the handler
}

void ProtectedSet(lua_State* L) {
  lua_pushcfunction(L, &MessageHandler);
  lua_pushcfunction(L, &SetThunk);
  lua_rotate(L, -5, 2);  // handler thunk table key value
  ProtectedCall(L, 3, 0, lua_gettop(L) - 4);
  lua_pop(L, 1);  // the handler
}

void ThrowBadValue(std::string_view what, const ConversionError& error) {
  throw ScriptError(fmt::format("bad {} ({})", what, error.what()));
}

bool IsCallable(lua_State* L, int idx) noexcept {
  if (lua_type(L, idx) == LUA_TFUNCTION) {
    return true;
  }
  // luaL_getmetafield pushes nothing when the field is absent, so only the success branch pops.
  if (luaL_getmetafield(L, idx, "__call") != LUA_TNIL) {
    lua_pop(L, 1);
    return true;
  }
  return false;
}

}  // namespace lua_detail

// ---- LuaRef ------------------------------------------------------------------------------------

LuaRef::LuaRef(const LuaRef& other) : m_Env(other.m_Env), m_Ref(other.m_Ref) {
  // The initialiser copied the slot number, which two owners must not share, or it would be freed
  // twice. Nil markers name no slot and can be shared.
  if (!other.isNil()) {
    lua_State* L = m_Env->state();
    if (L == nullptr) {
      m_Ref = LUA_NOREF;  // a copy of a dead reference is dead too
      return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.m_Ref);
    m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : m_Env(std::move(other.m_Env)), m_Ref(std::exchange(other.m_Ref, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(const LuaRef& other) {
  if (this != &other) {
    // The copy takes its slot before the move releases the old one, so a throw while copying
    // leaves this reference unchanged.
    LuaRef copy(other);
    *this = std::move(copy);
  }
  return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
  if (this != &other) {
    Release();
    m_Env = std::move(other.m_Env);
    m_Ref = std::exchange(other.m_Ref, LUA_NOREF);
  }
  return *this;
}

LuaRef::~LuaRef() {
  Release();
}

void LuaRef::Release() noexcept {
  if (m_Env != nullptr && !isNil()) {
    if (lua_State* L = m_Env->state()) {
      luaL_unref(L, LUA_REGISTRYINDEX, m_Ref);
    }
  }
  m_Ref = LUA_NOREF;
  m_Env.reset();
}

LuaRef LuaRef::FromStack(lua_State* L, int idx) {
  lua_detail::EnvCore* env = lua_detail::EnvCore::From(L);
  if (env == nullptr) {
    throw std::logic_error("LuaRef: this lua_State does not belong to a LuaEnv");
  }
  LuaRef r;
  r.m_Env = env->shared_from_this();
  // luaL_ref pops what it stores, so a duplicate is pushed to keep the caller's stack intact.
  lua_pushvalue(L, idx);
  r.m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);  // LUA_REFNIL for nil
  return r;
}

void LuaRef::ThrowUnbound() {
  throw ScriptError("Lua reference is not bound to an environment");
}

void LuaRef::Push(lua_State* L) const {
  // Checked before the environment, so a nil reference can be pushed onto any state, even when it
  // was never bound.
  if (isNil()) {
    lua_pushnil(L);
    return;
  }
  if (m_Env == nullptr || m_Env->state() == nullptr) {
    throw ScriptError("Lua environment has been disposed");
  }
  if (lua_detail::EnvCore::From(L) != m_Env.get()) {
    throw ScriptError("Lua reference used with another environment");
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
}

int LuaRef::type() const {
  if (m_Env == nullptr) {
    return LUA_TNIL;
  }
  lua_detail::CallScope scope(m_Env.get());
  lua_State* L = scope.state();
  PushInto(L);
  int t = lua_type(L, -1);
  lua_pop(L, 1);
  return t;
}

std::string LuaRef::typeName() const {
  return lua_typename(nullptr, type());
}

bool operator==(const LuaRef& a, const LuaRef& b) {
  if (a.isNil() || b.isNil()) {
    return a.isNil() && b.isNil();
  }
  // A slot number means something only in its own registry. Within one environment the values are
  // compared, since copies of one value hold different slots.
  if (a.m_Env != b.m_Env) {
    return false;
  }
  lua_detail::CallScope scope(a.envForUse());
  lua_State* L = scope.state();
  a.PushInto(L);
  b.PushInto(L);
  bool equal = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return equal;
}

// ---- LuaTable ----------------------------------------------------------------------------------

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
  if (!lua_istable(L, idx) && !lua_isnoneornil(L, idx)) {
    lua_detail::ThrowExpected(L, idx, "table");
  }
  LuaTable t;
  static_cast<LuaRef&>(t) = LuaRef::FromStack(L, idx);
  return t;
}

std::size_t LuaTable::Length() const {
  if (isNil()) {
    return 0;
  }
  lua_detail::CallScope scope(envForUse());
  lua_State* L = scope.state();
  PushInto(L);
  std::size_t n = lua_rawlen(L, -1);
  lua_pop(L, 1);
  return n;
}

std::vector<std::pair<LuaRef, LuaRef>> LuaTable::Pairs() const {
  std::vector<std::pair<LuaRef, LuaRef>> out;
  if (isNil()) {
    return out;
  }
  lua_detail::CallScope scope(envForUse());
  lua_State* L = scope.state();
  StackRestore restore(L);
  PushInto(L);
  int table = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    out.emplace_back(LuaRef::FromStack(L, -2), LuaRef::FromStack(L, -1));
    // Drops the value but keeps the key, which lua_next needs to find the following entry.
    lua_pop(L, 1);
  }
  return out;
}

bool LuaTable::HasFunction(std::string_view name) const {
  if (isNil()) {
    return false;
  }
  lua_detail::CallScope scope(envForUse());
  lua_State* L = scope.state();
  StackRestore restore(L);
  PushInto(L);
  lua_pushlstring(L, name.data(), name.size());
  lua_detail::ProtectedGet(L);
  return lua_detail::IsCallable(L, -1);
}

LuaName LuaTable::Name(const char* text) const {
  LuaName name;
  // Only the pointer is stored. With a nil table the name keeps its text but no reference, and
  // CallMethod falls back to pushing that text.
  name.m_Text = text;
  if (isNil()) {
    return name;
  }
  lua_detail::CallScope scope(envForUse());
  lua_State* L = scope.state();
  lua_pushstring(L, text);
  static_cast<LuaRef&>(name) = LuaRef::FromStack(L, -1);
  lua_pop(L, 1);
  return name;
}

// Stack: table name args...  Runs table[name](table, args...) and returns all its results.
int LuaTable::CallMethodTrampoline(lua_State* L) {
  lua_pushvalue(L, 2);
  // May run __index or raise an error; CallProtected runs this function under lua_pcall, which
  // catches both that and the lua_error below.
  lua_gettable(L, 1);
  if (!lua_detail::IsCallable(L, -1)) {
    lua_pushfstring(L, "no such function %s", lua_tostring(L, 2));
    return lua_error(L);
  }
  lua_replace(L, 2);    // table f args...
  lua_pushvalue(L, 1);  // table f args... table
  lua_pushvalue(L, 2);  // table f args... table f
  lua_replace(L, 1);    // f f args... table
  lua_replace(L, 2);    // f table args...
  // For t:f(7) the stack is f, t, 7, so the top is 3 and two arguments are passed. The call
  // consumes everything, leaving just the results to count.
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// ---- LuaFunction -------------------------------------------------------------------------------

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
  if (!lua_isnoneornil(L, idx) && !lua_detail::IsCallable(L, idx)) {
    lua_detail::ThrowExpected(L, idx, "function");
  }
  LuaFunction f;
  static_cast<LuaRef&>(f) = LuaRef::FromStack(L, idx);
  return f;
}

}  // namespace engine
