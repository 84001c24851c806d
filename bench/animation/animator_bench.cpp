// The animator's per-frame cost: 1,000 objects, each with an animator playing a looping clip of
// 10 curves (position, rotation and scale on three axes each, and one material value), stepped
// once per iteration; once through Animator::Step directly and once as a whole engine frame
// (Runtime::Step, whose Update phase steps them). Each reports the time per animator
// (per_animator, seconds with an SI prefix) and the heap allocations per frame
// (allocs_per_frame), which must stay 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/render/renderer.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::shared_ptr<engine::AnimationClip> TenCurveClip() {
  auto clip = std::make_shared<engine::AnimationClip>("bench", 2.0f);
  clip->setLoop(true);
  const char* properties[] = {"localPosition.x",    "localPosition.y",    "localPosition.z",
                              "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z",
                              "localScale.x",       "localScale.y",       "localScale.z",
                              "material._Blend"};
  float v = 1.0f;
  for (const char* p : properties) {
    // Three keys with tangents: the segment search and the Hermite step both run.
    engine::AnimationCurve curve({engine::Keyframe(0, 0, 0, v), engine::Keyframe(1, v, 0, 0),
                                  engine::Keyframe(2, 0, -v, 0)});
    (void)clip->SetCurve("", p, std::move(curve));
    v += 0.5f;
  }
  return clip;
}

struct Animated {
  engine::Context context;
  std::vector<engine::Animator*> animators;
  explicit Animated(int n) {
    auto clip = TenCurveClip();
    auto material = std::make_shared<engine::Material>("m");
    for (int i = 0; i < n; ++i) {
      auto& go = engine::SceneObject::Create("a");
      go.AddComponent<engine::MeshRenderer>().setSharedMaterial(material);
      auto& animator = go.AddComponent<engine::Animator>();
      animator.AddClip(clip, "loop");
      animator.Play("loop", static_cast<float>(i) / static_cast<float>(n));
      animators.push_back(&animator);
    }
    // Warm up: curves bound, own materials made, the frame's buffers grown.
    for (int i = 0; i < 3; ++i) {
      engine::Runtime::Step(kDt);
    }
  }
};

void Report(benchmark::State& state, std::size_t animators, std::size_t allocations) {
  state.counters["per_animator"] = benchmark::Counter(
      static_cast<double>(animators),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_AnimatorStep(benchmark::State& state) {
  Animated scene(static_cast<int>(state.range(0)));
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    for (engine::Animator* a : scene.animators) {
      a->Step(kDt);
    }
  }
  Report(state, scene.animators.size(), morna_test::AllocationCount() - before);
}

void BM_AnimatorFrame(benchmark::State& state) {
  Animated scene(static_cast<int>(state.range(0)));
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    engine::Runtime::Step(kDt);
  }
  Report(state, scene.animators.size(), morna_test::AllocationCount() - before);
}

}  // namespace

BENCHMARK(BM_AnimatorStep)->Arg(1000);
BENCHMARK(BM_AnimatorFrame)->Arg(1000);
