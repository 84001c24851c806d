// Paths of scene objects inside one file: the names from one of the file's root objects down to
// the object, joined by "/" ("Canvas/Panel/Title"). Among siblings of the same name the first
// one is the one a path names.
#pragma once

#include <span>
#include <string_view>

#include "engine/base/scene_object.h"

namespace engine::detail {

// The object that `path` names below `roots`, or nullptr. Empty segments name nothing.
SceneObject* ResolveObjectPath(std::span<SceneObject* const> roots, std::string_view path);

}  // namespace engine::detail
