#include "engine/render/renderer.h"

#include "engine/assets/asset_field.h"
#include "engine/base/reflector.h"

namespace engine {

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
  m_Material = std::move(material);
  m_Own = false;
}

const std::shared_ptr<Material>& Renderer::material() {
  if (!m_Own && m_Material) {
    // The copy keeps the original's name and bundle, so that a clone of this object (which
    // copies fields by reference) starts again from the bundle's shared material.
    m_Material = std::make_shared<Material>(*m_Material);
    m_Own = true;
  }
  return m_Material;
}

void Renderer::setMaterial(std::shared_ptr<Material> material) {
  m_Material = std::move(material);
  m_Own = m_Material != nullptr;
}

void Renderer::Reflect(Reflector& r) {
  r.Property(
      "material", [this] { return m_Material; },
      [this](std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); });
  r.Field("sortingOrder", m_SortingOrder);
}

void MeshRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("mesh", m_MeshName);
}

void SkinnedMeshRenderer::Reflect(Reflector& r) {
  MeshRenderer::Reflect(r);
  r.Field("rootBone", m_RootBone);
  r.Field("bones", m_Bones);
  r.Field("updateWhenOffscreen", m_UpdateWhenOffscreen);
}

void SpriteRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("sprite", m_Sprite);
  r.Field("color", m_Color);
  r.Field("flipX", m_FlipX);
  r.Field("flipY", m_FlipY);
}

}  // namespace engine
