/*
 * Resolves a scene name to a file below the content folder, and reads, parses and checks that file
 * while SceneManager is still asking for the scene. Only then does it return a builder, which
 * later fills the scene it is given from the already parsed document. An empty builder means that
 * there is nothing to load under that name.
 */
#include "engine/serial/scene_source.h"

#include <memory>
#include <string>

#include "engine/base/scene.h"
#include "engine/log/log.h"
#include "engine/serial/scene_reader.h"

namespace engine {
namespace {

// The scene file, parsed and checked, or why it cannot be loaded.
Result<std::shared_ptr<const Json>> ReadSceneDocument(const std::filesystem::path& path) {
  const Result<std::string> text = detail::ReadTextFile(path);
  if (!text) {
    return text.failure();
  }
  Result<Json> document = detail::ParseJson(*text);
  if (!document) {
    return document.failure();
  }
  if (const Status checked = detail::CheckDocument(*document, detail::DocumentKind::Scene);
      !checked) {
    return checked.failure();
  }
  // Shared ownership lets the builder be copied without copying the parsed document.
  return std::make_shared<const Json>(std::move(*document));
}

}  // namespace

std::optional<std::filesystem::path> SceneFilePath(const std::filesystem::path& root,
                                                   std::string_view name) {
  std::filesystem::path relative(name);
  if (name.empty() || relative.has_root_path()) {
    return std::nullopt;
  }
  for (const auto& part : relative) {
    // Refuses any ".." step, even in "a/../b", which would end up inside root.
    if (part == "..") {
      return std::nullopt;
    }
  }
  // Appends rather than replaces: "level.v2" becomes "level.v2.json".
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
    const Result<std::shared_ptr<const Json>> document = ReadSceneDocument(*path);
    if (!document) {
      log::Error(path->string() + ": " + document.error());
      return {};
    }
    return [document = *document, source = path->string(), options](Scene& scene) {
      // The captured options are const here and serve every load, so the target scene is set on a
      // copy.
      SceneFileOptions target = options;
      target.scene = &scene;
      detail::BuildDocument(*document, source, detail::DocumentKind::Scene, target);
    };
  });
}

}  // namespace engine
