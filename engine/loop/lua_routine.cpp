// Routines written in Lua, driven by the routine scheduler like any other RoutineBody: a Lua
// coroutine resumed once per step, or an enumerator table whose MoveNext is called once per
// step. Their failures never leave the body: a Lua error is logged here, with the Lua
// traceback, as one exception line, and the step reports the routine finished.
#include <fmt/format.h>
#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/component.h"
#include "engine/base/component_registry.h"
#include "engine/base/lua_ref.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/loop/lua_loop.h"
#include "engine/loop/routine.h"
#include "engine/lua/binding.h"

namespace engine {

namespace {

// A value a script yields (or leaves in an enumerator's Current), read as the wait it means.
struct ScriptWait {
  RoutineWait wait;
};

template <class W>
bool Holds(lua_State* L, int idx) {
  lua_detail::Box* box = lua_detail::ToBox(L, idx);
  return box != nullptr && box->type == lua_detail::RecordOf<W>();
}

RoutineWait ReadWait(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) {
    return NextFrame{};
  }
  if (Holds<WaitSeconds>(L, idx)) {
    return *lua_detail::ObjectAt<WaitSeconds>(L, idx);
  }
  if (Holds<WaitUnscaledSeconds>(L, idx)) {
    return *lua_detail::ObjectAt<WaitUnscaledSeconds>(L, idx);
  }
  if (Holds<EndOfFrame>(L, idx)) {
    return EndOfFrame{};
  }
  if (Holds<WaitUntil>(L, idx)) {
    return *lua_detail::ObjectAt<WaitUntil>(L, idx);
  }
  if (Holds<WaitWhile>(L, idx)) {
    return *lua_detail::ObjectAt<WaitWhile>(L, idx);
  }
  if (Holds<RoutineHandle>(L, idx)) {
    return WaitForRoutine{*lua_detail::ObjectAt<RoutineHandle>(L, idx)};
  }
  throw ConversionError(fmt::format(
      "a routine waits for nil (one frame), engine.WaitForSeconds, WaitForUnscaledSeconds, "
      "WaitForEndOfFrame, WaitUntil, WaitWhile or a RoutineHandle, not a {}",
      lua_detail::TypeNameAt(L, idx)));
}

}  // namespace

template <>
struct LuaTraits<ScriptWait> {
  static bool Is(lua_State*, int) noexcept { return true; }
  static ScriptWait Get(lua_State* L, int idx) { return ScriptWait{ReadWait(L, idx)}; }
  static void Push(lua_State* L, const ScriptWait&) { lua_pushnil(L); }
  static std::string Name() { return "wait"; }
};

namespace {

bool Truthy(const LuaRef& value) {
  const int type = value.type();
  return type != LUA_TNIL && !(type == LUA_TBOOLEAN && !value.As<bool>());
}

// Common to both bodies: who owns the routine, for the error line.
class ScriptBody : public RoutineBody {
 protected:
  explicit ScriptBody(Ref<Component> owner) : m_Owner(owner) {}

  std::string Who() const {
    if (Component* owner = m_Owner.get()) {
      std::string type = ComponentRegistry::NameOf(*owner);
      return fmt::format("Lua routine of {} on '{}'", type.empty() ? "a component" : type,
                         owner->name());
    }
    return "a Lua routine";
  }
  // A Lua error read off a dead coroutine: it never became a C++ exception.
  void Report(std::string_view message, std::string_view traceback) const {
    log::Exception(fmt::format("{}: {}", Who(), message), traceback);
  }

 private:
  Ref<Component> m_Owner;
};

// A Lua coroutine: each step resumes it until it yields a wait or returns.
class CoroutineBody final : public ScriptBody {
 public:
  // `co` is the thread behind `thread`; `args` values (the function's arguments, before the
  // first step) sit on its stack. `from` is the thread that starts the routine: the first step
  // runs inside that call, so Lua counts its C calls on top of the caller's.
  CoroutineBody(LuaRef thread, lua_State* co, int args, lua_State* from, Ref<Component> owner)
      : ScriptBody(owner), m_Thread(std::move(thread)), m_Co(co), m_From(from), m_Args(args) {}

