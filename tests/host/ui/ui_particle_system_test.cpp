// CUIParticleSystem: what creation does to the particle system, the quads of one particle
// (rotation, stretch, sheet frame, world space under a moved canvas, shape scaling), the
// frame's stepping in unscaled time, a rebuild that allocates nothing, and the script view.
#include "host/ui/ui_particle_system.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/base/base.h"
#include "engine/loop/loop.h"
#include "engine/lua/binding.h"
#include "engine/render/render_registration.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_registration.h"
#include "host/script/exposed_classes.h"
#include "host/ui/particle_registration.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/host_fixture.h"

namespace host {
namespace {

using engine::Vector2;
using engine::Vector3;

// Every test builds its objects from nothing: most call MakeSystem for a canvas and a particle
// system, then add the graphic, which looks for a system on its own object when it is created.
// Particles are advanced either by hand, with Emit and Simulate, or by whole frames through
// Runtime::Step. After stepping by hand a test calls SetVerticesDirty before it reads the mesh, so
// that the vertices describe the new particle state. Expected quads are in the canvas's local
// units and in vertex order, four vertices and six indices to a particle.
class UiParticleTest : public morna_test::HostTest {
 protected:
  // The registry is static, so it is emptied before the base, UI, render and particle components
  // are registered; each test starts from the same set of types.
  void SetUp() override {
    engine::ComponentRegistry::Clear();
    engine::RegisterBaseComponents();
    engine::RegisterUiComponents();
    engine::RegisterRenderComponents();
    RegisterUiParticleComponents();
  }

  // A canvas with a rectangle holding a particle system whose particles start at the
  // origin moving up at `speed` and never die by themselves within a test; no emission.
  engine::ParticleSystem& MakeSystem(float speed = 0.0f) {
    engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
    // A second MakeSystem in the same test makes a second canvas and points m_Canvas at that one.
    m_Canvas = &canvas.AddComponent<engine::Canvas>();
    engine::SceneObject& o = engine::SceneObject::Create("Sparks", &canvas.transform());
    o.SetTransformType<engine::UIRect>()->setSizeDelta({100, 100});
    auto& ps = o.AddComponent<engine::ParticleSystem>();
    ps.shape().enabled = false;
    ps.emission().rateOverTime = 0.0f;
    ps.main().startLifetime = engine::ParticleRange::Constant(100.0f);
    ps.main().startSpeed = engine::ParticleRange::Constant(speed);
    ps.main().startSize = engine::ParticleRange::Constant(10.0f);
    // A fixed seed keeps whatever the system draws at random the same from run to run.
    ps.setRandomSeed(1);
    return ps;
  }
  // Call this after MakeSystem has added the system. The graphic goes on the same object, because
  // a graphic created without a system beside it disables itself.
  static CUIParticleSystem& AddGraphic(engine::ParticleSystem& ps) {
    return ps.sceneObject().AddComponent<CUIParticleSystem>();
  }
  // Particle `index` owns vertices index * 4 to index * 4 + 3, so index 1 reads 4 to 7. at()
  // throws when the mesh holds fewer particles than that, instead of reading past its end.
  static std::array<Vector3, 4> QuadOf(CUIParticleSystem& ui, int index = 0) {
    const auto& vertices = ui.mesh().vertices();
    std::array<Vector3, 4> out{};
    for (int i = 0; i < 4; ++i) {
      out[static_cast<std::size_t>(i)] =
          vertices.at(static_cast<std::size_t>(index * 4 + i)).position;
    }
    return out;
  }
  // Vertices are compared position by position, so a quad with the right corners in another order
  // fails. An unturned quad runs lower left, upper left, upper right, lower right. x and y get a
  // tolerance for rounding, while z must be exactly 0: the quad lies flat in the canvas plane.
  static void ExpectQuad(const std::array<Vector3, 4>& actual,
                         const std::array<Vector2, 4>& expected) {
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << "vertex " << i;
      EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << "vertex " << i;
      EXPECT_EQ(actual[i].z, 0.0f) << "vertex " << i;
    }
  }

