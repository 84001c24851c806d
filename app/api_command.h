// `morna api`: the script API reference, generated from the bindings.
#pragma once

#include <CLI/CLI.hpp>

namespace app {

void AddApiCommand(CLI::App& cli, int& exitCode);

}  // namespace app
