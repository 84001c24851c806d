#include "engine/loop/routine.h"

#include "engine/loop/routine_scheduler.h"

namespace engine {

bool RoutineHandle::running() const {
  return RoutineScheduler::IsRunning(*this);
}

namespace {

class FunctionBody final : public RoutineBody {
 public:
  explicit FunctionBody(std::function<RoutineWait()> step) : m_Step(std::move(step)) {}
  RoutineWait Resume() override { return m_Step ? m_Step() : RoutineWait{RoutineFinished{}}; }

 private:
  std::function<RoutineWait()> m_Step;
};

}  // namespace

Routine Routine::FromFunction(std::function<RoutineWait()> step) {
  return Routine(std::make_unique<FunctionBody>(std::move(step)));
}

namespace detail {

bool CoroutineBody::StepChild(RoutineWait& out) {
  Routine::promise_type& p = m_Handle.promise();
  try {
    out = p.child->Resume();
  } catch (...) {
    p.childError = std::current_exception();  // rethrown inside the parent, at its co_await
    out = RoutineFinished{};
  }
  if (!IsFinished(out)) {
    return true;
  }
  p.child = nullptr;  // the awaiter in the parent's frame still owns it until the parent resumes
  return false;
}

RoutineWait CoroutineBody::Resume() {
  Routine::promise_type& p = m_Handle.promise();
  RoutineWait wait;
  if (p.child != nullptr && StepChild(wait)) {
    return wait;
  }
  for (;;) {
    m_Handle.resume();
    if (m_Handle.done()) {
      if (p.error) {
        std::rethrow_exception(std::exchange(p.error, nullptr));
      }
      return RoutineFinished{};
    }
    if (p.child == nullptr) {
      return std::move(p.wait);
    }
    // A routine was just awaited inline: it starts now, and if it ends without waiting the
    // parent goes on at once.
    if (StepChild(wait)) {
      return wait;
    }
  }
}

}  // namespace detail

}  // namespace engine
