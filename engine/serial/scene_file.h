// Reading scene and template files: JSON documents of scene objects with their transforms,
// components, component fields, children, and references between them by path. A scene file's
// root objects become roots of a scene; a template file has exactly one root object, which goes
// to the storage scene to be cloned later with Instantiate. docs/scene-format.md describes the
// format.
//
// Problems inside the document never stop a load: each one (unknown component type or field,
// a value of the wrong kind, a reference that names nothing, ...) is one error line in the
// engine log naming the file and the object path, and everything else still loads. A file that
// cannot be read or is not well-formed JSON is one error line and builds nothing at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"

namespace engine {

struct SceneFileOptions {
  // Layer names by index, so that an object may say "layer": "UI" instead of a number.
  std::vector<std::string> layerNames;
  // Where the root objects go. nullptr: the active scene for scene files, the storage scene
  // for templates.
  Scene* scene = nullptr;
};

struct LoadResult {
  // False when the file could not be read or parsed, or is not a scene document at all; then
  // nothing was built. True otherwise, even when some objects or fields had errors.
  bool ok = false;
  // The file's root objects in file order.
  std::vector<Ref<SceneObject>> roots;
  // Every error line that was logged, in order.
  std::vector<std::string> errors;

  explicit operator bool() const { return ok; }
  // The first root object (a template's only one), or nullptr.
  SceneObject* root() const { return roots.empty() ? nullptr : roots.front().get(); }
};

// Builds the objects of a scene file as roots of `options.scene` (by default the active scene).
LoadResult LoadSceneFile(const std::filesystem::path& path, const SceneFileOptions& options = {});
// The same from JSON text; `sourceName` stands for the file in error lines.
LoadResult LoadSceneText(std::string_view json, std::string_view sourceName,
                         const SceneFileOptions& options = {});

// Builds a template: the file's one root object, by default in the storage scene (where it takes
// no part in the frame). Its active flags stay as written. A file with no root object or more
// than one fails.
LoadResult LoadTemplate(const std::filesystem::path& path, const SceneFileOptions& options = {});
LoadResult LoadTemplateText(std::string_view json, std::string_view sourceName,
                            const SceneFileOptions& options = {});

}  // namespace engine
