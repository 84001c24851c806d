// EngineTweener: the tween actions' tweens on the engine's own tween engine (engine/tween).
// CActionMgr::Init plugs one in unless a tweener is set already (tests plug in a double).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/tween/tween.h"
#include "host/services/action_tweener.h"

namespace host {

class EngineTweener final : public IActionTweener {
 public:
  TweenId LocalMove(engine::Transform& target, engine::Vector3 to, float duration) override;
  TweenId LocalRotate(engine::Transform& target, engine::Vector3 eulerTo, float duration) override;
  TweenId LocalScale(engine::Transform& target, engine::Vector3 to, float duration) override;
  TweenId FadeAlpha(engine::Graphic& target, float alpha, float duration) override;
  void SetEase(TweenId tween, ActionEase ease) override;
  void OnComplete(TweenId tween, std::function<void()> callback) override;
  void Kill(TweenId tween) override;

 private:
  // An id is a slot and the slot's generation, so an id kept after its tween ended never
  // reaches the tween that reuses the slot.
  struct Slot {
    engine::Tween tween;
    std::uint32_t generation = 0;
  };

  TweenId Keep(engine::Tween tween);
  engine::Tween* Find(TweenId id);

  std::vector<Slot> m_Slots;
};

}  // namespace host
