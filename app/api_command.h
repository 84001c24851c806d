// `morna api`: the script API reference, generated from the bindings.
#pragma once

#include <CLI/CLI.hpp>
#include <vector>

#include "engine/lua/binding_registry.h"

namespace app {

// Every class, enum and function table bound for scripts, as `morna api` prints them.
std::vector<engine::ClassInfo> BoundClasses();

void AddApiCommand(CLI::App& cli, int& exitCode);

}  // namespace app
