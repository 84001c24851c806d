// CMoveAnimation: moves its object for ever between where it was created (orignalPostion) and
// targetPostion (local positions), moveTime seconds each way, linearly. Each enable starts a
// further endless tween sequence; none is stopped by the component while its object lives (they
// end with it).
#pragma once

#include "engine/base/component.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace host {

// Starts `there` then `back` (both linear) as one tween sequence repeated from the start
// without end. The tween engine ends the sequence once its object is destroyed.
void StartEndlessSequence(engine::Tween there, engine::Tween back);

class CMoveAnimation : public engine::Component {
 public:
  void OnCreate() override;
  void OnEnable() override;
  void Reflect(engine::Reflector& r) override;

  const engine::Vector3& originalPosition() const { return orignalPostion; }

  float moveTime = 1.0f;
  engine::Vector3 targetPostion;

 private:
  engine::Vector3 orignalPostion;
};

}  // namespace host
