#include "engine/ui/ui_pass.h"

#include <memory>
#include <utility>

#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void UiPass::EnsureInstalled() {
  Runtime::EnsureHook(FramePhase::AfterLateUpdate, &UiPass::Run);
}

void UiPass::Run() {
  if (Graphic::anyFading()) {
    Graphic::AdvanceFades(static_cast<float>(Time::deltaTime()),
                          static_cast<float>(Time::unscaledDeltaTime()));
  }
  Canvas::ForceUpdateCanvases();
}

}  // namespace engine
