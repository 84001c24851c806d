#include "engine/loop/routine_scheduler.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "engine/base/component.h"
#include "engine/base/component_registry.h"
#include "engine/base/ref.h"
#include "engine/base/reflector.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"

namespace engine {

namespace {

// Slack for comparing accumulated frame times with deadlines.
constexpr double kTimeEpsilon = 1e-9;

struct Record {
  Ref<Component> owner;
  std::uint32_t ownerEpoch = 0;  // owner's deactivationCount when started
  std::unique_ptr<RoutineBody> body;
  RoutineWait wait;
  std::int64_t frame = 0;     // frame in which the current wait was given
  std::uint64_t endPass = 0;  // end-of-frame passes run when the current wait was given
  double deadline = 0.0;      // for the two kinds of seconds
  std::uint32_t slot = 0;
  bool stopped = false;
  bool running = false;  // inside Resume right now
  bool dead = false;     // finished or stopped, body gone
};

struct Slot {
  Record* record = nullptr;
  std::uint32_t generation = 1;
};

struct SchedulerState {
  std::vector<std::unique_ptr<Record>> order;      // start order
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 unused
  std::vector<std::uint32_t> freeSlots;
  std::uint64_t endPasses = 0;
  bool endOfFrameWaits = false;  // some routine may wait for the end of the frame
  int depth = 0;                 // passes and steps in progress: no compaction meanwhile
  std::size_t live = 0;
  // Left by a pass after which every routine waits for a time: the earliest of those times,
  // and the world's deactivations then. Until one of the times comes, an owner goes or the
  // routines change (`valid` is cleared), a pass would find nothing to resume or to end.
  struct Quiet {
    bool valid = false;
    double time = std::numeric_limits<double>::infinity();
    double unscaledTime = std::numeric_limits<double>::infinity();
    std::uint64_t deactivations = 0;
  } quiet;

