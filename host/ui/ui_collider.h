// CUICollider: an invisible UI graphic that only catches pointer hits. It builds no mesh, so it
// draws nothing, while it takes part in raycasts with its rectangle like any graphic.
#pragma once

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/ui/graphic.h"

namespace host {

class CUICollider : public engine::Graphic {
 public:
  CUICollider() = default;

  // Its scene object and transform, looked up on first use and kept.
  engine::SceneObject& cachedSceneObject();
  engine::Transform& cachedTransform();

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  engine::Ref<engine::SceneObject> m_CachedSceneObject;
  engine::Ref<engine::Transform> m_CachedTransform;
};

}  // namespace host
