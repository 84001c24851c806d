#include "engine/lua/env.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>

#include "engine/log/log.h"
#include "engine/lua/detail/boxes.h"
#include "engine/lua/detail/class_tables.h"
#include "engine/lua/detail/env_state.h"
#include "engine/lua/object_stack.h"
#include "engine/lua/thunk.h"

namespace engine {

namespace {

// Registry key of the number of loaders added so far.
const char kLoaderCountKey = 0;

// ---- print and warnings go to the engine log ---------------------------------------------------

void LogInfo(const char* text, std::size_t len) noexcept {
  try {
    log::Info(std::string_view(text, len));
  } catch (...) {
  }
}

int Print(lua_State* L) {
  int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) {
      luaL_addchar(&b, '\t');
    }
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  LogInfo(s, len);
  return 0;
}

// Lua warnings ("warn" and errors in finalisers), assembled from their pieces.
void Warn(void* ud, const char* message, int tocont) {
  auto* state = static_cast<lua_detail::EnvState*>(ud);
  std::string& pending = state->warning;
  try {
    if (pending.empty() && !tocont && message[0] == '@') {
      std::string_view control(message);
      if (control == "@on") {
        state->warningsOn = true;
      } else if (control == "@off") {
        state->warningsOn = false;
      }
      return;
    }
    pending += message;
    if (!tocont) {
      if (state->warningsOn) {
        log::Warning("lua: " + pending);
      }
      pending.clear();
    }
  } catch (...) {
    pending.clear();
  }
}

// ---- engine.IsNull -----------------------------------------------------------------------------

// True for nil and for an object whose handle no longer resolves.
int IsNull(lua_State* L) {
  bool null = lua_isnoneornil(L, 1);
  if (lua_detail::Box* box = lua_detail::ToBox(L, 1)) {
    if (box->kind == lua_detail::BoxKind::Handle) {
      null = box->type->resolve(box->handleValue()) == nullptr;
    } else {
      null = box->ptr == nullptr;
    }
  }
  lua_pushboolean(L, null ? 1 : 0);
  return 1;
}

// ---- module searchers --------------------------------------------------------------------------

// Everything with a destructor lives here; Searcher raises only after it has returned.
int RunSearcher(lua_State* L) noexcept {
  try {
    auto* loader = static_cast<LuaEnv::Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
    const lua_detail::EnvState* env = lua_detail::EnvState::From(L);
    if (lua_type(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA || env == nullptr ||
        !env->OwnsLoader(loader)) {
      throw ScriptError("the module loader was replaced");
    }
    const char* given = lua_tostring(L, 1);
    std::string requested = given != nullptr ? given : "";
    std::string name = requested;
    std::optional<std::string> source = (*loader)(name);
    if (!source) {
      if (name == requested) {
        return 0;  // not ours; require goes on to the next searcher
      }
      std::string note = fmt::format("no file '{}'", name);
      lua_pushlstring(L, note.data(), note.size());
      return 1;
    }
    std::string chunkName = "@" + name;
    if (luaL_loadbufferx(L, source->data(), source->size(), chunkName.c_str(), "t") != LUA_OK) {
      std::string message = fmt::format("error loading module '{}' from file '{}':\n\t{}",
                                        requested, name, lua_tostring(L, -1));
      lua_pop(L, 1);
      lua_detail::SetPendingError(message.c_str());
      return -1;
    }
    lua_pushlstring(L, name.data(), name.size());  // the chunk's second argument
    return 2;
  } catch (const std::exception& e) {
    lua_detail::SetPendingError(e.what());
  } catch (...) {
    lua_detail::SetPendingError("module loader failed");
  }
  return -1;
}

int Searcher(lua_State* L) {
  int results = RunSearcher(L);
  if (results < 0) {
    lua_detail::RaisePendingError(L);
  }
  return results;
}

// Modules come only from the preload table and the host's loaders: Lua's own searchers (the
// working folder, the system's Lua folders, native libraries) are removed, and so is
// package.loadlib, so no script can load native code or a file outside the Lua root.
void RestrictPackage(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i > 1; --i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setfield(L, -2, "loadlib");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);
}

// load() as scripts see it: the standard one with its mode always "t", so a script cannot run
// a precompiled chunk (bytecode can crash the virtual machine) any more than the host loads one.
int SourceOnlyLoad(lua_State* L) {
  lua_settop(L, std::max(lua_gettop(L), 3));
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// What scripts must not reach: files run from any path (dofile, loadfile), precompiled chunks,
// commands (os.execute, io.popen) and ending the process behind the host's back (os.exit; the
// game quits through engine.Application.Quit).
void RestrictLibraries(lua_State* L) {
  for (const char* name : {"dofile", "loadfile"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  lua_getglobal(L, "load");
  lua_pushcclosure(L, &SourceOnlyLoad, 1);
  lua_setglobal(L, "load");
  lua_getglobal(L, "os");
  for (const char* name : {"execute", "exit"}) {
    lua_pushnil(L);
    lua_setfield(L, -2, name);
  }
  lua_pop(L, 1);
  lua_getglobal(L, "io");
  lua_pushnil(L);
  lua_setfield(L, -2, "popen");
  lua_pop(L, 1);
}

// ---- interrupts --------------------------------------------------------------------------------

// The environment that receives interrupts; read from signal handlers.
std::atomic<lua_detail::EnvCore*> s_Interruptible{nullptr};
static_assert(std::atomic<lua_detail::EnvCore*>::is_always_lock_free);
// Set by the first interrupt: an interrupt that found no script running ends nothing itself,
// but the next one does, and so does marking an environment afterwards.
std::atomic<bool> s_InterruptPending{false};

void InterruptHook(lua_State* L, lua_Debug*) {
  lua_sethook(L, nullptr, 0, 0);
  luaL_error(L, "interrupted");
}

int OpenEnvironment(lua_State* L) {
  luaL_openlibs(L);
  RestrictPackage(L);
  RestrictLibraries(L);
  lua_detail::InstallIdentityTable(L);
  lua_pushcfunction(L, &Print);
  lua_setglobal(L, "print");
  lua_newtable(L);
  lua_pushcfunction(L, &IsNull);
  lua_setfield(L, -2, "IsNull");
  lua_setglobal(L, "engine");
  return 0;
}

}  // namespace

LuaEnv::LuaEnv() : m_State(lua_detail::EnvState::Create()) {
  lua_State* L = m_State->state();
  lua_setwarnf(L, &Warn, &internal());
  lua_pushcfunction(L, &OpenEnvironment);
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    std::string message = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "unknown error";
    internal().Dispose();
    throw ScriptError("cannot open the Lua environment: " + message);
  }
}

static_assert(std::is_same_v<LuaEnv::Loader, lua_detail::ModuleLoader>);

LuaEnv::~LuaEnv() {
  Dispose();
}

void LuaEnv::Dispose() {
  lua_detail::EnvCore* expected = m_State.get();
  s_Interruptible.compare_exchange_strong(expected, nullptr);
  internal().Dispose();
}

void LuaEnv::ReceiveInterrupts() {
  s_Interruptible.store(m_State.get());
  if (s_InterruptPending.load()) {
    if (lua_State* L = m_State->state()) {
      lua_sethook(L, &InterruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
    }
  }
}

void LuaEnv::ClearInterrupts() noexcept {
  s_InterruptPending.store(false);
}

void LuaEnv::InterruptRunning() noexcept {
  const bool again = s_InterruptPending.exchange(true);
  lua_detail::EnvCore* env = s_Interruptible.load();
  lua_State* L = env != nullptr ? env->state() : nullptr;
  // A script between calls is left alone (the run ends after its frame); a running one, or
  // any one after a second interrupt, stops at its next instruction count.
  if (L != nullptr && (env->calling() || again)) {
    lua_sethook(L, &InterruptHook, LUA_MASKCALL | LUA_MASKRET | LUA_MASKCOUNT, 1);
  }
}

lua_detail::EnvState& LuaEnv::internal() {
  return static_cast<lua_detail::EnvState&>(*m_State);
}

BindingRegistry& LuaEnv::bindings() {
  return internal().bindings();
}

const BindingRegistry& LuaEnv::bindings() const {
  return static_cast<const lua_detail::EnvState&>(*m_State).bindings();
}

void LuaEnv::LoadChunk(lua_State* L, std::string_view source, std::string_view chunkName) {
  std::string name = chunkName.empty() || chunkName[0] == '=' || chunkName[0] == '@'
                         ? std::string(chunkName)
                         : "=" + std::string(chunkName);
  if (luaL_loadbufferx(L, source.data(), source.size(), name.c_str(), "t") != LUA_OK) {
    std::string message = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "load failed";
    lua_pop(L, 1);
    throw ScriptError(std::move(message));
  }
}

void LuaEnv::AddLoader(Loader loader) {
  lua_detail::CallScope scope(m_State.get());
  lua_State* L = scope.state();
  StackGuard guard(L);
  Loader* stored = internal().AddLoader(std::move(loader));
  // Position: after preload and the loaders added before this one.
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kLoaderCountKey);
  lua_Integer added = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : 0;
  lua_pop(L, 1);
  lua_pushinteger(L, added + 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kLoaderCountKey);

  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  int searchers = lua_gettop(L);
  lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, searchers));
  lua_Integer at = std::min<lua_Integer>(2 + added, n + 1);
  for (lua_Integer i = n; i >= at; --i) {
    lua_rawgeti(L, searchers, i);
    lua_rawseti(L, searchers, i + 1);
  }
  lua_pushlightuserdata(L, stored);
  lua_pushcclosure(L, &Searcher, 1);
  lua_rawseti(L, searchers, at);
  lua_pop(L, 2);
}

LuaTable LuaEnv::Namespace(std::string_view path) {
  lua_detail::CallScope scope(m_State.get());
  lua_State* L = scope.state();
  StackRestore restore(L);
  if (path.empty()) {
    throw ScriptError("bad namespace '': empty name");
  }
  lua_detail::PushNamespace(L, path);
  return LuaTable::FromStack(L, -1);
}

LuaTable LuaEnv::NewTable() {
  lua_detail::CallScope scope(m_State.get());
  lua_State* L = scope.state();
  StackRestore restore(L);
  lua_newtable(L);
  return LuaTable::FromStack(L, -1);
}

void LuaEnv::CollectGarbage() {
  lua_detail::CallScope scope(m_State.get());
  lua_gc(scope.state(), LUA_GCCOLLECT);
}

}  // namespace engine
