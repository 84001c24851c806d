// The run options that ask for drawing: --window, --screenshot FILE, --screenshot-every N DIR
// and --font FILE.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/window/display.h"

namespace app {

struct DisplayRunOptions {
  bool window = false;
  std::optional<std::filesystem::path> screenshot;
  std::vector<std::string> screenshotEvery;  // N and DIR
  std::filesystem::path font = engine::kDefaultFontFile;
};

void AddDisplayOptions(CLI::App& run, DisplayRunOptions& options);
engine::DisplayOptions ToDisplayOptions(const DisplayRunOptions& options);

}  // namespace app
