// CScaleAnimation: pulses its object's uniform local scale for ever: to targetScale over
// scaleSpeed seconds, back to orignalScale (1) over as long, linearly. Each enable starts a
// further endless tween sequence, as CMoveAnimation does.
#pragma once

#include "engine/base/component.h"
#include "host/scene/move_animation.h"

namespace host {

class CScaleAnimation : public engine::Component {
 public:
  void OnEnable() override;
  void Reflect(engine::Reflector& r) override;

  float scaleSpeed = 1.0f;
  float targetScale = 0.95f;

 private:
  float orignalScale = 1.0f;
};

}  // namespace host
