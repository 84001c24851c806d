#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/base/reflector.h"
#include "engine/ui/canvas.h"

namespace engine {

// The canvas on this object derives its rectangle from these settings, and whether this
// scaler is enabled: each change tells the canvases.
void CanvasScaler::setReferenceResolution(Vector2 resolution) {
  m_ReferenceResolution = resolution;
  Canvas::NoteRootInputsChanged();
}

void CanvasScaler::setMatchWidthOrHeight(float match) {
  m_MatchWidthOrHeight = std::clamp(match, 0.0f, 1.0f);
  Canvas::NoteRootInputsChanged();
}

void CanvasScaler::OnEnable() {
  Canvas::NoteRootInputsChanged();
}

void CanvasScaler::OnDisable() {
  Canvas::NoteRootInputsChanged();
}

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
  Computed& last = m_Computed;
  if (last.valid && last.width == screenWidth && last.height == screenHeight &&
      last.reference == m_ReferenceResolution && last.match == m_MatchWidthOrHeight) {
    return last.factor;
  }
  last = {screenWidth,
          screenHeight,
          m_ReferenceResolution,
          m_MatchWidthOrHeight,
          Compute(screenWidth, screenHeight),
          true};
  return last.factor;
}

float CanvasScaler::Compute(float screenWidth, float screenHeight) const {
  if (m_ReferenceResolution.x <= 0 || m_ReferenceResolution.y <= 0 || screenWidth <= 0 ||
      screenHeight <= 0) {
    return 1.0f;
  }
  // Blending in log space makes 0.5 the geometric mean of the two fits, so a screen twice as
  // wide and half as tall as the reference keeps scale 1.
  const float logWidth = std::log2(screenWidth / m_ReferenceResolution.x);
  const float logHeight = std::log2(screenHeight / m_ReferenceResolution.y);
  const float blended = logWidth + (logHeight - logWidth) * m_MatchWidthOrHeight;
  return std::exp2(blended);
}

float CanvasScaler::scaleFactor() const {
  return ScaleFactorFor(static_cast<float>(Application::screenWidth()),
                        static_cast<float>(Application::screenHeight()));
}

void CanvasScaler::Reflect(Reflector& r) {
  r.Field("referenceResolution", m_ReferenceResolution);
  r.Property(
      "matchWidthOrHeight", [this] { return m_MatchWidthOrHeight; },
      [this](float v) { setMatchWidthOrHeight(v); });
}

}  // namespace engine
