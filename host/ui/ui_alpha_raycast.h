// CUIAlphaIsAcceptRaycast: a raycast filter that lets the UI image on its object take pointer
// hits only where its sprite is not (nearly) transparent: the hit point is mapped into the
// sprite's rectangle of its texture (an atlas region included; the image is taken as a plain
// stretched sprite) and accepted when the bilinear alpha there is above 0.1. The texture must
// be readable; before its first frame the component says so in the log when it is not.
#pragma once

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/math/vector2.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace host {

class CUIAlphaIsAcceptRaycast : public engine::Component, public engine::RaycastFilter {
 public:
  static constexpr float kAlphaThreshold = 0.1f;
  static constexpr const char* kNeedReadableTexture =
      "This script need an Image with a readbale Texture2D to work.";

  engine::Image* image() const { return m_Image.get(); }

  void Start() override;
  bool IsRaycastLocationValid(engine::Vector2 sp, const engine::Camera* eventCamera) const override;

 private:
  engine::Ref<engine::Image> m_Image;
};

}  // namespace host
