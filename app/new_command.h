// `morna new DIR [--name NAME]`: lays out a new game that runs at once with `morna run DIR`
// and packs with `morna pack DIR/bundles DIR/StreamingAssets`: project.json, the first scene
// with the preparation panel, the built-in language asset, luaMain.lua with every forwarded
// call and configMgr, one bundle, settings.json with loopback addresses, a .luacheckrc and a
// .luarc.json with the language-server stubs they point at, and a README. A folder that is
// not empty is refused.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

namespace app {

struct NewGameOptions {
  std::filesystem::path dir;
  std::string name;  // "" for the folder's name
};

// The process exit code: 0, or 1 with one error line on standard error.
int RunNewGame(const NewGameOptions& options);

void AddNewCommand(CLI::App& cli, int& exitCode);

}  // namespace app
