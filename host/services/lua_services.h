// Exposes the event manager and the delayed callbacks to scripts under their own global names:
// CEventMgr (Instance, Init, RegisterEvent, RemoveByUniqueId, RemoveByEventKey, BroadcastEvent,
// Clear; listeners are Lua functions that get the array of values as a table, or nil) and
// CDelayCallBack (AddDelayCallBack). Needs engine.SceneObject and engine.Component bound.
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindServices(engine::LuaEnv& env);

}  // namespace host
