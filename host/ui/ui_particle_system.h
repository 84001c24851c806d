// CUIParticleSystem: draws the particles of the particle system on its own object as part of
// the UI — one textured, coloured, rotated quad per live particle — so that particle effects
// sort and scale with the canvas. On creation it hides the particle system's own drawing (the
// renderer gets a material with the shader "UI/Particles/Hidden", which draws nothing) and
// from then on steps the simulation itself every frame by the unscaled frame time, so effects
// run on while the game's time scale is 0. Without a particle system it disables itself.
//
// The built mesh is offered to drawers as a UiMeshSource (engine/ui/ui_mesh_source.h).
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/base/ref.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_mesh_source.h"

namespace engine {
class ParticleSheetSampler;
}  // namespace engine

namespace host {

// The built-in shader that draws nothing, given to a particle renderer the UI draws for.
inline constexpr const char* kHiddenParticleShader = "UI/Particles/Hidden";

class CUIParticleSystem : public engine::Graphic, public engine::UiMeshSource {
 public:
  const std::shared_ptr<engine::Texture>& particleTexture() const { return m_ParticleTexture; }
  void setParticleTexture(std::shared_ptr<engine::Texture> texture);
  const std::shared_ptr<engine::Sprite>& particleSprite() const { return m_ParticleSprite; }
  void setParticleSprite(std::shared_ptr<engine::Sprite> sprite);
  engine::ParticleSystem* particleSystem() const { return m_ParticleSystem.get(); }
  engine::ParticleSystemRenderer* particleRenderer() const { return m_Renderer.get(); }
  // The texture rectangle (uMin, vMin, uMax, vMax) used without a texture-sheet animation.
  engine::Vector4 uvRect() const { return m_Uv; }

  // Finds the particle system and its renderer (adding a renderer if there is none), hides
  // the renderer's own drawing, sizes the particle buffer and takes the texture rectangle and
  // sheet layout; false when the object has no particle system.
  bool Initialize();

  // particleTexture, else the texture of particleSprite, else none.
  std::shared_ptr<engine::Texture> mainTexture() const override;
  engine::UiMeshView uiMesh() override;

  void OnCreate() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 protected:
  void OnPopulateMesh(engine::VertexHelper& vh) override;

 private:
  void TakeSheetLayout(const engine::ParticleSheetSampler& sheet);
  void HideRenderer();

  std::shared_ptr<engine::Texture> m_ParticleTexture;
  std::shared_ptr<engine::Sprite> m_ParticleSprite;
  engine::Ref<engine::Transform> m_Transform;
  engine::Ref<engine::ParticleSystem> m_ParticleSystem;
  engine::Ref<engine::ParticleSystemRenderer> m_Renderer;
  engine::Vector4 m_Uv{0.0f, 0.0f, 0.0f, 0.0f};
  int m_SheetFrames = 0;
  engine::Vector2 m_SheetFrameSize{0.0f, 0.0f};
};

}  // namespace host
