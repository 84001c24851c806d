#include "host/scene/move_animation.h"

#include <algorithm>

#include "engine/base/reflector.h"
#include "engine/base/transform.h"
#include "engine/tween/tween_factory.h"

namespace host {

void EndlessSequences::Start(engine::Tween there, engine::Tween back) {
  engine::Tween sequence = engine::tweens::Sequence();
  sequence.Append(there.SetEase(engine::EaseType::Linear));
  sequence.Append(back.SetEase(engine::EaseType::Linear));
  sequence.SetLoops(-1, engine::LoopMode::Restart);
  std::erase_if(m_Sequences, [](const engine::Tween& t) { return !t.IsActive(); });
  m_Sequences.push_back(sequence);
}

void EndlessSequences::KillAll() {
  for (engine::Tween& t : m_Sequences) {
    t.Kill();
  }
  m_Sequences.clear();
}

void CMoveAnimation::OnCreate() {
  orignalPostion = transform().localPosition();
}

void CMoveAnimation::OnEnable() {
  m_Sequences.Start(engine::tweens::LocalMove(transform(), targetPostion, moveTime),
                    engine::tweens::LocalMove(transform(), orignalPostion, moveTime));
}

void CMoveAnimation::Reflect(engine::Reflector& r) {
  r.Field("moveTime", moveTime);
  r.Field("targetPostion", targetPostion);
}

}  // namespace host
