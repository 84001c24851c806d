// The managers that the framework start initialises, in order, with their per-frame ticks.
// The list itself is built in one place (host/script, which sees every host folder) and handed
// to CMain at start-up; core only runs it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

struct FrameworkManager {
  std::string name;
  std::function<void()> init;  // its Init, reached through its Instance
  // Called by the entry component every frame once the framework has started; empty for a
  // manager that is a component, since the engine steps components itself.
  std::function<void()> tick;
};

void SetFrameworkManagers(std::vector<FrameworkManager> managers);
const std::vector<FrameworkManager>& FrameworkManagers();

}  // namespace host
