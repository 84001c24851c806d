#include "engine/ui/ui_pass.h"

#include <memory>
#include <utility>

#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// Whether this engine context's frame driver has the hook. Shared with the guard, which may
// outlive the state when the context tears down.
struct PassState {
  std::shared_ptr<bool> installed = std::make_shared<bool>(false);
};

// Lives inside the hook: when the frame driver drops its hooks, the next use installs again.
struct HookGuard {
  explicit HookGuard(std::shared_ptr<bool> installed) : installed(std::move(installed)) {}
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
  ~HookGuard() { *installed = false; }
  std::shared_ptr<bool> installed;
};

}  // namespace

void UiPass::EnsureInstalled() {
  const std::shared_ptr<bool>& installed = CurrentState<PassState>().installed;
  if (*installed) {
    return;
  }
  *installed = true;
  auto guard = std::make_shared<HookGuard>(installed);
  Runtime::AddHook(FramePhase::AfterLateUpdate, [guard] { UiPass::Run(); });
}

void UiPass::Run() {
  Graphic::AdvanceFades(static_cast<float>(Time::deltaTime()),
                        static_cast<float>(Time::unscaledDeltaTime()));
  Canvas::ForceUpdateCanvases();
}

}  // namespace engine
