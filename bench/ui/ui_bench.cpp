// The UI's hot paths: a raycast over 2,000 graphics, one drag step of a scroll view, and a
// layout rebuild of 500 children.
#include <benchmark/benchmark.h>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/loop/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;

UIRect& Rect(Transform& parent, const char* name, Vector2 size, Vector2 position = {}) {
  UIRect& r = *SceneObject::Create(name, &parent).SetTransformType<UIRect>();
  r.setSizeDelta(size);
  r.setAnchoredPosition(position);
  return r;
}

void Fresh() {
  Runtime::Reset();
  LayoutRebuilder::Clear();
  Application::Reset();
}

// 2,000 images in 20 panels of 100 on a 1080x1920 canvas; the point is over a few of them.
void BM_Raycast2000Graphics(benchmark::State& state) {
  Fresh();
  Canvas& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
  for (int p = 0; p < 20; ++p) {
    UIRect& panel = Rect(canvas.transform(), "panel", {1000, 1800});
    for (int i = 0; i < 100; ++i) {
      UIRect& r = Rect(panel, "item", {100, 160},
                       {-450.0f + 100.0f * static_cast<float>(i % 10),
                        -800.0f + 170.0f * static_cast<float>(i / 10)});
      r.sceneObject().AddComponent<Image>();
    }
  }
  Canvas::ForceUpdateCanvases();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto result = EventSystem::RaycastAll({540, 960});
    hits = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = static_cast<double>(hits);
  Fresh();
}
BENCHMARK(BM_Raycast2000Graphics)->Unit(benchmark::kMicrosecond);

// One move of a dragging pointer over a scroll view of 100 items: the event system's raycast
// and drag dispatch, the content moving, and its value-changed event.
void BM_ScrollViewDragStep(benchmark::State& state) {
  Fresh();
  EventSystem& events = SceneObject::Create("EventSystem").AddComponent<EventSystem>();
  Canvas& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
  UIRect& view = Rect(canvas.transform(), "view", {800, 1200});
  view.sceneObject().AddComponent<Image>();
  UIRect& content = Rect(view, "content", {800, 100000});
  content.setAnchorMin({0.5f, 1});
  content.setAnchorMax({0.5f, 1});
  content.setPivot({0.5f, 1});
  content.setAnchoredPosition({0, 0});
  for (int i = 0; i < 100; ++i) {
    Rect(content, "item", {800, 100}, {0, -50.0f - 100.0f * static_cast<float>(i)})
        .sceneObject()
        .AddComponent<Image>();
  }
  ScrollRect& scroll = view.sceneObject().AddComponent<ScrollRect>();
  scroll.setContent(&content);
  scroll.setHorizontal(false);
  int changes = 0;
  scroll.onValueChanged().AddListener([&](Vector2) { ++changes; });
  Canvas::ForceUpdateCanvases();
  Vector2 at{540, 960};
  events.Process(InputEvent::Down(at));
  at.y += 20;
  events.Process(InputEvent::Move(at));  // the drag begins
  float step = 1.0f;
  for (auto _ : state) {
    at.y += step;
    step = -step;  // back and forth, so the content stays in range
    events.Process(InputEvent::Move(at));
  }
  benchmark::DoNotOptimize(changes);
  Fresh();
}
BENCHMARK(BM_ScrollViewDragStep)->Unit(benchmark::kMicrosecond);

// A vertical layout group placing and sizing 500 children.
void BM_LayoutRebuild500Children(benchmark::State& state) {
  Fresh();
  UIRect& list = *SceneObject::Create("List").SetTransformType<UIRect>();
  list.setSizeDelta({600, 50000});
  auto& group = list.sceneObject().AddComponent<VerticalLayoutGroup>();
  group.setSpacing(4);
  group.setPadding({8, 8, 8, 8});
  for (int i = 0; i < 500; ++i) {
    Rect(list, "row", {100, 80});
  }
  float width = 600;
  for (auto _ : state) {
    width = width == 600 ? 601 : 600;  // a real change each time
    list.setSizeDelta({width, 50000});
    LayoutRebuilder::ForceRebuildLayoutImmediate(list);
  }
  Fresh();
}
BENCHMARK(BM_LayoutRebuild500Children)->Unit(benchmark::kMicrosecond);

}  // namespace
