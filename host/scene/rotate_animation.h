// CRotateAnimation: turns its object about its local z axis at rotateSpeed degrees per second;
// every frame the x and y angles are set back to 0.
#pragma once

#include "engine/base/component.h"

namespace host {

class CRotateAnimation : public engine::Component {
 public:
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  float rotateSpeed = 1.0f;
};

}  // namespace host
