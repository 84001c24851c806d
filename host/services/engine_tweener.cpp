/*
 * Starts tweens on the engine and hands out numeric ids in place of the tween objects. The start
 * methods pass their new tween to Keep, which stores it in a slot and builds the id; SetEase,
 * OnComplete and Kill turn the id back into the tween through Find and do nothing when it no
 * longer matches.
 */
#include "host/services/engine_tweener.h"

#include <utility>

#include "engine/tween/ease.h"
#include "engine/tween/tween_factory.h"

namespace host {

IActionTweener::TweenId EngineTweener::Keep(engine::Tween tween) {
  std::size_t index = 0;
  // Takes the first slot whose tween is no longer active, so the vector grows only when every slot
  // is in use.
  while (index < m_Slots.size() && m_Slots[index].tween.IsActive()) {
    ++index;
  }
  if (index == m_Slots.size()) {
    m_Slots.emplace_back();
  }
  Slot& slot = m_Slots[index];
  slot.tween = std::move(tween);
  ++slot.generation;
  // Slot 0 in generation 1 gives 0x100000001. The low half is the index plus one, so an id is
  // never 0, the value for no tween.
  return (static_cast<TweenId>(slot.generation) << 32) | (index + 1);
}

engine::Tween* EngineTweener::Find(TweenId id) {
  const std::size_t index = static_cast<std::size_t>(id & 0xFFFFFFFFu);
  const auto generation = static_cast<std::uint32_t>(id >> 32);
  // An id from generation 1 fails here once its slot has been reused as generation 2. Until that
  // reuse, a finished tween is still found.
  if (index == 0 || index > m_Slots.size() || m_Slots[index - 1].generation != generation) {
    return nullptr;
  }
  // The pointer leads into m_Slots, so it must not be held across a Keep, which can move the
  // slots.
  return &m_Slots[index - 1].tween;
}

IActionTweener::TweenId EngineTweener::LocalMove(engine::Transform& target, engine::Vector3 to,
                                                 float duration) {
  return Keep(engine::tweens::LocalMove(target, to, duration));
}

IActionTweener::TweenId EngineTweener::LocalRotate(engine::Transform& target,
                                                   engine::Vector3 eulerTo, float duration) {
  return Keep(engine::tweens::LocalRotate(target, eulerTo, duration));
}

IActionTweener::TweenId EngineTweener::LocalScale(engine::Transform& target, engine::Vector3 to,
                                                  float duration) {
  return Keep(engine::tweens::Scale(target, to, duration));
}

IActionTweener::TweenId EngineTweener::FadeAlpha(engine::Graphic& target, float alpha,
                                                 float duration) {
  return Keep(engine::tweens::Fade(target, alpha, duration));
}

void EngineTweener::SetEase(TweenId tween, ActionEase ease) {
  if (engine::Tween* t = Find(tween)) {
    t->SetEase(static_cast<engine::EaseType>(ease));
  }
}

void EngineTweener::OnComplete(TweenId tween, std::function<void()> callback) {
  if (engine::Tween* t = Find(tween)) {
    t->OnComplete(std::move(callback));
  }
}

void EngineTweener::Kill(TweenId tween) {
  if (engine::Tween* t = Find(tween)) {
    t->Kill();
  }
}

}  // namespace host
