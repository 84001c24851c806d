// SceneObjectTemplate: a scene-object hierarchy read from a template file (the scene format),
// kept in the storage scene so that it takes no part in the frame; scripts and pools clone it
// with Instantiate. Unloading the asset (or dropping its last holder) destroys the stored
// objects.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/common/result.h"

namespace engine {

class SceneObjectTemplate : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Template;

  // Wraps an object that already lives in the storage scene.
  SceneObjectTemplate(std::string name, SceneObject& root);
  ~SceneObjectTemplate() override;
  SceneObjectTemplate(const SceneObjectTemplate&) = delete;
  SceneObjectTemplate& operator=(const SceneObjectTemplate&) = delete;

  // Builds the template from JSON text. Asset references inside it resolve against the loaded
  // bundles (see asset_field.h). Fails for an unreadable document or not exactly one root;
  // problems inside the document are logged and skipped.
  static Result<std::shared_ptr<SceneObjectTemplate>> Parse(std::string name, std::string_view json,
                                                            std::string_view sourceName);

  // The template's root object; nullptr once unloaded (or destroyed by someone else).
  SceneObject* root() const { return m_Root.get(); }

  // Layer names by index, so that template files may name layers ("layer": "UI"). The game's
  // start-up sets them from its project settings.
  static void SetLayerNames(std::vector<std::string> names);

 protected:
  void ReleaseData() override;

 private:
  Ref<SceneObject> m_Root;
};

}  // namespace engine
