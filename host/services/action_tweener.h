// IActionTweener: what the tween actions need of a tween engine. CActionMgr::Init plugs in the
// engine's own (EngineTweener) unless one is set; tests plug in a double.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/math/vector3.h"

namespace engine {
class Graphic;
class Transform;
}  // namespace engine

namespace host {

// The easing identifier: an engine::EaseType value, handed to the tween engine unchanged.
using ActionEase = int;

class IActionTweener {
 public:
  // Names a started tween; 0 is no tween.
  using TweenId = std::uint64_t;

  virtual ~IActionTweener() = default;

  // Each starts a tween of the target to `to` over `duration` seconds, advanced by the engine
  // on its own clock, and returns its id.
  virtual TweenId LocalMove(engine::Transform& target, engine::Vector3 to, float duration) = 0;
  // Euler angles in degrees, the shortest way (never more than one full turn).
  virtual TweenId LocalRotate(engine::Transform& target, engine::Vector3 eulerTo,
                              float duration) = 0;
  virtual TweenId LocalScale(engine::Transform& target, engine::Vector3 to, float duration) = 0;
  // The alpha of the graphic's colour.
  virtual TweenId FadeAlpha(engine::Graphic& target, float alpha, float duration) = 0;

  virtual void SetEase(TweenId tween, ActionEase ease) = 0;
  // Called once when the tween finishes (not when it is killed).
  virtual void OnComplete(TweenId tween, std::function<void()> callback) = 0;
  // Stops the tween without completing it; an unknown or finished id is ignored.
  virtual void Kill(TweenId tween) = 0;
};

}  // namespace host