  RoutineWait Resume() override {
    if (!m_Thread.alive()) {
      return RoutineFinished{};  // the environment is gone
    }
    lua_detail::CallScope scope(lua_detail::EnvCore::From(m_Co));
    int results = 0;
    const int status =
        lua_resume(m_Co, std::exchange(m_From, nullptr), std::exchange(m_Args, 0), &results);
    if (status == LUA_OK) {
      lua_settop(m_Co, 0);
      return RoutineFinished{};
    }
    if (status != LUA_YIELD) {
      Report(ErrorText(), Traceback());
      lua_settop(m_Co, 0);
      return RoutineFinished{};
    }
    std::optional<RoutineWait> wait;
    std::string problem;
    try {
      wait = results > 0 ? ReadWait(m_Co, lua_gettop(m_Co) - results + 1) : NextFrame{};
    } catch (const std::exception& e) {
      problem = e.what();
    }
    lua_pop(m_Co, results);
    if (!wait) {
      Report("yielded a bad wait: " + problem, Traceback());
      return RoutineFinished{};
    }
    return std::move(*wait);
  }

 private:
  // The error value on top of the dead coroutine, as text (without running any metamethod).
  std::string ErrorText() const {
    if (lua_type(m_Co, -1) == LUA_TSTRING || lua_type(m_Co, -1) == LUA_TNUMBER) {
      std::size_t len = 0;
      const char* s = lua_tolstring(m_Co, -1, &len);
      return std::string(s, len);
    }
    return fmt::format("(error object is a {} value)", luaL_typename(m_Co, -1));
  }
  // The coroutine's stack where it stopped (it is kept after an error).
  std::string Traceback() const {
    luaL_traceback(m_Co, m_Co, nullptr, 0);
    std::string text = lua_tostring(m_Co, -1);
    lua_pop(m_Co, 1);
    return text;
  }

  LuaRef m_Thread;  // keeps the coroutine (and what is on its stack) alive
  lua_State* m_Co;
  lua_State* m_From;
  int m_Args;
};

// A table standing in for an enumerator: each step calls t:MoveNext(); a false (or nil) result
// ends the routine, otherwise t.Current is the wait.
class EnumeratorBody final : public ScriptBody {
 public:
  EnumeratorBody(LuaTable table, Ref<Component> owner)
      : ScriptBody(owner), m_Table(std::move(table)) {}

  RoutineWait Resume() override {
    if (!m_Table.alive()) {
      return RoutineFinished{};
    }
    try {
      if (!Truthy(m_Table.CallMethod<LuaRef>("MoveNext"))) {
        return RoutineFinished{};
      }
      return m_Table.Get<ScriptWait>("Current").wait;
    } catch (const ScriptError&) {
      log::CurrentException(Who());
      return RoutineFinished{};
    }
  }

 private:
  LuaTable m_Table;
};

// Lua's own test for a coroutine that coroutine.resume would accept.
bool IsSuspended(lua_State* L, lua_State* co) {
  if (co == L) {
    return false;  // the caller itself
  }
  if (lua_status(co) == LUA_YIELD) {
    return true;
  }
  lua_Debug ar;
  return lua_status(co) == LUA_OK && lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) > 0;
}

