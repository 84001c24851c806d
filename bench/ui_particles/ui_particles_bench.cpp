// The UI particle graphic's mesh rebuild: one quad per live particle of a full system of
// 10,000 (billboard and stretched, with a texture sheet), and the simulation step that feeds
// it. Goal: at most 20 ns per particle for the rebuild, and no allocation per frame.
#include <benchmark/benchmark.h>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "host/ui/ui_particle_system.h"
#include "tests/support/allocation_counter.h"

namespace {

using namespace engine;

// Serves as the system's capacity, as the number emitted and as the divisor of the ns/particle
// counter, so the three agree.
constexpr int kParticles = 10000;

ParticleSystem& FullSystem(bool sheet) {
  SceneObject& canvas = SceneObject::Create("Canvas");
  canvas.AddComponent<Canvas>();
  SceneObject& o = SceneObject::Create("Sparks", &canvas.transform());
  o.SetTransformType<UIRect>()->setSizeDelta({100, 100});
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.setMaxParticles(kParticles);
  // Long enough that no particle dies during a run: with steps of 1e-4 s, a life of 1000 s lasts
  // ten million steps.
  ps.main().startLifetime = ParticleRange::Constant(1000.0f);
  ps.main().startRotation = {0.0f, 360.0f};
  ps.main().startSize = {5.0f, 20.0f};
  // No particles come from the emission rate, which leaves the Emit call below as the one source
  // and the count exact.
  ps.emission().rateOverTime = 0.0f;
  ps.textureSheetAnimation().enabled = sheet;
  ps.textureSheetAnimation().numTilesX = 4;
  ps.textureSheetAnimation().numTilesY = 2;
  // A fixed seed gives the random rotations and sizes the same values in each run, so timings can
  // be compared.
  ps.setRandomSeed(1);
  ps.Simulate(0.0f);
  ps.Emit(kParticles);
  return ps;
}

// Times mesh rebuilds alone: the particles are not simulated between iterations, so each rebuild
// works on the same input.
void Rebuild(benchmark::State& state, ParticleRenderMode mode, bool sheet) {
  Context context;
  ParticleSystem& ps = FullSystem(sheet);
  auto& ui = ps.sceneObject().AddComponent<host::CUIParticleSystem>();
  ui.particleRenderer()->setRenderMode(mode);
  ui.mesh();  // the first build sizes the buffers
  // Taken after the first build, so the allocations that size the buffers stay out of allocs/iter.
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    // Marks the mesh as out of date, so that the mesh() call below has work to do in every
    // iteration.
    ui.SetVerticesDirty();
    benchmark::DoNotOptimize(ui.mesh().vertices().data());
  }
  state.counters["allocs/iter"] = static_cast<double>(morna_test::AllocationCount() - before) /
                                  static_cast<double>(state.iterations());
  // kIsRate divides the particle count by the measured time and kInvert turns the result over,
  // giving time per particle. A rebuild of 200 us over 10,000 particles shows as 20 ns.
  state.counters["ns/particle"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kParticles,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Each quad has four vertices, so 40,000 vertices report 10,000 quads.
  state.counters["quads"] = static_cast<double>(ui.mesh().vertexCount() / 4);
}

void BM_UiParticleRebuildBillboard(benchmark::State& state) {
  Rebuild(state, ParticleRenderMode::Billboard, false);
}
BENCHMARK(BM_UiParticleRebuildBillboard)->Unit(benchmark::kMicrosecond);

void BM_UiParticleRebuildStretchedSheet(benchmark::State& state) {
  Rebuild(state, ParticleRenderMode::Stretch, true);
}
BENCHMARK(BM_UiParticleRebuildStretchedSheet)->Unit(benchmark::kMicrosecond);

// One simulation step of the 10,000 particles (motion, ageing, size and colour curves).
void BM_ParticleStep10000(benchmark::State& state) {
  Context context;
  ParticleSystem& ps = FullSystem(false);
  ps.sizeOverLifetime().enabled = true;
  ps.sizeOverLifetime().size = ParticleCurve::Linear(1.0f, 0.0f);
  ps.colorOverLifetime().enabled = true;
  ps.colorOverLifetime().color.keys = {{0.0f, Color::White()}, {1.0f, Color::Clear()}};
  // Counted from before the first step with the two curves on, so anything that step allocates is
  // part of the average.
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    ps.Simulate(1e-4f, false, false);
  }
  state.counters["allocs/iter"] = static_cast<double>(morna_test::AllocationCount() - before) /
                                  static_cast<double>(state.iterations());
  state.counters["ns/particle"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kParticles,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleStep10000)->Unit(benchmark::kMicrosecond);

}  // namespace
