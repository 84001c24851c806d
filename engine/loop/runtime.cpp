#include "engine/loop/runtime.h"

#include <fmt/format.h>

#include <algorithm>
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
};

// Hooks live behind pointers so that one added while another runs moves nothing.
std::vector<std::unique_ptr<Hook>> s_Hooks;
int s_NextHookId = 1;
bool s_Focused = true;
bool s_InFrame = false;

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

void RunHooks(FramePhase phase) {
  const std::size_t count = s_Hooks.size();  // hooks added meanwhile start next frame
  for (std::size_t i = 0; i < count; ++i) {
    Hook* hook = s_Hooks[i].get();
    if (hook->phase != phase || hook->removed || !hook->run) {
      continue;
    }
    try {
      hook->run();
    } catch (...) {
      log::CurrentException(fmt::format("frame hook {} ({})", hook->id, PhaseName(phase)));
    }
  }
}

void CompactHooks() {
  std::erase_if(s_Hooks, [](const auto& h) { return h->removed; });
}

}  // namespace

void Runtime::Step(double dt) {
  if (s_InFrame) {
    log::Error("Runtime::Step called from inside a frame; ignored");
    return;
  }
  s_InFrame = true;
  if (!(dt >= 0.0)) {
    dt = 0.0;  // negative or NaN
  }
  ++Time::s_FrameCount;
  Time::s_UnscaledDeltaTime = dt;
  Time::s_UnscaledTime += dt;
  // The cap limits the real frame time; the scale then multiplies what is left.
  Time::s_DeltaTime = std::min(dt, Time::s_MaximumDeltaTime) * Time::s_TimeScale;
  Time::s_Time += Time::s_DeltaTime;

  RunHooks(FramePhase::BeginFrame);
  MessageQueue::Deliver();
  World::RunStarts();

  Time::s_InFixedStep = true;
  while (Time::s_FixedTime + Time::s_FixedDeltaTime <= Time::s_Time + kFixedStepSlack) {
    Time::s_FixedTime += Time::s_FixedDeltaTime;
    World::ForEachReceiving("FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    RunHooks(FramePhase::FixedStep);
  }
  Time::s_InFixedStep = false;

  World::ForEachReceiving("Update", [](Component& c) { c.Update(); });
  RunHooks(FramePhase::AfterUpdate);
  RoutineScheduler::ResumeAfterUpdate();
  RunHooks(FramePhase::Tweens);
  World::ForEachReceiving("LateUpdate", [](Component& c) { c.LateUpdate(); });
  RunHooks(FramePhase::AfterLateUpdate);
  RunHooks(FramePhase::BeforeGui);
  World::ForEachReceiving("OnGui", [](Component& c) { c.OnGui(); });
  RunHooks(FramePhase::Gui);
  RoutineScheduler::ResumeEndOfFrame();
  RunHooks(FramePhase::EndOfFrame);

  if (World::hasPendingDestroys()) {
    RoutineScheduler::DropOrphans();  // before their owners' memory goes
    World::FlushDestroyQueue();
  }
  CompactHooks();
  s_InFrame = false;
}

int Runtime::AddHook(FramePhase phase, std::function<void()> hook) {
  const int id = s_NextHookId++;
  s_Hooks.push_back(std::make_unique<Hook>(Hook{id, phase, std::move(hook)}));
  return id;
}

bool Runtime::RemoveHook(int id) {
  for (const auto& hook : s_Hooks) {
    if (hook->id == id && !hook->removed) {
      hook->removed = true;
      if (!s_InFrame) {
        CompactHooks();
      }
      return true;
    }
  }
  return false;
}

void Runtime::SetFocus(bool focused) {
  if (focused == s_Focused) {
    return;
  }
  s_Focused = focused;
  World::ForEachLive("OnFocusChanged", [focused](Component& c) { c.OnFocusChanged(focused); });
}

bool Runtime::focused() {
  return s_Focused;
}

bool Runtime::inFrame() {
  return s_InFrame;
}

void Runtime::Reset() {
  if (s_InFrame) {
    log::Error("Runtime::Reset called from inside a frame; ignored");
    return;
  }
  RoutineScheduler::Clear();
  MessageQueue::Clear();
  SceneManager::Reset();
  RoutineScheduler::Clear();  // anything an OnDestroy managed to start
  s_Hooks.clear();
  Time::Reset();
  s_Focused = true;
}

}  // namespace engine
