#include "engine/ui/ui_pass.h"

#include <memory>

#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// Plain and constant-initialised, so the guard may clear it even during shutdown.
bool g_Installed = false;

// Lives inside the hook: when the frame driver drops its hooks, the next use installs again.
struct HookGuard {
  HookGuard() = default;
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
  ~HookGuard() { g_Installed = false; }
};

}  // namespace

void UiPass::EnsureInstalled() {
  if (g_Installed) {
    return;
  }
  g_Installed = true;
  auto guard = std::make_shared<HookGuard>();
  Runtime::AddHook(FramePhase::AfterLateUpdate, [guard] { UiPass::Run(); });
}

void UiPass::Run() {
  Graphic::AdvanceFades(static_cast<float>(Time::deltaTime()),
                        static_cast<float>(Time::unscaledDeltaTime()));
  Canvas::ForceUpdateCanvases();
}

}  // namespace engine
