#include "host/ui/ui_particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "engine/assets/asset_field.h"
#include "engine/assets/material.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/loop/time.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/particle_sheet_sampler.h"
#include "engine/ui/canvas.h"
#include "host/ui/particle_quad_math.h"

namespace host {
namespace {

using particle_quads::Float4;
using particle_quads::kTurnBlock;
using particle_quads::Quantized;
using particle_quads::TurnsOf;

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

// What one rebuild holds the same for every particle of the system.
struct QuadSettings {
  const engine::Matrix4x4* worldToLocal = nullptr;  // world-space particles only
  bool divideByCanvasScale = false;                 // shape scaling under a canvas scale
  float canvasScale = 1.0f;
  float reach = 2.0f;         // stretched quads: 2 × the renderer's length scale
  engine::Vector4 uv;         // the rectangle without a texture-sheet animation
  engine::Vector2 frameSize;  // one frame of the texture sheet, when its animation runs
};

// What a block of particles has worked out before its quads are written, each part in a
// short pass of its own over the block: the sine and cosine of each rotation, and with a
// sheet animation the lower-left corner of each particle's frame. A pass that does one thing
// lets the processor overlap many particles' chains of dependent steps.
struct QuadBlock {
  alignas(16) float sines[kTurnBlock];
  alignas(16) float cosines[kTurnBlock];
  float frameU[kTurnBlock];
  float frameV[kTurnBlock];
};

// The lower-left corners of the sheet frames the block's particles show now.
void FramesOf(const engine::Particle* particles, std::size_t count, engine::Vector2 frameSize,
              engine::ParticleSheetSampler& sheet, QuadBlock& block) {
  for (std::size_t i = 0; i < count; ++i) {
    int column = 0;
    int row = 0;
    sheet.Cell(sheet.Frame(particles[i].normalizedAge()), column, row);
    block.frameU[i] = frameSize.x * static_cast<float>(column);
    block.frameV[i] = frameSize.y * static_cast<float>(row);
  }
}

// Particle `i` of the block's quad at `quad`.
template <bool kBillboard, bool kWorld, bool kSheet>
[[gnu::always_inline]] inline void WriteQuad(const engine::Particle& particle,
                                             const QuadBlock& block, std::size_t i,
                                             const QuadSettings& settings,
                                             engine::UIVertex* __restrict quad) {
  engine::Vector3 p;
  if constexpr (kWorld) {
    p = settings.worldToLocal->MultiplyPoint3x4(particle.position);
  } else {
    p = particle.position;
  }
  if (settings.divideByCanvasScale) {
    p.x /= settings.canvasScale;
    p.y /= settings.canvasScale;
  }
  p.z = 0.0f;
  const Float4 color = Quantized(particle.color);

  engine::Vector4 uv = settings.uv;
  if constexpr (kSheet) {
    uv.x = block.frameU[i];
    uv.z = uv.x + settings.frameSize.x;
    uv.y = block.frameV[i];
    uv.w = uv.y + settings.frameSize.y;
  }

  // A is the half-size along the particle's turned x axis, B along its turned y axis (a
  // quarter turn further: cos(a + pi/2) = -sin a, sin(a + pi/2) = cos a).
  const float h = particle.size * kHalf;
  const float sinA = block.sines[i];
  const float cosA = block.cosines[i];
  const engine::Vector3 A{h * cosA, h * sinA, 0.0f};
  const engine::Vector3 B{-h * sinA, h * cosA, 0.0f};
  if constexpr (kBillboard) {
    quad[0].position = p - A - B;
    quad[1].position = p - A + B;
    quad[2].position = p + A + B;
    quad[3].position = p + A - B;
  } else {
    const engine::Vector3 reach = B * settings.reach;
    quad[0].position = p - A;
    quad[1].position = p - A + reach;
    quad[2].position = p + A + reach;
    quad[3].position = p + A;
  }
  quad[0].uv = {uv.x, uv.y};
  quad[1].uv = {uv.x, uv.w};
  quad[2].uv = {uv.z, uv.w};
  quad[3].uv = {uv.z, uv.y};
  for (int corner = 0; corner < 4; ++corner) {
    // A Color is four floats in r, g, b, a order, as the lanes hold them.
    std::memcpy(static_cast<void*>(&quad[corner].color), &color, sizeof color);
  }
}

// Writes the quads of `particles` from `quad` on, a block at a time. The space, the render
// mode and whether a sheet animation runs are the same for the whole system, so each
// combination gets a loop of its own without a test of them per particle.
template <bool kBillboard, bool kWorld, bool kSheet>
void WriteQuads(std::span<const engine::Particle> particles, const QuadSettings& settings,
                engine::ParticleSheetSampler& sheet, engine::UIVertex* __restrict quad) {
  QuadBlock block;
  for (std::size_t start = 0; start < particles.size(); start += kTurnBlock) {
    const std::size_t count = std::min(kTurnBlock, particles.size() - start);
    const engine::Particle* first = particles.data() + start;
    TurnsOf(first, count, block.sines, block.cosines);
    if constexpr (kSheet) {
      FramesOf(first, count, settings.frameSize, sheet, block);
    }
    for (std::size_t i = 0; i < count; ++i) {
      WriteQuad<kBillboard, kWorld, kSheet>(first[i], block, i, settings, quad);
      quad += 4;
    }
  }
}

template <bool kBillboard>
void WriteQuadsIn(bool world, bool sheetRuns, std::span<const engine::Particle> particles,
                  const QuadSettings& settings, engine::ParticleSheetSampler& sheet,
                  engine::UIVertex* quads) {
  if (world) {
    sheetRuns ? WriteQuads<kBillboard, true, true>(particles, settings, sheet, quads)
              : WriteQuads<kBillboard, true, false>(particles, settings, sheet, quads);
  } else {
    sheetRuns ? WriteQuads<kBillboard, false, true>(particles, settings, sheet, quads)
              : WriteQuads<kBillboard, false, false>(particles, settings, sheet, quads);
  }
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
    HideRenderer();
  } else if (m_Renderer && !m_Renderer->sharedMaterial()) {
    HideRenderer();
  }
  if (m_ParticleTexture) {
    m_Uv = {0.0f, 0.0f, 1.0f, 1.0f};
  } else if (m_ParticleSprite) {
    m_Uv = OuterUv(*m_ParticleSprite);
  }
  TakeSheetLayout(engine::ParticleSheetSampler(m_ParticleSystem->textureSheetAnimation()));
  return true;
}

void CUIParticleSystem::TakeSheetLayout(const engine::ParticleSheetSampler& sheet) {
  m_SheetFrames = sheet.frames();
  m_SheetFrameSize = sheet.frameSize();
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
  // The live particles are read where the system keeps them: a copy into a buffer of its
  // own would cost the graphic a pass over all of them for nothing.
  const std::span<const engine::Particle> particles = ps->particles();
  if (particles.empty()) {
    return;
  }
  engine::ParticleSheetSampler sheet(ps->textureSheetAnimation());
  TakeSheetLayout(sheet);
  const auto& main = ps->main();
  const engine::ParticleSystemRenderer* renderer = m_Renderer.get();
  QuadSettings settings;
  if (main.simulationSpace == engine::ParticleSimulationSpace::World) {
    settings.worldToLocal = &transform().worldToLocalMatrix();
  }
  if (main.scalingMode == engine::ParticleScalingMode::Shape) {
    const engine::Canvas* canvas = this->canvas();
    const float scale = canvas != nullptr ? canvas->scaleFactor() : 1.0f;
    settings.canvasScale = scale;
    settings.divideByCanvasScale = scale != 0.0f;
  }
  const float length = renderer != nullptr ? renderer->lengthScale() : 1.0f;
  settings.reach = 2.0f * length;
  settings.uv = m_Uv;
  settings.frameSize = sheet.frameSize();

  // One quad per particle, in buffer order, written in place.
  engine::UIVertex* quads = vh.AddQuadsUnfilled(static_cast<int>(particles.size())).data();
  const bool billboard =
      renderer == nullptr || renderer->renderMode() == engine::ParticleRenderMode::Billboard;
  const bool world = settings.worldToLocal != nullptr;
  if (billboard) {
    WriteQuadsIn<true>(world, sheet.enabled(), particles, settings, sheet, quads);
  } else {
    WriteQuadsIn<false>(world, sheet.enabled(), particles, settings, sheet, quads);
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
