// The routine members of Component (declared in engine/base/component.h): they live here
// because the scheduler belongs to the frame driver.
#include "engine/base/component.h"
#include "engine/loop/routine.h"
#include "engine/loop/routine_scheduler.h"

namespace engine {

RoutineHandle Component::StartRoutine(Routine routine) {
  return RoutineScheduler::Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  RoutineScheduler::Stop(handle, this);
}

void Component::StopAllRoutines() {
  RoutineScheduler::StopAll(*this);
}

}  // namespace engine