  // The scenes are made first, so that their objects are still there when the routines go.
  SchedulerState() { SceneManager::activeScene(); }
  void Shutdown();
};

SchedulerState& State() {
  return HotState<SchedulerState>::Get();
}

bool OwnerOk(const Record& r) {
  Component* owner = r.owner.get();
  return owner != nullptr && !owner->isDestroyed() && owner->deactivationCount() == r.ownerEpoch;
}

std::string Describe(const Record& r) {
  Component* owner = r.owner.get();
  if (owner == nullptr) {
    return "a routine";
  }
  std::string type = ComponentRegistry::NameOf(*owner);
  if (type.empty()) {
    type = detail::ReflectedTypeName(typeid(*owner));
  }
  return fmt::format("routine of {} on '{}'", type, owner->name());
}

void Compact() {
  SchedulerState& s = State();
  if (s.depth > 0) {
    return;
  }
  std::erase_if(s.order, [](const auto& r) { return r->dead; });
}

// The frame's clock, read once per pass: time does not move while routines resume.
struct Now {
  std::int64_t frame;
  double time;
  double unscaledTime;
};

Now ReadNow() {
  return {Time::frameCount(), Time::time(), Time::unscaledTime()};
}

void Step(SchedulerState& s, const Now& now, Record& r);

// Ends a routine: its handle stops reporting it, its body (and coroutine frame) is destroyed,
// and routines waiting for it resume at once.
void Finish(Record& r) {
  if (r.dead) {
    return;
  }
  SchedulerState& s = State();
  s.quiet.valid = false;
  const std::uint32_t slotIndex = r.slot;
  const std::uint32_t generation = s.slots[r.slot].generation;
  r.dead = true;
  --s.live;
  Slot& slot = s.slots[r.slot];
  slot.record = nullptr;
  ++slot.generation;
  s.freeSlots.push_back(r.slot);
  ++s.depth;
  std::unique_ptr<RoutineBody> body = std::move(r.body);
  body.reset();
  for (std::size_t i = 0; i < s.order.size(); ++i) {
    Record& other = *s.order[i];
    if (other.dead || other.running) {
      continue;
    }
    const auto* w = std::get_if<WaitForRoutine>(&other.wait);
    if (w != nullptr && w->routine.slot() == slotIndex && w->routine.generation() == generation) {
      if (other.stopped || !OwnerOk(other)) {
        Finish(other);
      } else {
        Step(s, ReadNow(), other);
      }
    }
  }
  --s.depth;
}

void SetWait(SchedulerState& s, const Now& now, Record& r, RoutineWait&& wait) {
  s.quiet.valid = false;
  r.frame = now.frame;
  r.endPass = s.endPasses;
  if (const auto* w = std::get_if<WaitSeconds>(&wait)) {
    r.deadline = now.time + w->seconds;
  } else if (const auto* w = std::get_if<WaitUnscaledSeconds>(&wait)) {
    r.deadline = now.unscaledTime + w->seconds;
  } else if (std::holds_alternative<EndOfFrame>(wait)) {
    s.endOfFrameWaits = true;
  }
  r.wait = std::move(wait);
}

// One resume of the body; an exception ends the routine.
RoutineWait SafeResume(Record& r) {
  try {
    return r.body->Resume();
  } catch (...) {
    log::CurrentException(Describe(r));
  }
  return RoutineFinished{};
}

// Resumes the body once and files the wait it returns.
void Step(SchedulerState& s, const Now& now, Record& r) {
  ++s.depth;
  for (;;) {
    r.running = true;
    RoutineWait wait = SafeResume(r);
    r.running = false;
    if (IsFinished(wait) || r.stopped || !OwnerOk(r)) {
      Finish(r);
      break;
    }
    // A wait for a routine that has already ended is over at once.
    if (const auto* w = std::get_if<WaitForRoutine>(&wait); w && !w->routine.running()) {
      continue;
    }
    SetWait(s, now, r, std::move(wait));
    break;
  }
  --s.depth;
}

// Whether a wait given in an earlier step is over, in the pass after the updates.
bool ReadyAfterUpdate(const Now& now, Record& r) {
  const bool laterFrame = now.frame > r.frame;
  struct Visitor {
    const Now& now;
    Record& r;
    bool laterFrame;
    bool operator()(const RoutineFinished&) const { return true; }
    bool operator()(const NextFrame&) const { return laterFrame; }
    bool operator()(const WaitSeconds&) const {
      return laterFrame && now.time + kTimeEpsilon >= r.deadline;
    }
    bool operator()(const WaitUnscaledSeconds&) const {
      return laterFrame && now.unscaledTime + kTimeEpsilon >= r.deadline;
    }
    bool operator()(const EndOfFrame&) const { return false; }
    bool operator()(const WaitUntil& w) const {
      return laterFrame && (!w.predicate || w.predicate());
    }
    bool operator()(const WaitWhile& w) const {
      return laterFrame && !(w.predicate && w.predicate());
    }
    bool operator()(const WaitForRoutine& w) const { return !w.routine.running(); }
  };
  return std::visit(Visitor{now, r, laterFrame}, r.wait);
}

// Whether the last pass's quiet note still holds at `now`: then no wait is over (each needs
// its time, strictly later than now) and no routine needs ending (owners only go through a
// deactivation or a destroy, and stops and new waits clear the note).
bool StillQuiet(const SchedulerState& s, const Now& now) {
  return s.quiet.valid && s.quiet.deactivations == World::deactivationGeneration() &&
         !World::hasPendingDestroys() && now.time + kTimeEpsilon < s.quiet.time &&
         now.unscaledTime + kTimeEpsilon < s.quiet.unscaledTime;
}

// After a pass: notes the earliest time any routine waits for, when every one waits for a time.
void NoteQuiet(SchedulerState& s) {
  s.quiet.valid = false;  // whatever the pass found, an older note no longer holds
  SchedulerState::Quiet quiet;
  for (const auto& r : s.order) {
    if (r->dead) {
      continue;
    }
    if (r->running || r->stopped) {
      return;
    }
    if (std::holds_alternative<WaitSeconds>(r->wait)) {
      quiet.time = std::min(quiet.time, r->deadline);
    } else if (std::holds_alternative<WaitUnscaledSeconds>(r->wait)) {
      quiet.unscaledTime = std::min(quiet.unscaledTime, r->deadline);
    } else {
      return;  // a frame, a condition, another routine: each pass has to look
    }
  }
  quiet.deactivations = World::deactivationGeneration();
  quiet.valid = true;
  s.quiet = quiet;
}

}  // namespace

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (routine.empty()) {
    log::Error(fmt::format("StartRoutine on '{}': the routine is empty", owner.name()));
    return {};
  }
  if (owner.isDestroyed()) {
    log::Error(fmt::format("StartRoutine on '{}': the component is destroyed", owner.name()));
    return {};
  }
  if (!owner.sceneObject().activeInHierarchy()) {
    log::Error(fmt::format("StartRoutine on '{}': the object is inactive", owner.name()));
    return {};
  }
  SchedulerState& s = State();
  auto record = std::make_unique<Record>();
  record->owner = Ref<Component>(owner);
  record->ownerEpoch = owner.deactivationCount();
  record->body = routine.TakeBody();
  if (!s.freeSlots.empty()) {
    record->slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    record->slot = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  s.slots[record->slot].record = record.get();
  Record& r = *record;
  const RoutineHandle handle(r.slot, s.slots[r.slot].generation);
  s.order.push_back(std::move(record));
  ++s.live;
  // Runs synchronously up to its first wait.
  Step(s, ReadNow(), r);
  Compact();
  return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle, const Component* owner) {
  SchedulerState& s = State();
  if (!IsRunning(handle)) {
    return;
  }
  Record& r = *s.slots[handle.slot()].record;
  if (owner != nullptr && r.owner.get() != owner) {
    return;
  }
  r.stopped = true;
  s.quiet.valid = false;
  if (!r.running) {
    Finish(r);  // it sits at a wait: safe to destroy now
    Compact();
  }
}

void RoutineScheduler::StopAll(const Component& owner) {
  SchedulerState& s = State();
  ++s.depth;
  for (std::size_t i = 0; i < s.order.size(); ++i) {
    Record& r = *s.order[i];
    if (!r.dead && r.owner.get() == &owner) {
      r.stopped = true;
      s.quiet.valid = false;
      if (!r.running) {
        Finish(r);
      }
    }
  }
  --s.depth;
  Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) {
  SchedulerState& s = State();
  if (handle.slot() == 0 || handle.slot() >= s.slots.size()) {
    return false;
  }
  const Slot& slot = s.slots[handle.slot()];
  return slot.generation == handle.generation() && slot.record != nullptr &&
         !slot.record->stopped && OwnerOk(*slot.record);
}

std::size_t RoutineScheduler::count() {
  return State().live;
}

// False for a routine a pass must leave alone: gone, running right now, or stopped (stopped
// ones, and those whose owner went away, are finished here).
static bool Resumable(Record& r) {
  if (r.dead || r.running) {
    return false;
  }
  if (r.stopped || !OwnerOk(r)) {
    Finish(r);
    return false;
  }
  return true;
}

void RoutineScheduler::ResumeAfterUpdate() {
  SchedulerState& s = State();
  if (s.order.empty()) {
    return;  // no routine at all: nothing waits, nothing to drop
  }
  const Now now = ReadNow();
  if (StillQuiet(s, now)) {
    return;
  }
  ++s.depth;
  for (std::size_t i = 0; i < s.order.size(); ++i) {
    Record& r = *s.order[i];
    if (!Resumable(r)) {
      continue;
    }
    bool ready = false;
    try {
      ready = ReadyAfterUpdate(now, r);
    } catch (...) {
      log::CurrentException(Describe(r) + ": wait condition");
      Finish(r);
      continue;
    }
    if (ready) {
      Step(s, now, r);
    }
  }
  --s.depth;
  Compact();
  NoteQuiet(s);
}

void RoutineScheduler::ResumeEndOfFrame() {
  SchedulerState& s = State();
  const std::uint64_t pass = ++s.endPasses;
  if (!s.endOfFrameWaits) {
    return;  // nobody waits for it; stopped routines are dropped by the other passes
  }
  const Now now = ReadNow();
  s.endOfFrameWaits = false;  // set again by whoever waits for the next one
  ++s.depth;
  for (std::size_t i = 0; i < s.order.size(); ++i) {
    Record& r = *s.order[i];
    if (!Resumable(r)) {
      continue;
    }
    if (std::holds_alternative<EndOfFrame>(r.wait)) {
      if (r.endPass < pass) {
        Step(s, now, r);
      } else {
        s.endOfFrameWaits = true;  // given during this pass: the next frame's end
      }
    }
  }
  --s.depth;
  Compact();
}

void RoutineScheduler::DropOrphans() {
  SchedulerState& s = State();
  ++s.depth;
  for (std::size_t i = 0; i < s.order.size(); ++i) {
    Record& r = *s.order[i];
    if (!r.dead && !r.running && (r.stopped || !OwnerOk(r))) {
      Finish(r);
    }
  }
  --s.depth;
  Compact();
}

void RoutineScheduler::Clear() {
  SchedulerState& s = State();
  ++s.depth;
  for (std::size_t i = 0; i < s.order.size(); ++i) {
    Record& r = *s.order[i];
    if (!r.dead && !r.running) {
      r.stopped = true;
      Finish(r);
    }
  }
  --s.depth;
  Compact();
}

void SchedulerState::Shutdown() {
  RoutineScheduler::Clear();
}

}  // namespace engine
