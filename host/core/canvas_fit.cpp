/*
 * Picks the canvas match from the model name first, then from the screen's shape.
 */
#include "host/core/canvas_fit.h"

#include <string>

#include "engine/common/text.h"

namespace host {

float CanvasFitMatch(std::string_view deviceModel, int screenWidth, int screenHeight) {
  const std::string lower = engine::text::ToLowerAscii(deviceModel);
  if (lower.find("ipad") != std::string::npos) {
    return 1.0f;
  }
  if (screenHeight <= 0) {
    return 1.0f;  // no height to divide by: treat as landscape
  }
  const double ratio = static_cast<double>(screenWidth) / static_cast<double>(screenHeight);
  // 1080x1920 is exactly 0.5625 and yields 0; 1200x1920 is 0.625 and yields 1.
  return ratio > 0.5625 ? 1.0f : 0.0f;
}

}  // namespace host
