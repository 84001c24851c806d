// Builds the script callback conventions from Lua values: a callback pair from a table and a
// function, and a listener from the object under "this" of a table. Shared by every wrapper
// that takes them (native bridge, game server).
#pragma once

#include <string_view>

#include "engine/lua/ref.h"
#include "host/platform/script_callback.h"

namespace host {

// Delivering calls function(table, message). Throws std::invalid_argument naming `owner`
// ("CVeltrixLoginSDK.InitSDK") when `function` is nil.
ScriptCallbackPair MakeScriptCallbackPair(engine::LuaTable table, engine::LuaFunction function,
                                          std::string_view owner);

// Reads lt["this"] once; delivering calls this:listenCallBack(message), which raises the
// script error "no such function listenCallBack" when the object has none. Throws
// std::invalid_argument naming `owner` when lt is nil or "this" is not a table.
ScriptListener ReadScriptListener(const engine::LuaTable& lt, std::string_view owner);

}  // namespace host