  // Not owned; null until MakeSystem runs.
  engine::Canvas* m_Canvas = nullptr;
};

TEST_F(UiParticleTest, WithoutAParticleSystemTheGraphicDisablesItself) {
  engine::SceneObject& o = engine::SceneObject::Create("Plain");
  auto& ui = o.AddComponent<CUIParticleSystem>();
  EXPECT_FALSE(ui.enabled());
  // Asking again does not help while the system is still absent: Initialize reports false and the
  // mesh stays empty.
  EXPECT_FALSE(ui.Initialize());
  EXPECT_EQ(ui.mesh().vertexCount(), 0);
}

TEST_F(UiParticleTest, CreationHidesTheRendererAndTakesTheTextureAndLayout) {
  engine::ParticleSystem& ps = MakeSystem();
  // Set to something other than Local first, so that the check below shows that creation changed
  // it.
  ps.main().scalingMode = engine::ParticleScalingMode::Hierarchy;
  auto texture =
      std::make_shared<engine::Texture>("spark", 2, 2, std::vector<std::uint8_t>(16, 255), false);
  auto& renderer = ps.sceneObject().AddComponent<engine::ParticleSystemRenderer>();
  auto shared = std::make_shared<engine::Material>("spark", "Particles/Additive");
  // The texture has to be on the shared material before the graphic is added, since creation reads
  // it from there and then leaves the renderer with the hidden shader.
  shared->SetTexture("_MainTex", texture);
  renderer.setSharedMaterial(shared);
  auto& ui = AddGraphic(ps);

  ASSERT_TRUE(ui.enabled());
  EXPECT_EQ(ui.particleSystem(), &ps);
  EXPECT_EQ(ui.particleTexture(), texture);
  EXPECT_EQ(ui.mainTexture(), texture);
  EXPECT_EQ(renderer.sharedMaterial()->shaderName(), kHiddenParticleShader);
  EXPECT_EQ(ps.main().scalingMode, engine::ParticleScalingMode::Local);
  EXPECT_EQ(ui.uvRect(), (engine::Vector4{0, 0, 1, 1}));
  // The graphic must also be found as a mesh source when only a Graphic pointer is at hand.
  EXPECT_NE(engine::detail::As<engine::UiMeshSource>(static_cast<engine::Graphic*>(&ui)), nullptr);

  // A renderer is added when there is none; a sprite gives its rectangle of the atlas (v
  // upward from the bottom).
  engine::ParticleSystem& bare = MakeSystem();
  auto atlas =
      std::make_shared<engine::Texture>("atlas", 4, 4, std::vector<std::uint8_t>(64, 255), false);
  auto& spriteUi = bare.sceneObject().AddComponent<CUIParticleSystem>();
  ASSERT_NE(spriteUi.particleRenderer(), nullptr);
  EXPECT_EQ(spriteUi.particleRenderer()->sharedMaterial()->shaderName(), kHiddenParticleShader);
  // The sprite covers x 2 to 4 and the top row of a 4 by 4 atlas. u runs from 2/4 = 0.5 to 4/4 =
  // 1; the rectangle's y counts down from the top, so v runs from 1 - 1/4 = 0.75 to 1.
  spriteUi.setParticleSprite(std::make_shared<engine::Sprite>(
      "corner", atlas, engine::Rect(2, 0, 2, 1), Vector2{0.5f, 0.5f}));
  EXPECT_TRUE(spriteUi.Initialize());
  EXPECT_EQ(spriteUi.uvRect(), (engine::Vector4{0.5f, 0.75f, 1.0f, 1.0f}));
  EXPECT_EQ(spriteUi.mainTexture(), atlas);
}

TEST_F(UiParticleTest, OneParticleMakesTheQuadsOfEachMode) {
  struct Case {
    const char* what;
    float rotation;
    engine::ParticleRenderMode mode;
    float lengthScale;
    std::array<Vector2, 4> quad;  // around p = (0, 5), size 10
  };
  // A billboard reaches half its size, 5, to each side of p, giving y from 0 to 10. A stretched
  // quad begins at p and runs size * lengthScale = 10 * 2 = 20 along its axis. A rotation of 90
  // turns clockwise, so that axis points right and x goes from 0 to 20.
  const Case cases[] = {
      {"billboard",
       0,
       engine::ParticleRenderMode::Billboard,
       1,
       {{{-5, 0}, {-5, 10}, {5, 10}, {5, 0}}}},
      // Turned by -90 degrees: vertex 0 moves from the lower left to the upper left.
      {"billboard turned 90",
       90,
       engine::ParticleRenderMode::Billboard,
       1,
       {{{-5, 10}, {5, 10}, {5, 0}, {-5, 0}}}},
      // Twice the size up from p along the (unturned) vertical, one size wide.
      {"stretched, length 2",
       0,
       engine::ParticleRenderMode::Stretch,
       2,
       {{{-5, 5}, {-5, 25}, {5, 25}, {5, 5}}}},
      {"stretched turned 90",
       90,
       engine::ParticleRenderMode::Stretch,
       2,
       {{{0, 10}, {20, 10}, {20, 0}, {0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::ParticleSystem& ps = MakeSystem(10.0f);
    ps.main().startRotation = engine::ParticleRange::Constant(c.rotation);
    auto& ui = AddGraphic(ps);
    // The renderer exists only once the graphic has been added, because MakeSystem adds none; its
    // settings therefore come after AddGraphic.
    ui.particleRenderer()->setRenderMode(c.mode);
    ui.particleRenderer()->setLengthScale(c.lengthScale);
    // The zero-length Simulate comes before Emit. The later call passes false, false and so keeps
    // the emitted particle, moving it 0.5 s at 10 units a second to y = 5.
    ps.Simulate(0.0f);
    ps.Emit(1);
    ps.Simulate(0.5f, false, false);
    ui.SetVerticesDirty();
    ASSERT_EQ(ui.mesh().vertexCount(), 4);
    // Two triangles share the diagonal from vertex 0 to vertex 2.
    ASSERT_EQ(ui.mesh().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));
    ExpectQuad(QuadOf(ui), c.quad);
    // No texture, no sprite: the rectangle stays as made (all zero).
    EXPECT_EQ(ui.mesh().vertices()[2].uv, (Vector2{0, 0}));
  }
}

TEST_F(UiParticleTest, ASheetOfFourByTwoAtHalfLifeShowsFrameFour) {
  engine::ParticleSystem& ps = MakeSystem();
  // One second of a two-second life is half way: 0.5 * 8 tiles = frame 4. With four tiles to a row
  // that is column 4 % 4 = 0 of row 4 / 4 = 1.
  ps.main().startLifetime = engine::ParticleRange::Constant(2.0f);
  // The channels are chosen to need rounding: 0.5 * 255 = 127.5 becomes 128, 0.25 * 255 = 63.75
  // becomes 64, and 0.3 * 255 = 76.5 becomes 77.
  ps.main().startColor = engine::ColorRange::Constant(engine::Color(1.0f, 0.5f, 0.25f, 0.3f));
  auto& sheet = ps.textureSheetAnimation();
  sheet.enabled = true;
  sheet.numTilesX = 4;
  sheet.numTilesY = 2;
  auto& ui = AddGraphic(ps);
  ps.Simulate(0.0f);
  ps.Emit(1);
  ps.Simulate(1.0f, false, false);
  ui.SetVerticesDirty();
  const auto& v = ui.mesh().vertices();
  ASSERT_EQ(v.size(), 4u);
  // Rectangle (0, 0.5, 0.25, 1): column 0, row 1 counted upward.
  EXPECT_EQ(v[0].uv, (Vector2{0.0f, 0.5f}));
  EXPECT_EQ(v[1].uv, (Vector2{0.0f, 1.0f}));
  EXPECT_EQ(v[2].uv, (Vector2{0.25f, 1.0f}));
  EXPECT_EQ(v[3].uv, (Vector2{0.25f, 0.5f}));
  // The colour as its 8-bit channels give it.
  EXPECT_EQ(v[0].color, engine::Color::FromRGBA32(255, 128, 64, 77));
}

TEST_F(UiParticleTest, WorldSpaceQuadsFollowTheParticlesUnderAMovedCanvas) {
  engine::ParticleSystem& ps = MakeSystem(10.0f);
  m_Canvas->setRenderMode(engine::RenderMode::WorldSpace);
  m_Canvas->transform().setPosition({50, 0, 0});
  // This must be set before Emit, so that the particle's start is taken as a world point and later
  // canvas moves leave it where it is.
  ps.main().simulationSpace = engine::ParticleSimulationSpace::World;
  auto& ui = AddGraphic(ps);
  ps.Simulate(0.0f);
  ps.Emit(1);  // leaves the world point (50, 0) upward
  ps.Simulate(0.5f, false, false);
  // The canvas moves on and grows; the particle stays at the world point (50, 5).
  m_Canvas->transform().setPosition({150, 20, 0});
  m_Canvas->transform().setLocalScale({2, 2, 2});
  ui.SetVerticesDirty();
  // The world point goes into canvas space: ((50 - 150) / 2, (5 - 20) / 2) = (-50, -7.5). The size
  // is not divided by the canvas scale, so the quad still reaches 5 to each side.
  ExpectQuad(QuadOf(ui), {{{-55, -12.5f}, {-55, -2.5f}, {-45, -2.5f}, {-45, -12.5f}}});
}

TEST_F(UiParticleTest, ShapeScalingDividesPositionsByTheCanvasScale) {
  engine::ParticleSystem& ps = MakeSystem(10.0f);
  m_Canvas->setScaleFactor(2.0f);
  auto& ui = AddGraphic(ps);
  // Creation sets the scaling mode to Local, so Shape has to be chosen after AddGraphic or it
  // would be overwritten.
  ps.main().scalingMode = engine::ParticleScalingMode::Shape;
  ps.Simulate(0.0f);
  ps.Emit(1);
  ps.Simulate(1.0f, false, false);  // p = (0, 10)
  ui.SetVerticesDirty();
  // Only the position is divided: (0, 10) / 2 = (0, 5). The quad keeps its size of 10, hence y
  // from 0 to 10.
  ExpectQuad(QuadOf(ui), {{{-5, 0}, {-5, 10}, {5, 10}, {5, 0}}});
}

TEST_F(UiParticleTest, TheGraphicStepsItsSystemInUnscaledTimeOncePerFrame) {
  engine::ParticleSystem& ps = MakeSystem();
  ps.emission().rateOverTime = 10.0f;
  auto& ui = AddGraphic(ps);
  // With scaled time at a standstill, particles can only come from unscaled stepping. At 10 a
  // second, a frame of 0.1 s emits one; a system stepped twice a frame would end with 20.
  engine::Time::setTimeScale(0.0);
  for (int i = 0; i < 10; ++i) {
    engine::Runtime::Step(0.1);
  }
  // Ten frames of 0.1 s, stepped once each even though the game's time stands still.
  EXPECT_EQ(ps.particleCount(), 10);
  EXPECT_EQ(ui.mesh().vertexCount(), 40);
  EXPECT_EQ(ui.mesh().indexCount(), 60);
  // An inactive object draws nothing.
  ps.sceneObject().SetActive(false);
  // Marking the mesh dirty forces a fresh build, so the check does not read the 40 vertices left
  // from the last frame.
  ui.SetVerticesDirty();
  EXPECT_EQ(ui.mesh().vertexCount(), 0);
}

TEST_F(UiParticleTest, ARebuildOfAFullSystemAllocatesNothing) {
  engine::ParticleSystem& ps = MakeSystem(1.0f);
  ps.shape().enabled = true;
  ps.setMaxParticles(500);
  ps.emission().rateOverTime = 1000.0f;
  auto& ui = AddGraphic(ps);
  // The warm-up fills the system and lets its buffers reach full size before anything is counted.
  // One second at 1000 a second would give 1000 particles, so the cap of 500 is reached about half
  // way, and the 100 s lifetime keeps them alive.
  for (int i = 0; i < 60; ++i) {
    engine::Runtime::Step(1.0 / 60.0);
  }
  ASSERT_EQ(ps.particleCount(), 500);
  // The graphic's own frame: a step of the simulation and a rebuild of the mesh.
  const std::size_t before = morna_test::AllocationCount();
  for (int i = 0; i < 30; ++i) {
    ps.Simulate(1.0f / 60.0f, false, false);
    ui.SetVerticesDirty();
    // Reading the mesh makes sure that the rebuild happens inside the counted span.
    ui.mesh();
  }
  EXPECT_EQ(morna_test::AllocationCount() - before, 0u);
  EXPECT_EQ(ui.mesh().vertexCount(), 2000);
}

TEST_F(UiParticleTest, ASceneFileEffectRunsAndDrawsThroughTheGraphic) {
  const engine::LoadResult result = engine::LoadSceneText(R"json({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Sparks", "components": [
        {"type": "UIRect", "sizeDelta": [100, 100]},
        {"type": "CUIParticleSystem", "color": "#FF0000"},
        {"type": "ParticleSystem", "randomSeed": 3,
         "main": {"maxParticles": 40, "startLifetime": {"min": 0.5, "max": 1},
                  "simulationSpace": "World"},
         "emission": {"rateOverTime": 100}},
        {"type": "ParticleSystemRenderer", "renderMode": "Stretch"}]}]}]})json",
                                                          "effect.json");
  ASSERT_TRUE(result.ok);
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  engine::Transform* found = result.root()->transform().Find("Sparks");
  ASSERT_NE(found, nullptr);
  engine::SceneObject* sparks = &found->sceneObject();
  auto* ui = sparks->GetComponent<CUIParticleSystem>();
  auto* ps = sparks->GetComponent<engine::ParticleSystem>();
  ASSERT_TRUE(ui != nullptr && ps != nullptr);
  EXPECT_TRUE(ui->enabled());  // the system came after it in the file: still found
  EXPECT_EQ(ui->particleRenderer()->sharedMaterial()->shaderName(), kHiddenParticleShader);
  for (int i = 0; i < 30; ++i) {
    engine::Runtime::Step(1.0 / 60.0);
  }
  // Half a second at 100 a second asks for about 50 particles; maxParticles holds the count at 40.
  // That gives 40 * 4 = 160 vertices and 40 * 6 = 240 indices below.
  EXPECT_EQ(ps->particleCount(), 40);
  const engine::UiMeshView view = ui->uiMesh();
  EXPECT_EQ(view.vertices.size(), 160u);
  EXPECT_EQ(view.indices.size(), 240u);
  EXPECT_EQ(view.texture, nullptr);
}

