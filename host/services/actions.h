// The primitive actions that need no tween engine: CDelayAction waits a number of seconds of
// frame time, CEventAction calls a callback once per run. Both are pooled (CDefaultPool, at
// most CActionMgr::MAX_SIZE cached) and taken with their static Allocate.
#pragma once

#include <functional>
#include <memory>

#include "host/resource/pool.h"
#include "host/services/action.h"

namespace host {

class CDelayAction final : public IAction,
                           public IPoolable,
                           public std::enable_shared_from_this<CDelayAction> {
 public:
  static std::shared_ptr<CDelayAction> Allocate(float delayTime);

  // Adds t to the time waited; true once it reaches the delay (a delay of 0 or less completes
  // on the first step).
  bool OnExecute(float t) override;
  void Reset() override { m_Timer = 0; }
  void Dispose() override { RecycleIntoPool(*this); }
  void OnRecycle() override;

  float delayTime() const { return m_DelayTime; }
  float timer() const { return m_Timer; }

 private:
  float m_DelayTime = 0;
  float m_Timer = 0;
};

class CEventAction final : public IAction,
                           public IPoolable,
                           public std::enable_shared_from_this<CEventAction> {
 public:
  static std::shared_ptr<CEventAction> Allocate(std::function<void()> ac);

  // Calls the callback and completes: once per step, so once per repetition in a repeat.
  bool OnExecute(float t) override;
  void Reset() override {}
  void Dispose() override { RecycleIntoPool(*this); }
  void OnRecycle() override { m_Event = nullptr; }

 private:
  std::function<void()> m_Event;
};

}  // namespace host
