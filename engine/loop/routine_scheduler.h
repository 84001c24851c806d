// RoutineScheduler: the running routines and their waits. Components start and stop routines
// (Component::StartRoutine); Runtime::Step resumes them at two points of the frame. A routine
// stops for good when its owner is destroyed or its owner's object is deactivated: it is then
// dropped (its body destroyed while it sits at a wait) and never resumed again.
#pragma once

#include <cstddef>

#include "engine/loop/routine.h"

namespace engine {

class Component;

class RoutineScheduler {
 public:
  // Starts `routine` for `owner` and runs it at once up to its first wait. Refused (error
  // line, empty handle) when the owner is destroyed or its object is not active.
  static RoutineHandle Start(Component& owner, Routine routine);
  // Stops the routine; it is never resumed again. Safe from inside that very routine. With an
  // owner given, only a routine of that owner is stopped.
  static void Stop(RoutineHandle handle, const Component* owner = nullptr);
  static void StopAll(const Component& owner);
  static bool IsRunning(RoutineHandle handle);
  // Routines not yet finished or stopped.
  static std::size_t count();

  // The resume pass after the updates: every routine whose wait is over resumes, in the order
  // the routines were started.
  static void ResumeAfterUpdate();
  // The end-of-frame pass: routines waiting for the end of this frame resume.
  static void ResumeEndOfFrame();
  // Drops the routines whose owner is gone, destroyed or deactivated (the frame calls it before
  // the destroy queue, so no routine outlives its owner).
  static void DropOrphans();
  // Drops every routine.
  static void Clear();
};

}  // namespace engine
