// project.json: what a game folder tells morna about the application it runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/result.h"

namespace app {

struct ProjectConfig {
  std::string name;  // used for the default storage folder
  std::string version = "1.0.0";
  std::string firstScene;           // path relative to the game folder
  std::vector<std::string> layers;  // layer names by index (at most 32)
  // Pairs of layers (by index) whose objects never touch: "ignoreLayerCollisions", a list of
  // [name, name] pairs of names from `layers`. Every other pair touches.
  std::vector<std::pair<int, int>> ignoredLayerPairs;
  int frameRate = 45;
  int screenWidth = 1080;
  int screenHeight = 1920;
  std::string deviceModel = "desktop";
  std::string language;  // English name of the system language; empty: detect
};

// The longest side of a screen, in pixels, that project.json or --screen may give.
inline constexpr int kMaxScreenSide = 32768;

// Reads GAME_DIR/project.json. A failure is one line that names the file and what is wrong.
engine::Result<ProjectConfig> LoadProject(const std::filesystem::path& gameDir);

}  // namespace app
