// Exposes the game-server client (CVeltrixServerSDK) and the local-notification scheduler
// (CLocalNotificationSDK) to scripts; BindPlatformSdks calls it.
#pragma once

#include "engine/lua/env.h"

namespace host {

void BindPlatformServices(engine::LuaEnv& env);

}  // namespace host