// component:StartRoutine(body, ...): the body is at 2, its arguments from 3 (ignored for an
// enumerator table).
RoutineHandle StartScriptRoutine(Component& self, LuaRef body, lua_State* L) {
  (void)body;  // read from the stack, as its kind decides what happens
  const int top = lua_gettop(L);
  Ref<Component> owner(self);
  std::unique_ptr<RoutineBody> routine;
  switch (lua_type(L, 2)) {
    case LUA_TFUNCTION: {
      if (!lua_checkstack(L, top + 1)) {
        throw std::runtime_error("StartRoutine: too many arguments");
      }
      lua_State* co = lua_newthread(L);
      LuaRef thread = LuaRef::FromStack(L, -1);
      lua_pop(L, 1);
      if (!lua_checkstack(co, top)) {
        throw std::runtime_error("StartRoutine: too many arguments");
      }
      for (int i = 2; i <= top; ++i) {
        lua_pushvalue(L, i);
      }
      lua_xmove(L, co, top - 1);
      routine = std::make_unique<CoroutineBody>(std::move(thread), co, top - 2, L, owner);
      break;
    }
    case LUA_TTHREAD: {
      lua_State* co = lua_tothread(L, 2);
      if (!IsSuspended(L, co)) {
        throw std::runtime_error("StartRoutine: the coroutine is running or dead");
      }
      // The extra arguments go to the coroutine: as its function's arguments when it has not
      // started, as the results of its yield otherwise.
      int args = lua_status(co) == LUA_YIELD ? 0 : lua_gettop(co) - 1;
      if (!lua_checkstack(L, top) || !lua_checkstack(co, top)) {
        throw std::runtime_error("StartRoutine: too many arguments");
      }
      for (int i = 3; i <= top; ++i) {
        lua_pushvalue(L, i);
      }
      lua_xmove(L, co, top - 2);
      args += top - 2;
      routine = std::make_unique<CoroutineBody>(LuaRef::FromStack(L, 2), co, args, L, owner);
      break;
    }
    case LUA_TTABLE: {
      LuaTable table = LuaTable::FromStack(L, 2);
      if (!table.HasFunction("MoveNext")) {
        throw std::runtime_error("StartRoutine: the enumerator table has no function MoveNext");
      }
      routine = std::make_unique<EnumeratorBody>(std::move(table), owner);
      break;
    }
    default:
      throw std::runtime_error(fmt::format(
          "bad argument #1 to 'StartRoutine' (function, coroutine or enumerator table expected, "
          "got {})",
          lua_detail::TypeNameAt(L, 2)));
  }
  return self.StartRoutine(Routine(std::move(routine)));
}

// WaitUntil / WaitWhile conditions: a Lua function called once per frame; its result counts
// as Lua counts truth. An error in it ends the routine (the scheduler logs it).
std::function<bool()> Condition(LuaFunction f) {
  if (f.isNil()) {
    throw std::runtime_error("a condition function is needed");
  }
  return [f = std::move(f)] {
    try {
      return Truthy(f.Call<LuaRef>());
    } catch (const ScriptError& e) {
      throw std::runtime_error(e.full());
    }
  };
}
WaitUntil MakeWaitUntil(LuaFunction predicate) {
  return WaitUntil{Condition(std::move(predicate))};
}
WaitWhile MakeWaitWhile(LuaFunction predicate) {
  return WaitWhile{Condition(std::move(predicate))};
}

bool SameRoutine(const RoutineHandle& a, const RoutineHandle& b) {
  return a == b;
}

}  // namespace

void BindRoutines(LuaEnv& env) {
  Class<WaitSeconds>(env, "engine", "WaitForSeconds")
      .Value()
      .Constructor<double>({"seconds"})
      .Field<&WaitSeconds::seconds>("seconds");
  Class<WaitUnscaledSeconds>(env, "engine", "WaitForUnscaledSeconds")
      .Value()
      .Constructor<double>({"seconds"})
      .Field<&WaitUnscaledSeconds::seconds>("seconds");
  Class<EndOfFrame>(env, "engine", "WaitForEndOfFrame").Value().Constructor<>();
  Class<WaitUntil>(env, "engine", "WaitUntil").Value().Factory<&MakeWaitUntil>({"predicate"});
  Class<WaitWhile>(env, "engine", "WaitWhile").Value().Factory<&MakeWaitWhile>({"predicate"});

  Class<RoutineHandle>(env, "engine", "RoutineHandle")
      .Value()
      .Property<&RoutineHandle::running>("running")
      .Meta<&SameRoutine>("__eq");

  ObjectClass<Component, Object>(env, "Component")
      .Method<&StartScriptRoutine>("StartRoutine", {"body"})
      .Method<&Component::StopRoutine>("StopRoutine", {"routine"})
      .Method<&Component::StopAllRoutines>("StopAllRoutines");
}

}  // namespace engine
