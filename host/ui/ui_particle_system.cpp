#include "host/ui/ui_particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_field.h"
#include "engine/assets/material.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/loop/time.h"
#include "engine/ui/canvas.h"

namespace host {
namespace {

constexpr float kMinusDeg2Rad = -3.14159265358979323846f / 180.0f;
constexpr float kHalf = 0.5f;

// The sprite's rectangle in texture coordinates (v upward from the bottom of the image, as
// the sprite's rectangle is given from the top-left corner).
engine::Vector4 OuterUv(const engine::Sprite& sprite) {
  const auto& texture = sprite.texture();
  if (!texture || texture->width() <= 0 || texture->height() <= 0) {
    return {0.0f, 0.0f, 1.0f, 1.0f};
  }
  const engine::Rect& r = sprite.rect();
  const float w = static_cast<float>(texture->width());
  const float h = static_cast<float>(texture->height());
  return {r.x / w, 1.0f - (r.y + r.height) / h, (r.x + r.width) / w, 1.0f - r.y / h};
}

// The colour as the particle's 8-bit channels give it.
engine::Color Quantized(engine::Color c) {
  const auto byte = [](float v) {
    return std::round(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f) / 255.0f;
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

}  // namespace

void CUIParticleSystem::setParticleTexture(std::shared_ptr<engine::Texture> texture) {
  m_ParticleTexture = std::move(texture);
  SetVerticesDirty();
}

void CUIParticleSystem::setParticleSprite(std::shared_ptr<engine::Sprite> sprite) {
  m_ParticleSprite = std::move(sprite);
  SetVerticesDirty();
}

void CUIParticleSystem::HideRenderer() {
  m_Renderer->setMaterial(
      std::make_shared<engine::Material>(kHiddenParticleShader, kHiddenParticleShader));
}

bool CUIParticleSystem::Initialize() {
  if (!m_Transform) {
    m_Transform = &transform();
  }
  m_Renderer = sceneObject().GetComponent<engine::ParticleSystemRenderer>();
  if (!m_ParticleSystem) {
    m_ParticleSystem = sceneObject().GetComponent<engine::ParticleSystem>();
    if (!m_ParticleSystem) {
      return false;
    }
    if (!m_Renderer) {
      m_Renderer = &m_ParticleSystem->sceneObject().AddComponent<engine::ParticleSystemRenderer>();
    }
    const auto& shared = m_Renderer->sharedMaterial();
    if (shared && shared->HasProperty("_MainTex")) {
      m_ParticleTexture = shared->GetTexture("_MainTex");
    }
    m_ParticleSystem->main().scalingMode = engine::ParticleScalingMode::Local;
    m_Particles.clear();
    m_HasBuffer = false;
    HideRenderer();
  } else if (m_Renderer && !m_Renderer->sharedMaterial()) {
    HideRenderer();
  }
  if (!m_HasBuffer) {
    m_Particles.resize(static_cast<std::size_t>(m_ParticleSystem->maxParticles()));
    m_HasBuffer = true;
  }
  if (m_ParticleTexture) {
    m_Uv = {0.0f, 0.0f, 1.0f, 1.0f};
  } else if (m_ParticleSprite) {
    m_Uv = OuterUv(*m_ParticleSprite);
  }
  TakeSheetLayout();
  return true;
}

void CUIParticleSystem::TakeSheetLayout() {
  m_SheetFrames = 0;
  m_SheetTilesX = 1;
  m_SheetFrameSize = {0.0f, 0.0f};
  const auto& sheet = m_ParticleSystem->textureSheetAnimation();
  if (sheet.enabled) {
    const int x =
        std::clamp(sheet.numTilesX, 1, engine::ParticleTextureSheetAnimationModule::kMaxTiles);
    const int y =
        std::clamp(sheet.numTilesY, 1, engine::ParticleTextureSheetAnimationModule::kMaxTiles);
    m_SheetFrames = x * y;
    m_SheetTilesX = x;
    m_SheetFrameSize = {1.0f / static_cast<float>(x), 1.0f / static_cast<float>(y)};
  }
}

std::shared_ptr<engine::Texture> CUIParticleSystem::mainTexture() const {
  if (m_ParticleTexture) {
    return m_ParticleTexture;
  }
  if (m_ParticleSprite) {
    return m_ParticleSprite->texture();
  }
  return nullptr;
}

engine::UiMeshView CUIParticleSystem::uiMesh() {
  const engine::VertexHelper& built = mesh();
  const std::shared_ptr<engine::Texture> texture = mainTexture();
  // The texture is held by this graphic's fields (or its sprite's), so the pointer outlives
  // the shared_ptr copy taken here.
  return {built.vertices(), built.indices(), texture.get()};
}

void CUIParticleSystem::OnCreate() {
  Graphic::OnCreate();
  if (!Initialize()) {
    setEnabled(false);
  }
}

void CUIParticleSystem::Update() {
  engine::ParticleSystem* ps = m_ParticleSystem.get();
  if (ps == nullptr) {
    return;
  }
  ps->Simulate(static_cast<float>(engine::Time::unscaledDeltaTime()), false, false);
  // Only the vertices depend on the particles; the layout stays as it is.
  SetVerticesDirty();
}

void CUIParticleSystem::OnPopulateMesh(engine::VertexHelper& vh) {
  vh.Clear();
  engine::ParticleSystem* ps = m_ParticleSystem.get();
  if (!sceneObject().activeInHierarchy() || ps == nullptr) {
    return;
  }
  // A maximum changed since the buffer was made: the buffer follows (allocates only then).
  const auto wanted = static_cast<std::size_t>(ps->maxParticles());
  if (m_Particles.size() != wanted) {
    m_Particles.resize(wanted);
  }
  const int count = ps->GetParticles(m_Particles);
  if (count == 0) {
    return;
  }
  TakeSheetLayout();
  const auto& main = ps->main();
  const bool local = main.simulationSpace != engine::ParticleSimulationSpace::World;
  const bool shapeScaling = main.scalingMode == engine::ParticleScalingMode::Shape;
  const engine::Canvas* canvas = shapeScaling ? this->canvas() : nullptr;
  const float canvasScale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
  const engine::ParticleSystemRenderer* renderer = m_Renderer.get();
  const bool billboard =
      renderer == nullptr || renderer->renderMode() == engine::ParticleRenderMode::Billboard;
  const float length = renderer != nullptr ? renderer->lengthScale() : 1.0f;
  const engine::Transform& own = transform();

  for (int i = 0; i < count; ++i) {
    const engine::Particle& particle = m_Particles[static_cast<std::size_t>(i)];
    engine::Vector3 p = local ? particle.position : own.InverseTransformPoint(particle.position);
    if (shapeScaling && canvasScale != 0.0f) {
      p.x /= canvasScale;
      p.y /= canvasScale;
    }
    const engine::Color color = Quantized(particle.color);

    engine::Vector4 uv = m_Uv;
    if (m_SheetFrames > 0) {
      const int f = ps->TextureSheetFrame(particle) % m_SheetFrames;
      const int column = f % m_SheetTilesX;
      const int row = f / m_SheetTilesX;
      uv.x = m_SheetFrameSize.x * static_cast<float>(column);
      uv.z = uv.x + m_SheetFrameSize.x;
      uv.y = m_SheetFrameSize.y * static_cast<float>(row);
      uv.w = uv.y + m_SheetFrameSize.y;
    }
    for (engine::UIVertex& v : m_Quad) {
      v = engine::UIVertex{};
      v.color = color;
    }
    m_Quad[0].uv = {uv.x, uv.y};
    m_Quad[1].uv = {uv.x, uv.w};
    m_Quad[2].uv = {uv.z, uv.w};
    m_Quad[3].uv = {uv.z, uv.y};

    // A is the half-size along the particle's turned x axis, B along its turned y axis
    // (a quarter turn further: cos(a + pi/2) = -sin a, sin(a + pi/2) = cos a, which saves two
    // of the four trigonometric calls per particle; unturned particles need none).
    const float a = particle.rotation * kMinusDeg2Rad;
    const float h = particle.size * kHalf;
    const float cosA = a == 0.0f ? 1.0f : std::cos(a);
    const float sinA = a == 0.0f ? 0.0f : std::sin(a);
    const engine::Vector3 A{h * cosA, h * sinA, 0.0f};
    const engine::Vector3 B{-h * sinA, h * cosA, 0.0f};
    p.z = 0.0f;
    if (billboard) {
      m_Quad[0].position = p - A - B;
      m_Quad[1].position = p - A + B;
      m_Quad[2].position = p + A + B;
      m_Quad[3].position = p + A - B;
    } else {
      const engine::Vector3 reach = B * (2.0f * length);
      m_Quad[0].position = p - A;
      m_Quad[1].position = p - A + reach;
      m_Quad[2].position = p + A + reach;
      m_Quad[3].position = p + A;
    }
    vh.AddQuad(m_Quad);
  }
}

void CUIParticleSystem::Reflect(engine::Reflector& r) {
  Graphic::Reflect(r);
  r.Property(
      "particleTexture", [this] { return m_ParticleTexture; },
      [this](std::shared_ptr<engine::Texture> t) { setParticleTexture(std::move(t)); });
  r.Property(
      "particleSprite", [this] { return m_ParticleSprite; },
      [this](std::shared_ptr<engine::Sprite> s) { setParticleSprite(std::move(s)); });
}

}  // namespace host
