// The game button's press-release-click cycle: once straight through the event system (the
// raycast, the down, up and click handlers, the colour-tint transition), and once as two whole
// frames with the press animation's scale tweens.
#include <benchmark/benchmark.h>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/input/input.h"
#include "engine/loop/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_rect.h"
#include "host/ui/ui_button.h"

namespace {

using namespace engine;

// Each benchmark calls this before its setup and again after its loop, so neither starts from what
// the other left behind.
void Fresh() {
  Runtime::Reset();
  LayoutRebuilder::Clear();
  Application::Reset();
}

// The click handler holds `clicks` by reference, so the caller's counter has to live as long as
// the button can be clicked.
host::CUIButton& MakeButton(int& clicks) {
  SceneObject::Create("EventSystem").AddComponent<EventSystem>();
  Canvas& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
  UIRect& rect = *SceneObject::Create("btn", &canvas.transform()).SetTransformType<UIRect>();
  rect.setSizeDelta({300, 120});
  rect.sceneObject().AddComponent<Image>();
  auto& button = rect.sceneObject().AddComponent<host::CUIButton>();
  button.AddClick([&clicks] { ++clicks; }, false);
  Canvas::ForceUpdateCanvases();
  return button;
}

void BM_ButtonClickThroughEventSystem(benchmark::State& state) {
  Fresh();
  int clicks = 0;
  MakeButton(clicks);
  Runtime::Step(1.0 / 60.0);  // starts the components
  EventSystem& events = *EventSystem::current();
  // 540 and 960 are half of 1080 and 1920. The point has to hit the button, or the count check
  // after the loop fails.
  const Vector2 at{540, 960};
  for (auto _ : state) {
    events.Process(InputEvent::Down(at));
    events.Process(InputEvent::Up(at));
  }
  // One click per iteration, exactly: 1,000 iterations need clicks == 1000. Without this check a
  // press that missed the button would pass as a very fast cycle.
  if (clicks != static_cast<int>(state.iterations())) {
    state.SkipWithError("a cycle did not click");
  }
  Fresh();
}
BENCHMARK(BM_ButtonClickThroughEventSystem)->Unit(benchmark::kMicrosecond);

void BM_ButtonClickTwoFramesWithPressAnimation(benchmark::State& state) {
  Fresh();
  int clicks = 0;
  // Chosen before the first step, so the components start with this transition already set.
  MakeButton(clicks).setTransition(Transition::Animation);
  Runtime::Step(1.0 / 60.0);
  const Vector2 at{540, 960};
  for (auto _ : state) {
    // Press and release are queued for separate frames, so one iteration times two whole steps.
    Input::Queue(InputEvent::Down(at));
    Runtime::Step(1.0 / 60.0);
    Input::Queue(InputEvent::Up(at));
    Runtime::Step(1.0 / 60.0);
  }
  if (clicks != static_cast<int>(state.iterations())) {
    state.SkipWithError("a cycle did not click");
  }
  Fresh();
}
BENCHMARK(BM_ButtonClickTwoFramesWithPressAnimation)->Unit(benchmark::kMicrosecond);

}  // namespace
