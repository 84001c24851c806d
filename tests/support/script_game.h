// A game folder for end-to-end runs of the real morna binary: project.json and a first scene in
// GAME, and a luaMain.lua already in the storage's Lua root, so the script runs as soon as the
// scene starts the framework (no packed content, no first-start copy).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace morna_test {

class ScriptGame {
 public:
  // `project` is the JSON text of project.json; its "firstScene" names `scene`'s file,
  // main.json.
  ScriptGame(const std::string& project, const std::string& scene, const std::string& luaMain) {
    std::filesystem::create_directories(game());
    std::filesystem::create_directories(storage() / "morna" / "lua");
    std::ofstream(game() / "project.json") << project;
    std::ofstream(game() / "main.json") << scene;
    std::ofstream(storage() / "morna" / "lua" / "luaMain.lua") << luaMain;
  }

  std::filesystem::path root() const { return m_Dir.path(); }
  std::filesystem::path game() const { return root() / "game"; }
  std::filesystem::path storage() const { return root() / "storage"; }

  // `morna run` of the game with its storage and the extra options.
  testsupport::ProcessResult Run(const std::string& extra) const {
    return testsupport::RunProcess(std::string(MORNA_BINARY_DIR) + "/morna run " +
                                   testsupport::ShellQuote(game().string()) + " --storage " +
                                   testsupport::ShellQuote(storage().string()) + " " + extra);
  }

 private:
  ScratchDir m_Dir;
};

}  // namespace morna_test