TEST_F(UiParticleTest, ScriptsReachTheSystemAndTheGraphic) {
  engine::ParticleSystem& ps = MakeSystem();
  AddGraphic(ps);
  engine::LuaEnv env;
  BindExposedClasses(env);
  env.SetGlobal("sparks", engine::Ref<engine::SceneObject>(&ps.sceneObject()));
  // MakeSystem turned the steady emission off, so the particles come from the burst alone: it asks
  // for 50 and maxParticles cuts that to 20. Simulate leaves the system paused, which the script
  // checks before it calls Stop.
  env.DoString(R"lua(
    local ps = sparks:GetComponent("ParticleSystem")
    local ui = sparks:GetComponent("CUIParticleSystem")
    assert(ui.particleSystem == ps)
    ps.startLifetime = 3
    ps:SetStartSize(1, 2)
    ps.maxParticles = 20
    ps.simulationSpace = engine.ParticleSystemSimulationSpace.World
    ps:AddBurst(0, 50, 1, 0.01)
    ps:Simulate(0.1)
    assert(ps.particleCount == 20, ps.particleCount)
    assert(ps.isPaused and ps.burstCount == 1)
    ps:Stop(true)
    assert(ps.isStopped)
    local r = sparks:GetComponent("ParticleSystemRenderer")
    r.renderMode = engine.ParticleSystemRenderMode.Stretch
    r.lengthScale = 3
  )lua");
  // Reading the values back in C++ shows that the script wrote to this very system. A single
  // number becomes a constant range, while SetStartSize(1, 2) keeps both ends.
  EXPECT_EQ(ps.main().startLifetime, engine::ParticleRange::Constant(3.0f));
  EXPECT_EQ(ps.main().startSize, (engine::ParticleRange{1.0f, 2.0f}));
  EXPECT_EQ(ps.main().simulationSpace, engine::ParticleSimulationSpace::World);
  // This is the renderer that the graphic added for itself, reached by the script through its
  // class name.
  EXPECT_EQ(ps.sceneObject().GetComponent<engine::ParticleSystemRenderer>()->lengthScale(), 3.0f);
}

}  // namespace
}  // namespace host
