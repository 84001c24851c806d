#include "host/script/exposed_classes.h"

#include "engine/lua/env.h"

namespace host {

void BindExposedClasses(engine::LuaEnv& env) {
  // Engine types first: host classes derive from their component and object classes.
  BindScriptHostClasses(env);
}

}  // namespace host
