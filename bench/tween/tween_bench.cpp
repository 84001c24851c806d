// The tween engine's per-frame cost: N playing float tweens and N position tweens stepped once
// per iteration, against a bare loop of lerp(ease(t)) over the same targets; the same at
// 100,000 tweens; endless there-and-back sequences of two moves (the scene effects' kind);
// and starting and completing 10,000 tweens in one frame. Each reports the
// time per tween (per_tween, in seconds with an SI prefix) and the heap allocations per frame
// (allocs_per_frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/base/base.h"
#include "engine/loop/loop.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_factory.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::EaseType;
using engine::TweenEngine;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kDuration = 1.0e6f;  // the tweens never end during a run

void Report(benchmark::State& state, std::size_t tweensPerFrame, std::size_t allocations) {
  const auto items = static_cast<double>(tweensPerFrame);
  // Seconds per tween, shown with an SI prefix (20n = 20 ns).
  state.counters["per_tween"] = benchmark::Counter(
      items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// ---- floats ----

// What a float tween needs at the least: its own from, to and clock, and a pointer to the float
// it drives, written through every frame (as the tween writes to the caller's float).
struct BareFloats {
  struct Item {
    float* target;
    float from, to, elapsed, duration;
  };
  std::vector<float> values;
  std::vector<Item> items;
  explicit BareFloats(std::size_t n) : values(n, 0.0f) {
    items.reserve(n);
    for (float& v : values) {
      items.push_back({&v, 0.0f, 1.0f, 0.0f, kDuration});
    }
  }
  void Step() {
    for (Item& item : items) {
      item.elapsed += kDt;
      const float t = std::min(item.elapsed / item.duration, 1.0f);
      *item.target = item.from + (item.to - item.from) * engine::Ease(EaseType::OutQuad, t);
    }
  }
};

void BM_BareFloatLoop(benchmark::State& state) {
  BareFloats data(static_cast<std::size_t>(state.range(0)));
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    data.Step();
    benchmark::DoNotOptimize(data.values.data());
  }
  Report(state, data.values.size(), morna_test::AllocationCount() - before);
}

void BM_FloatTweens(benchmark::State& state) {
  TweenEngine::ResetCurrent();
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<float> values(n, 0.0f);
  for (float& v : values) {
    engine::tweens::To(&v, 1.0f, kDuration);
  }
  TweenEngine& tweens = TweenEngine::Current();
  tweens.Update(kDt, kDt);  // warm-up
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    tweens.Update(kDt, kDt);
    benchmark::DoNotOptimize(values.data());
  }
  Report(state, n, morna_test::AllocationCount() - before);
  TweenEngine::ResetCurrent();
}

// ---- positions ----

struct Movers {
  std::vector<engine::Transform*> transforms;
  explicit Movers(std::size_t n) {
    engine::Runtime::Reset();
    transforms.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      transforms.push_back(&engine::SceneObject::Create("mover").transform());
    }
  }
  ~Movers() { engine::Runtime::Reset(); }
};

void BM_BarePositionLoop(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  Movers movers(n);
  // The same handles a tween holds, resolved the same way every frame.
  std::vector<engine::Ref<engine::Transform>> targets(movers.transforms.begin(),
                                                      movers.transforms.end());
  std::vector<engine::Vector3> from(n), to(n, {1, 2, 3});
  std::vector<float> elapsed(n, 0.0f);
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      // A target may be destroyed while its handle still resolves: skipped, as a tween is.
      engine::Transform* t = targets[i].get();
      if (t == nullptr || t->isDestroyed()) {
        continue;
      }
      elapsed[i] += kDt;
      const float e = engine::Ease(EaseType::OutQuad, std::min(elapsed[i] / kDuration, 1.0f));
      t->setLocalPosition(engine::Vector3::LerpUnclamped(from[i], to[i], e));
    }
  }
  Report(state, n, morna_test::AllocationCount() - before);
}

void BM_PositionTweens(benchmark::State& state) {
  TweenEngine::ResetCurrent();
  const auto n = static_cast<std::size_t>(state.range(0));
  Movers movers(n);
  for (engine::Transform* t : movers.transforms) {
    engine::tweens::LocalMove(*t, {1, 2, 3}, kDuration);
  }
  TweenEngine& tweens = TweenEngine::Current();
  tweens.Update(kDt, kDt);  // warm-up: start values taken
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    tweens.Update(kDt, kDt);
  }
  Report(state, n, morna_test::AllocationCount() - before);
  TweenEngine::ResetCurrent();
}

// ---- endless sequences ----

// N endless sequences, each moving its own object there and back (0.5 s each way), so that the
// frames cross loop ends and rewind the moves as a running game does.
void BM_EndlessSequences(benchmark::State& state) {
  TweenEngine::ResetCurrent();
  const auto n = static_cast<std::size_t>(state.range(0));
  Movers movers(n);
  for (engine::Transform* t : movers.transforms) {
    engine::tweens::Sequence()
        .Append(engine::tweens::LocalMove(*t, {1, 2, 3}, 0.5f))
        .Append(engine::tweens::LocalMove(*t, {0, 0, 0}, 0.5f))
        .SetLoops(-1);
  }
  TweenEngine& tweens = TweenEngine::Current();
  tweens.Update(kDt, kDt);  // warm-up: the sequences and their first moves start
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    tweens.Update(kDt, kDt);
  }
  Report(state, n, morna_test::AllocationCount() - before);
  TweenEngine::ResetCurrent();
}

// ---- start and complete in one frame ----

void BM_StartAndComplete(benchmark::State& state) {
  TweenEngine::ResetCurrent();
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<float> values(n, 0.0f);
  TweenEngine& tweens = TweenEngine::Current();
  const auto frame = [&] {
    for (float& v : values) {
      engine::tweens::To(&v, 1.0f, 1.0f).SetEase(EaseType::Linear);
    }
    tweens.CompleteAll();
    tweens.Update(kDt, kDt);  // the completed tweens go back to the pool
  };
  frame();  // warm-up: the pool and the lists reach their size
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(values.data());
  }
  Report(state, n, morna_test::AllocationCount() - before);
  TweenEngine::ResetCurrent();
}

BENCHMARK(BM_BareFloatLoop)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FloatTweens)->Arg(10000)->Arg(100000);
BENCHMARK(BM_BarePositionLoop)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PositionTweens)->Arg(10000)->Arg(100000);
BENCHMARK(BM_EndlessSequences)->Arg(10000);
BENCHMARK(BM_StartAndComplete)->Arg(10000);

}  // namespace
