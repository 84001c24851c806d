// Trigger detection per fixed step: N colliders (boxes and spheres, half of them triggers
// with a receiver that counts its events) moving over a plane at a constant density, so that
// each touches a few others. One iteration is one frame of the real frame driver holding
// exactly one fixed step: the bodies advance, the broad and narrow phases run and the events
// are delivered (the frame's other phases have nothing to do in this scene). Goals: 2,000 colliders
// in at most 0.5 ms; 20,000 within 12 times that. A still variant shows the detection without the
// moves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_receiver.h"
#include "tests/support/log_capture.h"

namespace {

struct EventCounter : engine::Component, engine::TriggerReceiver {
  void OnTriggerEnter(engine::Collider&) override { ++events; }
  void OnTriggerStay(engine::Collider&) override { ++events; }
  void OnTriggerExit(engine::Collider&) override { ++events; }
  long events = 0;
};

struct Scene {
  std::vector<engine::Rigidbody*> bodies;
  std::vector<EventCounter*> counters;
};

Scene Build(int n, bool moving) {
  Scene scene;
  std::mt19937 rng(42);
  const float side = std::sqrt(static_cast<float>(n)) * 2.5f;
  std::uniform_real_distribution<float> where(0.0f, side);
  std::uniform_real_distribution<float> size(0.3f, 1.2f);
  std::uniform_real_distribution<float> speed(-2.0f, 2.0f);
  for (int i = 0; i < n; ++i) {
    engine::SceneObject& o = engine::SceneObject::Create("c");
    o.transform().setPosition({where(rng), 0.0f, where(rng)});
    engine::Collider* c = nullptr;
    if (i % 2 == 0) {
      auto& box = o.AddComponent<engine::BoxCollider>();
      box.setSize({size(rng), 1.0f, size(rng)});
      c = &box;
    } else {
      auto& sphere = o.AddComponent<engine::SphereCollider>();
      sphere.setRadius(size(rng) * 0.5f);
      c = &sphere;
    }
    if (i % 4 < 2) {
      c->setIsTrigger(true);
      scene.counters.push_back(&o.AddComponent<EventCounter>());
    }
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    const engine::Vector3 velocity{speed(rng), 0.0f, speed(rng)};
    body.setVelocity(moving ? velocity : engine::Vector3{});
    scene.bodies.push_back(&body);
  }
  return scene;
}

void BM_TriggerStep(benchmark::State& state) {
  morna_test::LogCapture log;
  engine::Context context;
  engine::Time::setFixedDeltaTime(0.02);
  Scene scene = Build(static_cast<int>(state.range(0)), state.range(1) != 0);
  const double frame = engine::Time::fixedDeltaTime();
  engine::Runtime::Step(frame);  // starts the components and warms the buffers
  const double firstStep = engine::Time::fixedTime();
  long steps = 0;
  for (auto _ : state) {
    // Every 100 steps (two seconds) the movers turn back, so the scene keeps its density.
    if (++steps % 100 == 0) {
      for (engine::Rigidbody* body : scene.bodies) {
        body->setVelocity(body->velocity() * -1.0f);
      }
    }
    engine::Runtime::Step(frame);
  }
  // Each frame must have held one fixed step, or the figures would not be per step.
  const double fixedSteps = (engine::Time::fixedTime() - firstStep) / frame;
  if (std::fabs(fixedSteps - static_cast<double>(steps)) > 0.5) {
    state.SkipWithError("the frames did not hold one fixed step each");
  }
  long events = 0;
  for (const EventCounter* c : scene.counters) {
    events += c->events;
  }
  state.counters["pairs"] = static_cast<double>(engine::PhysicsWorld::touchingPairCount());
  state.counters["events_per_step"] = static_cast<double>(events) / static_cast<double>(steps + 1);
}
// Second argument 1: the colliders move (the goal's case); 0: they stand still, which leaves
// out the bodies' moves and the transforms' updates and shows what the detection alone costs.
BENCHMARK(BM_TriggerStep)
    ->Args({2000, 1})
    ->Args({20000, 1})
    ->Args({2000, 0})
    ->Args({20000, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
