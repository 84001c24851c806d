/*
 * Hands each diagnostic component class to the registration macro; another diagnostic would need
 * its own line in this function.
 */
#include "host/util/diagnostics_registration.h"

#include "engine/base/component_registry.h"
#include "host/util/debug_console.h"
#include "host/util/fps_counter.h"
#include "host/util/performance_panel.h"

namespace host {

void RegisterDiagnosticsComponents() {
  MORNA_REGISTER_COMPONENT(CVeltrixDebugConsole);
  MORNA_REGISTER_COMPONENT(CVeltrixPerformancePanel);
  MORNA_REGISTER_COMPONENT(FPSCounter);
}

}  // namespace host
