// Renderers: the components that draw something of the 3D/2D scene with a material — a mesh,
// a skinned mesh or a sprite. Drawing itself belongs to the window layer; here a renderer holds
// what it draws with.
//
// Materials: sharedMaterial() is the material as assigned (usually an asset of a bundle,
// shared by every renderer that uses it). material() gives the renderer its own copy the first
// time it is read and from then on returns that copy (and sharedMaterial() too), so changing
// it changes this renderer only. Assigning a material with setMaterial makes it the renderer's
// own at once, without a copy.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/material.h"
#include "engine/assets/sprite.h"
#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/transform.h"
#include "engine/math/color.h"

namespace engine {

class Renderer : public Component {
 public:
  const std::shared_ptr<Material>& sharedMaterial() const { return m_Material; }
  // Replaces the material; the next material() copies the new one.
  void setSharedMaterial(std::shared_ptr<Material> material);
  // The renderer's own material (copied from the shared one on first access); nullptr when
  // there is no material at all.
  const std::shared_ptr<Material>& material();
  void setMaterial(std::shared_ptr<Material> material);
  // True once the renderer has a material of its own.
  bool hasOwnMaterial() const { return m_Own; }

  int sortingOrder() const { return m_SortingOrder; }
  void setSortingOrder(int order) { m_SortingOrder = order; }

  void Reflect(Reflector& r) override;

 protected:
  Renderer() = default;

 private:
  std::shared_ptr<Material> m_Material;
  bool m_Own = false;
  int m_SortingOrder = 0;
};

// Draws a mesh of the scene; the mesh is named (meshes are content of the window layer).
class MeshRenderer : public Renderer {
 public:
  const std::string& meshName() const { return m_MeshName; }
  void setMeshName(std::string name) { m_MeshName = std::move(name); }
  void Reflect(Reflector& r) override;

 private:
  std::string m_MeshName;
};

// A mesh deformed by a hierarchy of bones below rootBone. The bones are the transforms the
// mesh's bone weights refer to, in the mesh's order; a destroyed bone reads as nullptr.
class SkinnedMeshRenderer : public MeshRenderer {
 public:
  Transform* rootBone() const { return m_RootBone.get(); }
  void setRootBone(Transform* bone) { m_RootBone = bone; }
  const std::vector<Ref<Transform>>& bones() const { return m_Bones; }
  void setBones(std::vector<Ref<Transform>> bones) { m_Bones = std::move(bones); }
  // Whether the mesh is deformed while no camera sees it.
  bool updateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
  void setUpdateWhenOffscreen(bool v) { m_UpdateWhenOffscreen = v; }
  void Reflect(Reflector& r) override;

 private:
  Ref<Transform> m_RootBone;
  std::vector<Ref<Transform>> m_Bones;
  bool m_UpdateWhenOffscreen = false;
};

// Draws a sprite at its object's placement, tinted by a colour.
class SpriteRenderer : public Renderer {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return m_Sprite; }
  void setSprite(std::shared_ptr<Sprite> sprite) { m_Sprite = std::move(sprite); }
  Color color() const { return m_Color; }
  void setColor(Color c) { m_Color = c; }
  bool flipX() const { return m_FlipX; }
  void setFlipX(bool v) { m_FlipX = v; }
  bool flipY() const { return m_FlipY; }
  void setFlipY(bool v) { m_FlipY = v; }
  void Reflect(Reflector& r) override;

 private:
  std::shared_ptr<Sprite> m_Sprite;
  Color m_Color = Color::White();
  bool m_FlipX = false;
  bool m_FlipY = false;
};

}  // namespace engine
