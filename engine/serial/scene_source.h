// Connects scene files to SceneManager, so that SceneManager::LoadScene("scenes/main.json")
// builds the scene from the file of that name below a content folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/serial/scene_file.h"

namespace engine {

// Installs the scene source: a scene name is a path relative to `root`, with or without its
// ".json" ending ("scenes/main" and "scenes/main.json" are the same scene). Names that would
// leave `root` (absolute paths, ".." steps) are refused with an error line. The file is read and
// parsed before SceneManager is told that the scene exists, so a missing or malformed file
// leaves the loaded scenes as they are. `options.scene` is ignored: each load fills the new
// scene.
void InstallSceneFileSource(std::filesystem::path root, SceneFileOptions options = {});

// The file a scene name stands for below `root`, or nothing when the name is empty or would
// leave `root`.
std::optional<std::filesystem::path> SceneFilePath(const std::filesystem::path& root,
                                                   std::string_view name);

}  // namespace engine
