#include "host/script/exposed_classes.h"

#include "engine/lua/env.h"
#include "host/platform/lua_platform_sdks.h"
#include "host/util/lua_utility.h"

namespace host {

void BindExposedClasses(engine::LuaEnv& env) {
  // Engine types first: host classes derive from their component and object classes.
  BindScriptHostClasses(env);
  BindUtility(env);
  BindPlatformSdks(env);
}

}  // namespace host
