// TweenEngine: every tween there is, and the settings that apply to all of them. It owns a pool
// of tween cores, steps the playing ones once per frame (the Tweens phase of the frame, after
// routines resume and before late update) and recycles the killed ones, so that a frame in the
// steady state allocates nothing. All tween state lives in this one object, one per engine
// context, reached through Current(); ResetCurrent() starts the current context's afresh.
//
// Callbacks run inside the step and may start, kill, complete or restart any tween, the one
// running included: a kill only marks the tween (its core goes back to the pool after the
// step), tweens started during the step first move in the next frame. A callback that throws
// is logged as one exception line and the step goes on. A tween whose target object has been
// destroyed is killed quietly, and so is a sequence once every tween in it has lost its target.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/handle/handle.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_text.h"

namespace engine {

class TweenEngine {
 public:
  TweenEngine();
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // The tween engine of the process (created on first use).
  static TweenEngine& Current();
  // Replaces it by a fresh one; handles to tweens of the old one read as inactive. For tests
  // and shutdown: never from inside a tween callback.
  static void ResetCurrent();

  // One step of every playing tween: game time dt, real time unscaledDt. The frame calls it.
  void Update(float dt, float unscaledDt);

  // A new tweener of `property` (start values are read from the target when it starts).
  Tween NewTweener(tween_detail::Property property, Handle target, float duration);
  Tween NewSequence();

  // Kills every tween (with complete: each jumps to its end first); returns how many.
  int KillAll(bool complete = false);
  int CompleteAll();
  int PauseAll();
  int PlayAll();
  // Tweens created and not killed.
  int activeCount() const;
  // Pooled cores, in use or free (for the pool checks of tests).
  std::size_t poolSize() const { return m_All.size(); }

  // ---- settings for all tweens ----
  float timeScale() const { return m_TimeScale; }
  void setTimeScale(float scale) { m_TimeScale = scale; }
  EaseType defaultEase() const { return m_DefaultEase; }
  void setDefaultEase(EaseType ease) { m_DefaultEase = ease; }
  bool defaultAutoKill() const { return m_DefaultAutoKill; }
  void setDefaultAutoKill(bool v) { m_DefaultAutoKill = v; }
  LoopMode defaultLoopMode() const { return m_DefaultLoopMode; }
  void setDefaultLoopMode(LoopMode mode) { m_DefaultLoopMode = mode; }
  AutoPlay autoPlay() const { return m_AutoPlay; }
  void setAutoPlay(AutoPlay mode) { m_AutoPlay = mode; }
  LogBehaviour logBehaviour() const { return m_LogBehaviour; }
  void setLogBehaviour(LogBehaviour b) { m_LogBehaviour = b; }

 private:
  friend class Tween;
  using Core = tween_detail::TweenCore;

  static constexpr std::size_t kFirstBlock = 64;

  Core& Acquire(TweenType type);
  void Grow();
  // The step of a playing tweener in the middle of its only loop, written out for speed; false
  // when the tween needs the general step.
  bool FastStep(Core& core, float step);
  Tween HandleOf(Core& core) { return Tween(m_All[core.slot], core.id); }
  void EnsureHook();
  void Compact();
  void Release(Core& core);

  // Moves `core` to `elapsed` (time since play, delay included); `toEnd` completes it at the
  // end of its current loop even when it loops forever.
  void Goto(Core& core, float elapsed, bool toEnd = false);
  bool Begin(Core& core);
  void StepSequence(Core& seq, int loop, float time);
  void SequenceSpan(Core& seq, float from, float to, bool includeFrom);
  void Rewind(Core& core);
  float FullDuration(const Core& core) const;
  // Writes the value at eased progress e of loop `loop`; false when the target is gone.
  bool Apply(Core& core, float e, int loop);
  // Reads the start values; false when the target is gone.
  bool CaptureStart(Core& core);
  // Whether `core` has nothing left to drive: a tweener whose target is gone, or a sequence
  // holding tweens every one of which has nothing left to drive. Value tweens, callbacks and
  // intervals have no target to lose: a sequence made only of those never counts as gone.
  bool TargetsGone(const Core& core) const;
  // A tweener's target object is destroyed (false for value tweens, which have none).
  static bool TargetLost(const Core& core);
  // Kills a tween whose target is gone, and with it the outermost sequence around it that has
  // nothing left to drive, so that an endless sequence ends with its targets (quietly, as the
  // tween does: no completion or update callback runs).
  void KillLostTarget(Core& core);
  bool ReadCurrent(Core& core, float out[4]);
  void WriteValue(Core& core, const float v[4]);

  void Kill(Core& core, bool complete);
  void Complete(Core& core);
  void Restart(Core& core);
  void Warn(const char* text) const;
  // Runs a callback slot, logging a failure; false when the call killed or replaced `core`.
  bool Run(Core& core, std::function<void()> tween_detail::TweenExtras::*slot);
  void RunValue(Core& core, float value);
  void RunItem(tween_detail::SequenceItem& item);
  // Tween operations that need the engine.
  void From(Core& core);
  bool Add(Core& seq, Core& child, float at);
  bool Alive(const Core& core, std::uint64_t id) const { return core.id == id && !core.killed; }

  std::vector<std::shared_ptr<Core>> m_All;
  std::vector<Core*> m_Free;
  std::vector<Core*> m_Active;  // top-level tweens, in creation order
  std::uint64_t m_NextId = 1;
  bool m_Updating = false;
  bool m_NeedsCompact = false;
  std::shared_ptr<bool> m_HookInstalled;
  int m_HookId = 0;
  ScrambleRandom m_Random;

  float m_TimeScale = 1.0f;
  EaseType m_DefaultEase = kDefaultEase;
  bool m_DefaultAutoKill = true;
  LoopMode m_DefaultLoopMode = LoopMode::Restart;
  AutoPlay m_AutoPlay = AutoPlay::All;
  LogBehaviour m_LogBehaviour = LogBehaviour::Default;
};

}  // namespace engine
