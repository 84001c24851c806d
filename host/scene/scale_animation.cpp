/*
 * Pulses an object's scale using the endless sequence helper of the move animation.
 */
#include "host/scene/scale_animation.h"

#include "engine/base/reflector.h"
#include "engine/base/transform.h"
#include "engine/tween/tween_factory.h"

namespace host {

void CScaleAnimation::OnEnable() {
  const engine::Vector3 target(targetScale, targetScale, targetScale);
  const engine::Vector3 original(orignalScale, orignalScale, orignalScale);
  StartEndlessSequence(engine::tweens::Scale(transform(), target, scaleSpeed),
                       engine::tweens::Scale(transform(), original, scaleSpeed));
}

// orignalScale is not listed, so files cannot change the size returned to.
void CScaleAnimation::Reflect(engine::Reflector& r) {
  r.Field("scaleSpeed", scaleSpeed);
  r.Field("targetScale", targetScale);
}

}  // namespace host
