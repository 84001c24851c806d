// `morna pack SRC OUT`: builds the resource bundles that SRC/bundles.json describes, and the
// manifest bundle "StreamingAssets", into OUT (engine/assets/bundle_packer.h does the work).
// docs/bundles.md describes the formats.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>

#include "engine/assets/bundle_packer.h"

namespace app {

// Packs SRC into OUT, drawing a progress bar on standard error when `showProgress` is set.
engine::Result<std::vector<std::string>> RunPack(const std::filesystem::path& source,
                                                 const std::filesystem::path& output,
                                                 bool showProgress);

// Adds the `pack` subcommand; when it is chosen, `exitCode` receives its result (0 on success,
// 1 with one error line per problem on standard error). The progress bar is drawn when standard
// error is a terminal. Packing into a content folder (named StreamingAssets, or holding a
// files.txt) rewrites its files.txt as `morna filelist` does.
void AddPackCommand(CLI::App& app, int& exitCode);

}  // namespace app
