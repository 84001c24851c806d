/*
 * Runs a tween as a step-driven action. Allocate takes an action from its pool through Take, which
 * fills the shared fields, and then sets the end value. The first OnExecute calls the subclass's
 * StartTween and hooks a completion callback that sets m_IsComplete; later steps just report that
 * flag. Reset, OnRecycle and the destructor all end in KillTween, so a followed tween does not
 * outlive its use by the action.
 */
#include "host/services/tween_actions.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/base/transform.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "host/services/action_mgr.h"

namespace host {

CTweenAction::~CTweenAction() {
  KillTween();
}

// Resets both flags because OnRecycle leaves them as they were; without this a reused action could
// report completion at once.
void CTweenAction::Fill(engine::SceneObject* go, float time, ActionEase easeType) {
  m_Target = go;
  m_Time = time;
  m_EaseType = easeType;
  m_IsComplete = false;
  m_IsStart = false;
}

bool CTweenAction::OnExecute(float) {
  engine::SceneObject* target = m_Target.get();
  if (target == nullptr || target->isDestroyed()) {
    // A target destroyed after the tween completed is no error: the action still reports its
    // completion.
    if (m_IsComplete) {
      return true;
    }
    throw std::runtime_error(fmt::format("{}: the target has been destroyed", className()));
  }
  if (m_IsStart) {
    return m_IsComplete;
  }
  std::shared_ptr<IActionTweener> tweener = CActionMgr::Instance()->sharedTweener();
  if (!tweener) {
    throw std::logic_error(fmt::format("{}: no tween engine is plugged in", className()));
  }
  // Set before StartTween, so if that throws, later steps do not start again until Reset. A
  // missing tween engine throws earlier and leaves the action unstarted.
  m_IsStart = true;
  m_Tweener = tweener;
  m_Tween = StartTween(*tweener, *target);
  if (m_Tween != 0) {
    // The action may be handed back and dropped before the tween ends; the weak reference
    // keeps the callback from touching it then (handing back also kills the tween).
    tweener->OnComplete(m_Tween, [self = weak_from_this()] {
      if (auto action = self.lock()) {
        action->m_IsComplete = true;
      }
    });
    tweener->SetEase(m_Tween, m_EaseType);
  }
  // Still false unless the completion callback already ran during the calls above.
  return m_IsComplete;
}

void CTweenAction::KillTween() {
  if (m_Tween != 0 && m_Tweener) {
    // An exception escaping the destructor would end the program, so it is logged here and the
    // fields below are cleared regardless.
    try {
      m_Tweener->Kill(m_Tween);
    } catch (...) {
      // Also reached from the destructor, where the class name is no longer known.
      engine::log::CurrentException("tween action: killing its tween");
    }
  }
  m_Tween = 0;
  m_Tweener.reset();
}

// Keeps target, time, easing and end value, so the next step can start the same tween again.
void CTweenAction::Reset() {
  KillTween();
  m_IsComplete = false;
  m_IsStart = false;
}

void CTweenAction::OnRecycle() {
  m_Target.reset();
  KillTween();
}

std::shared_ptr<CMoveAction> CMoveAction::Allocate(engine::SceneObject* go, engine::Vector3 point,
                                                   float time, ActionEase easeType) {
  auto action = Take<CMoveAction>(go, time, easeType);
  action->m_Vector3 = point;
  return action;
}

IActionTweener::TweenId CMoveAction::StartTween(IActionTweener& tweener,
                                                engine::SceneObject& target) {
  return tweener.LocalMove(target.transform(), m_Vector3, m_Time);
}

std::shared_ptr<CRotateAction> CRotateAction::Allocate(engine::SceneObject* go,
                                                       engine::Vector3 point, float time,
                                                       ActionEase easeType) {
  auto action = Take<CRotateAction>(go, time, easeType);
  action->m_Vector2 = point;
  return action;
}

IActionTweener::TweenId CRotateAction::StartTween(IActionTweener& tweener,
                                                  engine::SceneObject& target) {
  return tweener.LocalRotate(target.transform(), m_Vector2, m_Time);
}

std::shared_ptr<CScaleAction> CScaleAction::Allocate(engine::SceneObject* go, engine::Vector3 point,
                                                     float time, ActionEase easeType) {
  auto action = Take<CScaleAction>(go, time, easeType);
  action->m_Vector3 = point;
  return action;
}

IActionTweener::TweenId CScaleAction::StartTween(IActionTweener& tweener,
                                                 engine::SceneObject& target) {
  return tweener.LocalScale(target.transform(), m_Vector3, m_Time);
}

std::shared_ptr<CAlphaAction> CAlphaAction::Allocate(engine::SceneObject* go, float alpha,
                                                     float time, ActionEase easeType) {
  auto action = Take<CAlphaAction>(go, time, easeType);
  action->m_Alpha = alpha;
  return action;
}

// The text's id overwrites the image's: if the fades got ids 7 and 8, 8 is returned, and
// completion and easing are attached to that one. With neither component the result stays 0.
IActionTweener::TweenId CAlphaAction::StartTween(IActionTweener& tweener,
                                                 engine::SceneObject& target) {
  IActionTweener::TweenId followed = 0;
  if (engine::Image* image = target.GetComponent<engine::Image>()) {
    followed = tweener.FadeAlpha(*image, m_Alpha, m_Time);
  }
  if (engine::Text* text = target.GetComponent<engine::Text>()) {
    followed = tweener.FadeAlpha(*text, m_Alpha, m_Time);
  }
  return followed;
}

}  // namespace host
