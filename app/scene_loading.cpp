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
  // Built straight from the file (not through the scene source) so that a file that cannot be
  // parsed is reported in the reader's one line and nothing else; the run stops then anyway.
  engine::LoadResult result;
  engine::SceneManager::LoadScene(
      project.firstScene, [&](engine::Scene&) { result = engine::LoadSceneFile(*file, options); });
  return result.ok;
}

}  // namespace app
