#include "engine/loop/runtime.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/scene.h"
#include "engine/base/world.h"
#include "engine/log/log.h"
#include "engine/loop/messages.h"
#include "engine/loop/routine_scheduler.h"
#include "engine/loop/time.h"

namespace engine {

namespace {

// Game time may run this much past a fixed-step boundary and still count as reaching it, so
// that sums of equal frame times do not lose a step to rounding.
constexpr double kFixedStepSlack = 1e-9;

struct Hook {
  int id;
  FramePhase phase;
  std::function<void()> run;
  bool removed = false;
  void (*ensured)() = nullptr;  // the function EnsureHook installed, if it did
};

constexpr std::size_t kPhaseCount = static_cast<std::size_t>(FramePhase::EndOfFrame) + 1;

struct RuntimeState {
  // Hooks live behind pointers so that one added while another runs moves nothing.
  std::vector<std::unique_ptr<Hook>> hooks;
  // The same hooks by phase, in the order they were added: a phase walks only its own.
  std::vector<Hook*> byPhase[kPhaseCount];
  bool anyRemoved = false;  // some hook is marked removed and not yet dropped
  // EnsureHook's notes (kept beside this state so that the inline check can reach them).
  loop_detail::EnsuredHooks& ensured;
  void ForgetEnsured() { ensured.Forget(); }
  int nextHookId = 1;
  bool focused = true;
  bool inFrame = false;

  // Made first, so that they are still there when this one tears down.
  RuntimeState() : ensured(CurrentState<loop_detail::EnsuredHooks>()) {
    CurrentState<TimeState>();
    RoutineScheduler::count();
    MessageQueue::pending();
    SceneManager::activeScene();
  }
  // The context ends: routines, messages, objects and hooks go, in Reset's order.
  void Shutdown() {
    inFrame = false;
    Runtime::Reset();
  }
};

RuntimeState& State() {
  return HotState<RuntimeState>::Get();
}

const char* PhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::BeginFrame:
      return "BeginFrame";
    case FramePhase::FixedStep:
      return "FixedStep";
    case FramePhase::AfterUpdate:
      return "AfterUpdate";
    case FramePhase::Tweens:
      return "Tweens";
    case FramePhase::AfterLateUpdate:
      return "AfterLateUpdate";
    case FramePhase::BeforeGui:
      return "BeforeGui";
    case FramePhase::Gui:
      return "Gui";
    case FramePhase::EndOfFrame:
      return "EndOfFrame";
  }
  return "?";
}

[[gnu::noinline]] void RunHooks(RuntimeState& s, FramePhase phase) {
  const std::vector<Hook*>& hooks = s.byPhase[static_cast<std::size_t>(phase)];
  const std::size_t count = hooks.size();  // hooks added meanwhile start next frame
  for (std::size_t i = 0; i < count; ++i) {
    Hook* hook = hooks[i];
    if (hook->removed || !hook->run) {
      continue;
    }
    try {
      // A module's hook is called straight, not through the std::function that wraps it.
      if (hook->ensured != nullptr) {
        hook->ensured();
      } else {
        hook->run();
      }
    } catch (...) {
      log::CurrentException(fmt::format("frame hook {} ({})", hook->id, PhaseName(phase)));
    }
  }
}

// Most phases have no hook: the frame checks that inline instead of calling into the walk.
inline void RunPhase(RuntimeState& s, FramePhase phase) {
  if (!s.byPhase[static_cast<std::size_t>(phase)].empty()) {
    RunHooks(s, phase);
  }
}

void CompactHooks(RuntimeState& s) {
  if (!s.anyRemoved) {
    return;
  }
  for (auto& phase : s.byPhase) {
    std::erase_if(phase, [](const Hook* h) { return h->removed; });
  }
  std::erase_if(s.hooks, [](const auto& h) { return h->removed; });
  s.anyRemoved = false;
}

void AddTo(RuntimeState& s, std::unique_ptr<Hook> hook) {
  s.byPhase[static_cast<std::size_t>(hook->phase)].push_back(hook.get());
  s.hooks.push_back(std::move(hook));
}

}  // namespace

