#include "host/ui/ui_particle_system.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/assets/asset_field.h"
#include "engine/assets/material.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/loop/time.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/particle_sheet_sampler.h"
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

// The colour as the particle's 8-bit channels give it (inlined: it runs for every particle).
[[gnu::always_inline]] inline engine::Color Quantized(engine::Color c) {
  const auto byte = [](float v) {
    // NaN fails both comparisons and ends as 0.
    const float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<float>(static_cast<int>(clamped * 255.0f + 0.5f)) * (1.0f / 255.0f);
  };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// sin and cos of a = -degrees * pi / 180. The angle is brought into [-45, 45] degrees around
// the nearest quarter turn and the two short series there are exact to float precision, so a
// quarter turn gives exact 0 and 1 (a library sincos costs more than the rest of a quad).
[[gnu::always_inline]] inline void SinCosOfTurn(float degrees, float& sinA, float& cosA) {
  if (degrees == 0.0f) {
    sinA = 0.0f;
    cosA = 1.0f;
    return;
  }
  if (!(std::fabs(degrees) < 1e7f)) {  // too large for whole quarter turns, or not finite
    const float a = degrees * kMinusDeg2Rad;
    sinA = std::sin(a);
    cosA = std::cos(a);
    return;
  }
  const float a = -degrees;
  // Rounded to the nearest quarter turn by hand: the library's rounding is a call here.
  const float q = a * (1.0f / 90.0f);
  const int whole = static_cast<int>(q + std::copysign(0.5f, q));
  const float turns = static_cast<float>(whole);
  const int quarter = whole & 3;
  const float x = (a - turns * 90.0f) * (3.14159265358979323846f / 180.0f);
  // Evaluated in pairs of powers (Estrin's scheme) rather than one long chain, so that the
  // multiplications of one particle overlap.
  const float x2 = x * x;
  const float x4 = x2 * x2;
  const float x8 = x4 * x4;
  const float s = x * ((1.0f - 1.6666667e-1f * x2) + x4 * (8.3333333e-3f - 1.9841270e-4f * x2) +
                       x8 * 2.7557319e-6f);
  const float c =
      (1.0f - 0.5f * x2) + x4 * (4.1666667e-2f - 1.3888889e-3f * x2) + x8 * 2.4801587e-5f;
  switch (quarter) {
    case 0:
      sinA = s;
      cosA = c;
      break;
    case 1:
      sinA = c;
      cosA = -s;
      break;
    case 2:
      sinA = -s;
      cosA = -c;
      break;
    default:
      sinA = -c;
      cosA = s;
      break;
  }
}

// What one rebuild holds the same for every particle of the system.
struct QuadSettings {
  const engine::Matrix4x4* worldToLocal = nullptr;  // world-space particles only
  bool divideByCanvasScale = false;                 // shape scaling under a canvas scale
  float canvasScale = 1.0f;
  float reach = 2.0f;  // stretched quads: 2 × the renderer's length scale
  engine::Vector4 uv;  // the rectangle without a texture-sheet animation
};

// Writes the quads of `particles` from `quad` on. The space, the render mode and whether a
// sheet animation runs are the same for the whole system, so each combination gets a loop of
// its own without a test of them per particle.
template <bool kBillboard, bool kWorld, bool kSheet>
void WriteQuads(std::span<const engine::Particle> particles, const QuadSettings& settings,
                engine::ParticleSheetSampler& sheet, engine::UIVertex* quad) {
  const engine::Vector2 frameSize = sheet.frameSize();
  for (const engine::Particle& particle : particles) {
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
    const engine::Color color = Quantized(particle.color);

    engine::Vector4 uv = settings.uv;
    if constexpr (kSheet) {
      int column = 0;
      int row = 0;
      sheet.Cell(sheet.Frame(particle.normalizedAge()), column, row);
      uv.x = frameSize.x * static_cast<float>(column);
      uv.z = uv.x + frameSize.x;
      uv.y = frameSize.y * static_cast<float>(row);
      uv.w = uv.y + frameSize.y;
    }

    // A is the half-size along the particle's turned x axis, B along its turned y axis (a
    // quarter turn further: cos(a + pi/2) = -sin a, sin(a + pi/2) = cos a).
    const float h = particle.size * kHalf;
    float sinA = 0.0f;
    float cosA = 1.0f;
    SinCosOfTurn(particle.rotation, sinA, cosA);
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
    for (int i = 0; i < 4; ++i) {
      quad[i].color = color;
    }
    quad += 4;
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
