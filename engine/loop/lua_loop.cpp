// engine.Time: read-only frame values, plus timeScale, fixedDeltaTime and maximumDeltaTime,
// which scripts may set (bad values are refused with an error line, as on the C++ side).
#include "engine/loop/lua_loop.h"

#include "engine/loop/time.h"
#include "engine/lua/binding.h"

namespace engine {

void BindLoop(LuaEnv& env) {
  Class<Time>(env, "engine", "Time")
      .StaticProperty<&Time::deltaTime>("deltaTime")
      .StaticProperty<&Time::unscaledDeltaTime>("unscaledDeltaTime")
      .StaticProperty<&Time::timeScale, &Time::setTimeScale>("timeScale")
      .StaticProperty<&Time::time>("time")
      .StaticProperty<&Time::unscaledTime>("unscaledTime")
      .StaticProperty<&Time::fixedDeltaTime, &Time::setFixedDeltaTime>("fixedDeltaTime")
      .StaticProperty<&Time::fixedTime>("fixedTime")
      .StaticProperty<&Time::maximumDeltaTime, &Time::setMaximumDeltaTime>("maximumDeltaTime")
      .StaticProperty<&Time::frameCount>("frameCount")
      .StaticProperty<&Time::realtimeSinceStartup>("realtimeSinceStartup")
      .StaticProperty<&Time::inFixedStep>("inFixedStep");
  BindRoutines(env);
}

}  // namespace engine