void Runtime::Step(double dt) {
  RuntimeState& s = State();
  TimeState& time = Time::State();
  if (s.inFrame) {
    log::Error("Runtime::Step called from inside a frame; ignored");
    return;
  }
  s.inFrame = true;
  if (!(dt >= 0.0)) {
    dt = 0.0;  // negative or NaN
  }
  ++time.frameCount;
  time.unscaledDeltaTime = dt;
  time.unscaledTime += dt;
  // The cap limits the real frame time; the scale then multiplies what is left.
  time.deltaTime = std::min(dt, time.maximumDeltaTime) * time.timeScale;
  time.time += time.deltaTime;

  RunPhase(s, FramePhase::BeginFrame);
  MessageQueue::Deliver();
  World::RunStarts();

  time.inFixedStep = true;
  while (time.fixedTime + time.fixedDeltaTime <= time.time + kFixedStepSlack) {
    time.fixedTime += time.fixedDeltaTime;
    World::RunFrameCall(FrameCall::FixedUpdate);
    RunPhase(s, FramePhase::FixedStep);
  }
  time.inFixedStep = false;

  World::RunFrameCall(FrameCall::Update);
  RunPhase(s, FramePhase::AfterUpdate);
  RoutineScheduler::ResumeAfterUpdate();
  RunPhase(s, FramePhase::Tweens);
  World::RunFrameCall(FrameCall::LateUpdate);
  RunPhase(s, FramePhase::AfterLateUpdate);
  RunPhase(s, FramePhase::BeforeGui);
  World::RunFrameCall(FrameCall::OnGui);
  RunPhase(s, FramePhase::Gui);
  RoutineScheduler::ResumeEndOfFrame();
  RunPhase(s, FramePhase::EndOfFrame);

  if (World::hasPendingDestroys()) {
    RoutineScheduler::DropOrphans();  // before their owners' memory goes
    World::FlushDestroyQueue();
  }
  CompactHooks(s);
  s.inFrame = false;
}

int Runtime::AddHook(FramePhase phase, std::function<void()> hook) {
  RuntimeState& s = State();
  const int id = s.nextHookId++;
  AddTo(s, std::make_unique<Hook>(Hook{id, phase, std::move(hook)}));
  return id;
}

void Runtime::InstallEnsured(FramePhase phase, void (*hook)()) {
  RuntimeState& s = State();
  s.ensured.slots[loop_detail::EnsuredHooks::SlotOf(hook)] = {hook, static_cast<int>(phase)};
  for (const Hook* h : s.byPhase[static_cast<std::size_t>(phase)]) {
    if (h->ensured == hook && !h->removed) {
      return;
    }
  }
  const int id = s.nextHookId++;
  AddTo(s, std::make_unique<Hook>(Hook{id, phase, hook, false, hook}));
}

bool Runtime::RemoveHook(int id) {
  RuntimeState& s = State();
  for (const auto& hook : s.hooks) {
    if (hook->id == id && !hook->removed) {
      hook->removed = true;
      s.anyRemoved = true;
      if (hook->ensured != nullptr) {
        s.ForgetEnsured();
      }
      if (!s.inFrame) {
        CompactHooks(s);
      }
      return true;
    }
  }
  return false;
}

void Runtime::SetFocus(bool focused) {
  RuntimeState& s = State();
  if (focused == s.focused) {
    return;
  }
  s.focused = focused;
  World::ForEachLive("OnFocusChanged", [focused](Component& c) { c.OnFocusChanged(focused); });
}

bool Runtime::focused() {
  RuntimeState& s = State();
  return s.focused;
}

bool Runtime::inFrame() {
  RuntimeState& s = State();
  return s.inFrame;
}

void Runtime::Reset() {
  RuntimeState& s = State();
  if (s.inFrame) {
    log::Error("Runtime::Reset called from inside a frame; ignored");
    return;
  }
  RoutineScheduler::Clear();
  MessageQueue::Clear();
  SceneManager::Reset();
  RoutineScheduler::Clear();  // anything an OnDestroy managed to start
  s.hooks.clear();
  for (auto& phase : s.byPhase) {
    phase.clear();
  }
  s.ForgetEnsured();
  s.anyRemoved = false;
  Time::Reset();
  s.focused = true;
}

}  // namespace engine
