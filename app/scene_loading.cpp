#include "app/scene_loading.h"

#include "engine/base/scene.h"
#include "engine/log/log.h"
#include "engine/serial/scene_file.h"
#include "engine/serial/scene_source.h"

namespace app {

bool LoadFirstScene(const std::filesystem::path& gameDir, const ProjectConfig& project) {
  engine::SceneFileOptions options;
  options.layerNames = project.layers;
  engine::InstallSceneFileSource(gameDir, options);

  const auto file = engine::SceneFilePath(gameDir, project.firstScene);
  std::error_code ec;
  if (!file) {
    engine::log::Error("the first scene must be a path inside the game folder: " +
                       project.firstScene);
    return false;
  }
  if (!std::filesystem::is_regular_file(*file, ec)) {
    engine::log::Error("first scene not found: " + file->string());
    return false;
  }
  // A file that cannot be parsed is reported by the scene reader in one line.
  return engine::SceneManager::LoadScene(project.firstScene) != nullptr;
}

}  // namespace app
