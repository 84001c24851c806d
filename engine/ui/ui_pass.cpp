#include "engine/ui/ui_pass.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"

namespace engine {
namespace {

// Per engine context, like the objects in it.
struct PassState {
  std::uint64_t work = 0;  // bumped by UiPass::NoteWork
  // The last pass ended with nothing left to do, and `work` stood at idleWork then.
  bool idle = false;
  std::uint64_t idleWork = 0;
};

}  // namespace

void UiPass::NoteWork() {
  ++HotState<PassState>::Get().work;
}

void UiPass::EnsureInstalled() {
  Runtime::EnsureHook(FramePhase::AfterLateUpdate, &UiPass::Run);
}

void UiPass::Run() {
  PassState& state = HotState<PassState>::Get();
  // Nothing was marked since a pass that left nothing to do, and the root canvases are as it
  // left them (which also means no rectangle changed size and no object changed parent, so
  // every mesh is still current).
  if (state.idle && state.work == state.idleWork && Canvas::RootRectsSettled()) {
    return;
  }
  state.idle = false;
  if (Graphic::anyFading()) {
    Graphic::AdvanceFades(static_cast<float>(Time::deltaTime()),
                          static_cast<float>(Time::unscaledDeltaTime()));
  }
  Canvas::ForceUpdateCanvases();
  // Layout groups look at their children every pass (adding or reordering children tells
  // nobody), so a pass with any of them is never idle.
  state.idle = !Graphic::anyFading() && Canvas::RootRectsSettled() &&
               LayoutGroup::enabledGroups().empty() && !LayoutRebuilder::hasPending() &&
               Graphic::meshesUpToDate();
  state.idleWork = state.work;
}

}  // namespace engine
