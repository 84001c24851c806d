/*
 * Sends an object back and forth between two local positions with an endless pair of tweens.
 */
#include "host/scene/move_animation.h"

#include "engine/base/reflector.h"
#include "engine/base/transform.h"
#include "engine/tween/tween_factory.h"

namespace host {

void StartEndlessSequence(engine::Tween there, engine::Tween back) {
  engine::tweens::Sequence()
      .Append(there.SetEase(engine::EaseType::Linear))
      .Append(back.SetEase(engine::EaseType::Linear))
      .SetLoops(-1, engine::LoopMode::Restart);
}

// Must run before OnEnable, which uses this position as the return point. Recorded once, it stays
// the same when the object is enabled again midway.
void CMoveAnimation::OnCreate() {
  orignalPostion = transform().localPosition();
}

void CMoveAnimation::OnEnable() {
  StartEndlessSequence(engine::tweens::LocalMove(transform(), targetPostion, moveTime),
                       engine::tweens::LocalMove(transform(), orignalPostion, moveTime));
}

void CMoveAnimation::Reflect(engine::Reflector& r) {
  r.Field("moveTime", moveTime);
  r.Field("targetPostion", targetPostion);
}

}  // namespace host
