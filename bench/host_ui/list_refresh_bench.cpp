// CUIList's refresh for one scroll step (one item leaves the view, one enters; the clones in
// between are only repositioned) with 1,000 and with 1,000,000 items: the cost follows what is
// visible, never the item count. Each reports the time per step and the heap allocations per
// step after warm-up (allocs_per_step, expected 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/loop/loop.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_rect.h"
#include "host/core/host_context.h"
#include "host/ui/ui_list.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/ui_rect.h"

namespace {

using morna_test::MakeUiRect;

// Counts what a script's listener would hear, without allocating.
class CountingListener : public host::IUIListListening {
 public:
  void onItemShow(const host::CUIListItemPtr&) override { ++shows; }
  void onItemHide(const host::CUIListItemPtr&) override { ++hides; }
  void onItemRefresh(const host::CUIListItemPtr&) override {}
  long shows = 0;
  long hides = 0;
};

// A vertical list with a 1920 high view of rows 100 high and 10 apart (18 rows in view).
void BM_ListRefreshOneStep(benchmark::State& state) {
  engine::Context context;
  host::HostContext hostContext;
  auto& canvas = engine::SceneObject::Create("Canvas").AddComponent<engine::Canvas>();
  auto& root = MakeUiRect(canvas.transform(), "list", {1080, 1920}, {0.5f, 0.5f}, {0.5f, 0.5f});
  auto& view = MakeUiRect(root, "scv_view", {1080, 1920}, {0.5f, 0.5f}, {0.5f, 0.5f});
  auto& content = MakeUiRect(view, "scv_content", {1080, 1920}, {0.5f, 1}, {0.5f, 0.5f});
  content.setLocalPosition({0, 960, 0});
  MakeUiRect(view, "pfb_item", {1080, 100}, {0.5f, 0.5f}, {0.5f, 1});
  auto& scroll = view.sceneObject().AddComponent<engine::ScrollRect>();
  scroll.setContent(&content);
  auto& list = root.sceneObject().AddComponent<host::CUIList>();
  list.setSpacing({0, 10});
  auto listener = std::make_shared<CountingListener>();
  if (!list.Init(static_cast<float>(state.range(0)), listener).ok()) {
    state.SkipWithError("Init failed");
    return;
  }
  constexpr float kStep = 110.0f;
  // Start in the middle of the list, then go one step down and back each pair of iterations.
  const float middle = 960.0f + kStep * static_cast<float>(state.range(0) / 2);
  content.setLocalPosition({0, middle, 0});
  list.Refresh();
  float offset = 0.0f;
  const auto step = [&] {
    offset = offset == 0.0f ? kStep : 0.0f;
    content.setLocalPosition({0, middle + offset, 0});
    list.Refresh();
  };
  for (int i = 0; i < 4; ++i) {
    step();  // warm-up: every clone has been made and placed both ways
  }
  const long showsBefore = listener->shows;
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    step();
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["allocs_per_step"] =
      static_cast<double>(morna_test::AllocationCount() - before) / steps;
  state.counters["shows_per_step"] = static_cast<double>(listener->shows - showsBefore) / steps;
}

BENCHMARK(BM_ListRefreshOneStep)->Arg(1000)->Arg(1000000);

}  // namespace
