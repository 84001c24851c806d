// Loads a game's first scene from its scene file.
#pragma once

#include <filesystem>

#include "app/project.h"

namespace app {

// Makes scene names resolve to scene files below GAME_DIR and loads the project's first scene
// as the active scene. On failure one error line has been logged and false is returned.
bool LoadFirstScene(const std::filesystem::path& gameDir, const ProjectConfig& project);

}  // namespace app
