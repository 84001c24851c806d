// The tween actions: CMoveAction (local position), CRotateAction (local Euler angles, the
// shortest way), CScaleAction (local scale) and CAlphaAction (colour alpha of the target's image
// and text). The first step starts a tween on the tween engine plugged into the action runner;
// the action completes at the first step after the tween's completion callback ran. Pooled
// like every action.
#pragma once

#include <memory>
#include <string_view>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/math/vector3.h"
#include "host/resource/pool.h"
#include "host/services/action.h"
#include "host/services/action_tweener.h"

namespace host {

class CTweenAction : public IAction,
                     public IPoolable,
                     public std::enable_shared_from_this<CTweenAction> {
 public:
  ~CTweenAction() override;

  // The first step starts the tween and reports false; later steps report whether it has
  // completed. A target that has been destroyed fails the step.
  bool OnExecute(float t) override;
  // Kills the tween without completing it; the next step starts a new one from wherever the
  // target is now.
  void Reset() override;
  void OnRecycle() override;

  bool isStarted() const { return m_IsStart; }
  bool isComplete() const { return m_IsComplete; }
  // The tween this action follows (0 when none runs).
  IActionTweener::TweenId tween() const { return m_Tween; }

 protected:
  // Takes a T from its pool and fills what every tween action has.
  template <class T>
  static std::shared_ptr<T> Take(engine::SceneObject* go, float time, ActionEase easeType) {
    std::shared_ptr<T> action = CDefaultPool<T>::Instance()->Allocate();
    static_cast<CTweenAction&>(*action).Fill(go, time, easeType);
    return action;
  }
  // Starts the tween(s) on the target; returns the one whose completion the action follows
  // (0 when nothing could start: the action then never completes).
  virtual IActionTweener::TweenId StartTween(IActionTweener& tweener,
                                             engine::SceneObject& target) = 0;
  virtual std::string_view className() const = 0;

  float m_Time = 0;

 private:
  void Fill(engine::SceneObject* go, float time, ActionEase easeType);
  void KillTween();

  engine::Ref<engine::SceneObject> m_Target;
  ActionEase m_EaseType = 0;
  bool m_IsComplete = false;
  bool m_IsStart = false;
  IActionTweener::TweenId m_Tween = 0;
  // The engine that started m_Tween, so that it is the one told to kill it.
  std::shared_ptr<IActionTweener> m_Tweener;
};

class CMoveAction final : public CTweenAction {
 public:
  static std::shared_ptr<CMoveAction> Allocate(engine::SceneObject* go, engine::Vector3 point,
                                               float time, ActionEase easeType);
  void Dispose() override { RecycleIntoPool(*this); }

 private:
  IActionTweener::TweenId StartTween(IActionTweener& tweener, engine::SceneObject& target) override;
  std::string_view className() const override { return "CMoveAction"; }
  engine::Vector3 m_Vector3;
};

class CRotateAction final : public CTweenAction {
 public:
  // point: Euler angles in degrees.
  static std::shared_ptr<CRotateAction> Allocate(engine::SceneObject* go, engine::Vector3 point,
                                                 float time, ActionEase easeType);
  void Dispose() override { RecycleIntoPool(*this); }

 private:
  IActionTweener::TweenId StartTween(IActionTweener& tweener, engine::SceneObject& target) override;
  std::string_view className() const override { return "CRotateAction"; }
  engine::Vector3 m_Vector2;
};

class CScaleAction final : public CTweenAction {
 public:
  static std::shared_ptr<CScaleAction> Allocate(engine::SceneObject* go, engine::Vector3 point,
                                                float time, ActionEase easeType);
  void Dispose() override { RecycleIntoPool(*this); }

 private:
  IActionTweener::TweenId StartTween(IActionTweener& tweener, engine::SceneObject& target) override;
  std::string_view className() const override { return "CScaleAction"; }
  engine::Vector3 m_Vector3;
};

// Fades the image and the text of the target. With both, both fade and the action follows the
// text's fade (the image's runs with the engine's default easing); with neither, nothing starts
// and the action never completes.
class CAlphaAction final : public CTweenAction {
 public:
  static std::shared_ptr<CAlphaAction> Allocate(engine::SceneObject* go, float alpha, float time,
                                                ActionEase easeType);
  void Dispose() override { RecycleIntoPool(*this); }

 private:
  IActionTweener::TweenId StartTween(IActionTweener& tweener, engine::SceneObject& target) override;
  std::string_view className() const override { return "CAlphaAction"; }
  float m_Alpha = 0;
};

}  // namespace host
