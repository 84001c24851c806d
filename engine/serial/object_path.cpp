/*
 * Follows a slash-separated path down the object tree, matching its first segment against the root
 * objects and each later one against the children of the object found before.
 */
#include "engine/serial/object_path.h"

namespace engine::detail {

SceneObject* ResolveObjectPath(std::span<SceneObject* const> roots, std::string_view path) {
  SceneObject* current = nullptr;
  std::size_t start = 0;
  // The bound includes path.size() so that a trailing slash fails: "A/" leaves start at 2, yields
  // an empty segment and returns nullptr.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty()) {
      return nullptr;
    }
    SceneObject* next = nullptr;
    if (current == nullptr) {
      for (SceneObject* root : roots) {
        if (root != nullptr && !root->isDestroyed() && root->name() == segment) {
          next = root;
          break;
        }
      }
    } else {
      for (const auto& child : current->children()) {
        if (!child->isDestroyed() && child->name() == segment) {
          next = child.get();
          break;
        }
      }
    }
    if (next == nullptr) {
      return nullptr;
    }
    current = next;
    start = end + 1;
  }
  return current;
}

}  // namespace engine::detail
