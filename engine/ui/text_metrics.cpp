/*
 * Keeps the installed metrics in the current context's state and marks enabled texts dirty when
 * they are replaced.
 */
#include "engine/ui/text_metrics.h"

#include "engine/context/context.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

struct TextMetricsState {
  std::shared_ptr<const TextMetrics> metrics;
};

}  // namespace

void SetTextMetrics(std::shared_ptr<const TextMetrics> metrics) {
  CurrentState<TextMetricsState>().metrics = std::move(metrics);
  for (Graphic* graphic : Graphic::enabledGraphics()) {
    if (auto* text = dynamic_cast<Text*>(graphic)) {
      text->SetAllDirty();
    }
  }
}

const TextMetrics* CurrentTextMetrics() {
  // The pointer is borrowed: the state's share may end at the next SetTextMetrics.
  return CurrentState<TextMetricsState>().metrics.get();
}

}  // namespace engine
