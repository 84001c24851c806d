// CanvasScaler: scales a screen-space canvas so that a layout made for a reference resolution
// fits the real screen, by matching its width, its height, or a blend of the two.
#pragma once

#include "engine/base/component.h"
#include "engine/math/vector2.h"
#include "engine/ui/ui_registration.h"

namespace engine {

class CanvasScaler : public Component {
 public:
  Vector2 referenceResolution() const { return m_ReferenceResolution; }
  void setReferenceResolution(Vector2 resolution);

  // 0 matches the width, 1 the height; values between blend the two logarithmically.
  float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
  void setMatchWidthOrHeight(float match);

  // The factor from canvas units to screen pixels for the current screen size.
  float scaleFactor() const;
  // The same for a given screen size.
  float ScaleFactorFor(float screenWidth, float screenHeight) const;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  float Compute(float screenWidth, float screenHeight) const;

  Vector2 m_ReferenceResolution{1080.0f, 1920.0f};
  float m_MatchWidthOrHeight = 0.0f;
  // The last result with what it came from: the UI pass asks every frame, and the screen and
  // the settings seldom change.
  struct Computed {
    float width = 0, height = 0;
    Vector2 reference;
    float match = 0;
    float factor = 1;
    bool valid = false;
  };
  mutable Computed m_Computed;
};

}  // namespace engine
