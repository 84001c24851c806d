/*
 * Connects scripts to the event manager and the delayed callbacks. ScriptEventArgs and its
 * LuaTraits carry the value array across the border: a table becomes a shared array of Lua
 * references on the way in, and a new table is built on the way out. ScriptListener wraps a Lua
 * function as an EventCallback that does this outward conversion on each call.
 */
#include "host/services/lua_services.h"

#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/base/lua_ref.h"
#include "engine/base/scene_object.h"
#include "engine/lua/any_value.h"
#include "engine/lua/binding.h"
#include "host/services/delay_callback.h"
#include "host/services/event_mgr.h"

namespace host {
namespace {

// The array of values of a registration or broadcast on the script side: a table (its
// elements 1..n kept as Lua values) or nil for no array.
struct ScriptEventArgs {
  EventArgs args;
};

}  // namespace
}  // namespace host

// Specialized before the wrappers and bindings below use the type, as the language requires; that
// is why namespace host is closed here and reopened afterwards.
template <>
struct engine::LuaTraits<host::ScriptEventArgs> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) || lua_istable(L, idx);
  }
  static host::ScriptEventArgs Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
      return {};
    }
    if (!lua_istable(L, idx)) {
      lua_detail::ThrowExpected(L, idx, Name());
    }
    // Made absolute because the loop pushes values: an index of -1 would then mean the element
    // instead of the table.
    const int table = lua_absindex(L, idx);
    // The raw length ignores a __len metamethod. An empty table gives 0 and so an empty array,
    // which stays distinct from the null that nil gives.
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, table));
    auto values = std::make_shared<host::EventValues>();
    values->reserve(static_cast<std::size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, table, i);
      values->emplace_back(LuaRef::FromStack(L, -1));
      lua_pop(L, 1);
    }
    return {std::move(values)};
  }
  // Builds a new table per call, so a listener that adds or replaces entries does not change what
  // the next listener gets; tables held as elements are still shared.
  static void Push(lua_State* L, const host::ScriptEventArgs& v) {
    if (!v.args) {
      lua_pushnil(L);
      return;
    }
    lua_createtable(L, static_cast<int>(v.args->size()), 0);
    lua_Integer i = 1;
    for (const std::any& value : *v.args) {
      engine::PushAnyValue(L, value);
      // Pops the value and leaves the table on top for the next round; element 0 of the array goes
      // to key 1.
      lua_rawseti(L, -2, i++);
    }
  }
  static std::string Name() { return "any[]?"; }
};

namespace host {
namespace {

CEventMgr* EventMgrInstance() {
  return CEventMgr::Instance();
}

// A Lua listener gets the array as a table (nil for none); a Lua error comes back as
// ScriptError, which the broadcast reports as one exception line.
EventCallback ScriptListener(engine::LuaFunction fn) {
  // A nil action still registers and gets an id, but its empty callback throws when called, so
  // each broadcast reaching it logs an exception line.
  if (fn.isNil()) {
    return nullptr;
  }
  return [fn = std::move(fn)](const EventArgs& args) { fn.Call<void>(ScriptEventArgs{args}); };
}

int RegisterEvent(CEventMgr& mgr, int eventKey, engine::LuaFunction action, ScriptEventArgs param) {
  return mgr.RegisterEvent(eventKey, ScriptListener(std::move(action)), std::move(param.args));
}

void BroadcastEvent(CEventMgr& mgr, int eventKey, bool isRemove, ScriptEventArgs param) {
  mgr.BroadcastEvent(eventKey, isRemove, param.args);
}

void AddDelayCallBack(engine::SceneObject* go, float delay, std::string assetName,
                      engine::LuaFunction lf, engine::LuaTable lt) {
  // Checked here because the call below dereferences the pointer.
  if (go == nullptr) {
    throw std::invalid_argument("CDelayCallBack.AddDelayCallBack: go is nil");
  }
  CDelayCallBack::AddDelayCallBack(*go, delay, std::move(assetName), std::move(lf), std::move(lt));
}

}  // namespace

void BindServices(engine::LuaEnv& env) {
  engine::ObjectClass<CEventMgr, engine::Component>(env, "", "CEventMgr")
      .StaticProperty<&EventMgrInstance>("Instance")
      .Method<&CEventMgr::Init>("Init")
      .Method<&RegisterEvent>("RegisterEvent", {"eventKey", "action", "param"})
      .Method<&CEventMgr::RemoveByUniqueId>("RemoveByUniqueId", {"uniqueId"})
      .Method<&CEventMgr::RemoveByEventKey>("RemoveByEventKey", {"eventKey"})
      .Method<&BroadcastEvent>("BroadcastEvent", {"eventKey", "isRemove", "param"})
      .Method<&CEventMgr::Clear>("Clear");

  engine::ObjectClass<CDelayCallBack, engine::Component>(env, "", "CDelayCallBack")
      .Static<&AddDelayCallBack>("AddDelayCallBack", {"go", "delay", "assetName", "lf", "lt"});
}

}  // namespace host
