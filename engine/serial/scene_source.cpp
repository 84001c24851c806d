#include "engine/serial/scene_source.h"

#include <memory>
#include <string>

#include "engine/base/scene.h"
#include "engine/log/log.h"
#include "engine/serial/scene_reader.h"

namespace engine {

std::optional<std::filesystem::path> SceneFilePath(const std::filesystem::path& root,
                                                   std::string_view name) {
  std::filesystem::path relative(name);
  if (name.empty() || relative.has_root_path()) {
    return std::nullopt;
  }
  for (const auto& part : relative) {
    if (part == "..") {
      return std::nullopt;
    }
  }
  if (relative.extension() != ".json") {
    relative += ".json";
  }
  return root / relative;
}

void InstallSceneFileSource(std::filesystem::path root, SceneFileOptions options) {
  options.scene = nullptr;
  SceneManager::SetSceneSource([root = std::move(root), options = std::move(options)](
                                   const std::string& name) -> SceneManager::SceneBuilder {
    std::optional<std::filesystem::path> path = SceneFilePath(root, name);
    if (!path) {
      log::Error("scene \"" + name + "\": a scene name is a path inside the content folder");
      return {};
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
      return {};  // SceneManager reports the unknown scene
    }
    std::string text;
    std::string error;
    auto document = std::make_shared<Json>();
    if (!detail::ReadTextFile(*path, text, error) || !detail::ParseJson(text, *document, error) ||
        !detail::CheckDocument(*document, detail::DocumentKind::Scene, error)) {
      log::Error(path->string() + ": " + error);
      return {};
    }
    return [document, source = path->string(), options](Scene& scene) {
      SceneFileOptions target = options;
      target.scene = &scene;
      detail::BuildDocument(*document, source, detail::DocumentKind::Scene, target);
    };
  });
}

}  // namespace engine
