// The host classes and engine types that scripts reach, bound into one Lua environment.
// This is the one list of what is exposed: each subsystem offers a Bind function next to its
// code, and this file calls them all.
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindExposedClasses(engine::LuaEnv& env);

// CAppConst and CLuaMgr.
void BindScriptHostClasses(engine::LuaEnv& env);

}  // namespace host
