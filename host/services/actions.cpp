/*
 * Supplies the pooled delay and callback actions. Allocate fills an instance taken from its pool,
 * and OnExecute returns true once that action is complete.
 */
#include "host/services/actions.h"

#include <stdexcept>
#include <utility>

namespace host {

std::shared_ptr<CDelayAction> CDelayAction::Allocate(float delayTime) {
  std::shared_ptr<CDelayAction> action = CDefaultPool<CDelayAction>::Instance()->Allocate();
  action->m_DelayTime = delayTime;
  action->m_Timer = 0;
  return action;
}

bool CDelayAction::OnExecute(float t) {
  m_Timer += t;
  // With a delay of 0.5 and steps of 0.2 the timer reads 0.2, 0.4, 0.6, so the third step
  // completes.
  return m_DelayTime <= m_Timer;
}

void CDelayAction::OnRecycle() {
  m_DelayTime = 0;
  m_Timer = 0;
}

std::shared_ptr<CEventAction> CEventAction::Allocate(std::function<void()> ac) {
  std::shared_ptr<CEventAction> action = CDefaultPool<CEventAction>::Instance()->Allocate();
  action->m_Event = std::move(ac);
  return action;
}

bool CEventAction::OnExecute(float) {
  if (!m_Event) {
    throw std::logic_error("CEventAction: no callback");
  }
  m_Event();
  return true;
}

}  // namespace host
