/*
 * Fills a Lua environment with the engine's script API by running the binding function of each
 * module in turn, the math types first.
 */
#include "engine/bindings/engine_types.h"

#include "engine/app/lua_app.h"
#include "engine/base/lua_base.h"
#include "engine/bindings/script_containers.h"
#include "engine/log/lua_log.h"
#include "engine/loop/lua_loop.h"
#include "engine/lua/env.h"
#include "engine/math/lua_math.h"
#include "engine/prefs/lua_prefs.h"

namespace engine {

void BindEngineTypes(LuaEnv& env) {
  RegisterMathBindings(env);
  BindBase(env);
  BindLoop(env);
  BindApp(env);
  BindPrefs(env);
  BindLog(env);
  BindContainers(env);
}

}  // namespace engine
