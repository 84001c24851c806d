// Exposes CUtility to scripts as the global class CUtility (every operation as a static; byte
// arrays are Lua strings; TryGetIntersectPoint returns the flag and the point).
#pragma once

#include "engine/lua/ref.h"
#include "host/util/utility.h"

namespace engine {
class LuaEnv;
}

namespace host {

void BindUtility(engine::LuaEnv& env);

// The server-time reply as scripts give it: a function called with the one text (nil: none).
CUtility::ServerTimeReply ServerTimeReplyFromLua(engine::LuaFunction luaFunc);

}  // namespace host
