#include "host/script/host_setup.h"

#include "engine/base/component_registry.h"
#include "engine/ui/canvas_scaler.h"
#include "host/core/main.h"
#include "host/platform/platform_sdks.h"

namespace host {

void RegisterAllComponents() {
  engine::RegisterBaseComponents();
  engine::RegisterUiComponents();
  RegisterCoreComponents();
  RegisterPlatformComponents();
}

std::vector<FrameworkManager> HostFrameworkManagers() {
  // In start order: the action runner, the event manager, the resource manager, the audio
  // manager, the local-notification scheduler, and the Lua host last, so that the scripts'
  // init runs once every other manager is ready. Each joins this list as it is built.
  return {};
}

}  // namespace host
