// Writing scene objects back out in the scene-file format, so that what LoadSceneFile and
// LoadTemplate read comes back the same: names, active flags, layers, local placement,
// components with their enabled state and every reflected field, and children. References to
// objects and components inside the saved hierarchy are written as paths; references that
// point outside it cannot be expressed and are written as null with a warning line.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/common/result.h"
#include "engine/serial/json_fields.h"
#include "engine/serial/json_format.h"

namespace engine {

struct SaveOptions {
  // Layers that have a name here are written by name, the others as numbers.
  std::vector<std::string> layerNames;
  // When set, every warning line (also logged) is appended here.
  std::vector<std::string>* warnings = nullptr;
};

// A document with one root object, `object` and everything below it: a template file.
Json SaveSceneObject(const SceneObject& object, const SaveOptions& options = {});
// A document with these root objects, in this order. References between them are kept.
Json SaveSceneObjects(std::span<const SceneObject* const> roots, const SaveOptions& options = {});
// A document of every root object of `scene` that is not waiting for its destroy.
Json SaveScene(const Scene& scene, const SaveOptions& options = {});

// Writes `document` as FormatSceneDocument text. The text goes to a temporary file beside `path`
// that then replaces it, so a failed write never leaves a half-written file. A failure names the
// path ("PATH: cannot write ...").
Status WriteSceneFile(const std::filesystem::path& path, const Json& document);

}  // namespace engine
