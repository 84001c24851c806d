// The one place that knows every host folder: the component types a game's scenes may hold,
// and the ordered list of managers that the framework start initialises.
#pragma once

#include <vector>

#include "host/core/framework.h"

namespace host {

// Registers every engine and host component type by name (scene files, clone, scripts).
void RegisterAllComponents();

// The managers in framework-start order, with their per-frame ticks.
std::vector<FrameworkManager> HostFrameworkManagers();

}  // namespace host
