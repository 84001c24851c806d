// Runtime: the frame driver. Step(dt) runs one frame, in this order:
//   1. BeginFrame hooks (polling of requests and loads)
//   2. queued messages to named objects are delivered
//   3. Start of components that have not started (and are active and enabled)
//   4. fixed steps for the game time accumulated: FixedUpdate, then FixedStep hooks (physics),
//      as many times as fixedDeltaTime fits
//   5. Update of active and enabled components, in creation order
//   6. AfterUpdate hooks
//   7. routines resume (waits for the next frame, seconds, conditions, other routines)
//   8. Tweens hooks
//   9. LateUpdate
//  10. AfterLateUpdate hooks (UI rebuild and drawing)
//  11. BeforeGui hooks, OnGui, Gui hooks
//  12. routines waiting for the end of the frame resume, then EndOfFrame hooks
//  13. the destroy queue (OnDisable/OnDestroy, then the objects go)
// Later subsystems plug in through hooks. Frame pacing is not done here: Step just steps.
// Everything is main-thread only except SendMessage (engine/loop/messages.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/context/context.h"

namespace engine {

enum class FramePhase {
  BeginFrame,
  FixedStep,
  AfterUpdate,
  Tweens,
  AfterLateUpdate,
  BeforeGui,
  Gui,
  EndOfFrame,
};

namespace loop_detail {
// The hooks EnsureHook found installed, by a hash of the function: modules ensure theirs on
// every use (each input query, each sound), so the common case is one compare made inline,
// not a call and a walk. Emptied whenever a hook EnsureHook installed may have gone.
struct EnsuredHooks {
  struct Slot {
    void (*hook)() = nullptr;
    int phase = -1;
  };
  static constexpr int kBits = 6;
  Slot slots[std::size_t{1} << kBits];
  // Fibonacci hashing: function addresses share their low bits, their product's top bits not.
  static std::size_t SlotOf(void (*hook)()) noexcept {
    const std::uint64_t mixed =
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hook)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> (64 - kBits));
  }
  void Forget() noexcept {
    for (Slot& slot : slots) {
      slot = {};
    }
  }
};
}  // namespace loop_detail

class Runtime {
 public:
  // Runs one frame; dt is the unscaled frame time in seconds (negative counts as 0).
  static void Step(double dt);

  // Adds a hook that runs at `phase` of every frame, after the hooks added before it.
  // Returns its id (positive). An exception from a hook is logged and the frame goes on.
  // A hook added while its phase runs starts with the next frame.
  static int AddHook(FramePhase phase, std::function<void()> hook);
  // Adds `hook` at `phase` unless this context's frame driver already runs it there: for the
  // per-frame passes a module installs on first use (each context's frames need their own,
  // and a Reset drops them until the next use installs them again).
  static void EnsureHook(FramePhase phase, void (*hook)()) {
    const loop_detail::EnsuredHooks::Slot& known =
        HotState<loop_detail::EnsuredHooks>::Get().slots[loop_detail::EnsuredHooks::SlotOf(hook)];
    if (known.hook != hook || known.phase != static_cast<int>(phase)) [[unlikely]] {
      InstallEnsured(phase, hook);
    }
  }
  // Removes a hook (also from inside a hook); false for an unknown id.
  static bool RemoveHook(int id);

  // The application gained (true) or lost (false) focus: OnFocusChanged on every active and
  // enabled component, at once. Repeating the current state does nothing.
  static void SetFocus(bool focused);
  static bool focused();

  // True while Step runs.
  static bool inFrame();

  // Back to a fresh start: every object destroyed (SceneManager::Reset), routines, queued
  // messages and hooks dropped, Time reset, focus true. For shutdown and tests.
  static void Reset();

 private:
  // EnsureHook's slow path: notes the hook and adds it unless it runs there already.
  static void InstallEnsured(FramePhase phase, void (*hook)());
};

}  // namespace engine
