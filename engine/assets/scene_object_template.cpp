/*
 * Turns template text into a live scene-object tree and ties the tree's life to an asset. Parse
 * loads the text with the layer names last given to SetLayerNames, so those must be set
 * beforehand.
 */
#include "engine/assets/scene_object_template.h"

#include "engine/serial/scene_file.h"

namespace engine {
namespace {

std::vector<std::string>& LayerNames() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

SceneObjectTemplate::SceneObjectTemplate(std::string name, SceneObject& root)
    : Asset(kKind, std::move(name)), m_Root(root) {}

SceneObjectTemplate::~SceneObjectTemplate() {
  ReleaseData();
}

Result<std::shared_ptr<SceneObjectTemplate>> SceneObjectTemplate::Parse(
    std::string name, std::string_view json, std::string_view sourceName) {
  SceneFileOptions options;
  options.layerNames = LayerNames();
  LoadResult result = LoadTemplateText(json, sourceName, options);
  SceneObject* root = result.root();
  if (!result.ok || root == nullptr) {
    // A failed load may already have built objects; no template will own them, so they are
    // destroyed here.
    for (const Ref<SceneObject>& r : result.roots) {
      Destroy(r.get());
    }
    return Fail(result.errors.empty() ? "not a template document" : result.errors.front());
  }
  return std::make_shared<SceneObjectTemplate>(std::move(name), *root);
}

void SceneObjectTemplate::SetLayerNames(std::vector<std::string> names) {
  LayerNames() = std::move(names);
}

// Clearing the reference makes a second call harmless, as when the destructor follows an unload.
void SceneObjectTemplate::ReleaseData() {
  if (SceneObject* root = m_Root.get(); root != nullptr && !root->isDestroyed()) {
    Destroy(*root);
  }
  m_Root.reset();
}

}  // namespace engine
