// Hot paths of the object model and the frame: per-component updates, routine resumes, and
// world-position reads in a deep hierarchy.
#include <benchmark/benchmark.h>

#include "engine/base/base.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"

namespace {

using namespace engine;

class Spinner : public Component {
 public:
  float angle = 0;
  void Update() override { angle += 90.0f * static_cast<float>(Time::deltaTime()); }
};

void Fresh() {
  Runtime::Reset();
  log::ClearSinks();
}

// Per-item time: the counter reads as seconds per item.
void PerItem(benchmark::State& state, std::int64_t itemsPerIteration) {
  state.counters["per_item"] = benchmark::Counter(
      static_cast<double>(itemsPerIteration) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A whole frame with N active components that update.
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  Fresh();
  const auto n = state.range(0);
  for (std::int64_t i = 0; i < n; ++i) {
    SceneObject::Create("o").AddComponent<Spinner>();
  }
  Runtime::Step(0.02);  // Start for all
  for (auto _ : state) {
    Runtime::Step(0.02);
  }
  PerItem(state, n);
  Fresh();
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(1000);

// Only the Update pass over N components.
void BM_UpdatePass(benchmark::State& state) {
  Fresh();
  const auto n = state.range(0);
  for (std::int64_t i = 0; i < n; ++i) {
    SceneObject::Create("o").AddComponent<Spinner>();
  }
  Runtime::Step(0.02);
  for (auto _ : state) {
    World::ForEachReceiving("Update", [](Component& c) { c.Update(); });
  }
  PerItem(state, n);
  Fresh();
}
BENCHMARK(BM_UpdatePass)->Arg(1000);

class Host : public Component {};

Routine Ticker(int& n) {
  for (;;) {
    co_await NextFrame{};
    ++n;
  }
}

// N routines resumed once per frame (the frame has a single component, so the rest of the
// frame costs little).
void BM_RoutineResume(benchmark::State& state) {
  Fresh();
  const auto n = state.range(0);
  Host& host = SceneObject::Create("host").AddComponent<Host>();
  int ticks = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    host.StartRoutine(Ticker(ticks));
  }
  for (auto _ : state) {
    Runtime::Step(0.02);
  }
  benchmark::DoNotOptimize(ticks);
  PerItem(state, n);
  Fresh();
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

Transform& Chain(int depth) {
  SceneObject* node = &SceneObject::Create("n");
  for (int i = 1; i < depth; ++i) {
    node = &SceneObject::Create("n", &node->transform());
    node->transform().setLocalPosition({1, 0, 0});
    node->transform().setLocalEulerAngles({0, 10, 0});
  }
  return node->transform();
}

// The leaf's world position of a ten-deep chain, read after the top moved.
void BM_WorldPositionAfterParentMove(benchmark::State& state) {
  Fresh();
  Transform& leaf = Chain(10);
  Transform& top = leaf.root();
  float x = 0;
  for (auto _ : state) {
    x += 0.001f;
    top.setLocalPosition({x, 0, 0});
    benchmark::DoNotOptimize(leaf.position());
  }
  Fresh();
}
BENCHMARK(BM_WorldPositionAfterParentMove);

// The same read when nothing moved: served from the cache.
void BM_WorldPositionCached(benchmark::State& state) {
  Fresh();
  Transform& leaf = Chain(10);
  for (auto _ : state) {
    benchmark::DoNotOptimize(leaf.position());
  }
  Fresh();
}
BENCHMARK(BM_WorldPositionCached);

// Resolving a weak reference.
void BM_RefGet(benchmark::State& state) {
  Fresh();
  Ref<Host> ref(SceneObject::Create("o").AddComponent<Host>());
  for (auto _ : state) {
    benchmark::DoNotOptimize(ref.get());
  }
  Fresh();
}
BENCHMARK(BM_RefGet);

}  // namespace
