// Tween: a handle to one running tween or sequence of the tween engine. Copies refer to the
// same tween. Tweens are pooled and reused, so a handle remembers which use of its pooled core
// it was made for: once that tween has been killed (or auto-killed on completion), the handle
// reads as inactive and every call on it does nothing. A handle keeps the core's memory, never
// the tween, alive.
//
//   Tween t = tweens::LocalMove(transform, {0, 5, 0}, 0.5f);
//   t.SetEase(EaseType::OutBack).SetDelay(0.2f).OnComplete([] { ... });
//
// Settings take effect from the next step; From() and the start values are taken at once or
// when the tween starts (after its delay). Sequence operations (Append ...) only work on a
// sequence that has not started, and only take tweens that have not started and belong to no
// other sequence; otherwise they do nothing (with a warning in the log).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/tween/ease.h"
#include "engine/tween/tween_types.h"

namespace engine {

class Tween;

namespace tween_detail {
struct TweenCore;
// The core a live handle refers to (nullptr for an inactive one), for the tween factories.
TweenCore* CoreOf(const Tween& tween);
}  // namespace tween_detail

class Tween {
 public:
  Tween() = default;

  // Created and not killed yet (a completed tween with auto-kill off is still active).
  bool IsActive() const { return Live() != nullptr; }
  bool IsPlaying() const;
  bool IsComplete() const;
  TweenType type() const;
  // Time since it began playing, delay included.
  float elapsed() const;
  // One loop, without the delay.
  float duration() const;
  float delay() const;
  int loops() const;
  LoopMode loopMode() const;
  EaseType ease() const;
  float timeScale() const;
  bool autoKill() const;

  Tween& SetEase(EaseType ease, float overshootOrAmplitude = kDefaultOvershoot,
                 float period = 0.0f);
  Tween& SetDelay(float seconds);
  // loops -1: endless; 0 counts as 1.
  Tween& SetLoops(int loops, LoopMode mode = LoopMode::Restart);
  Tween& SetAutoKill(bool autoKill);
  Tween& SetUpdate(UpdateType type);
  Tween& SetTimeScale(float scale);
  // Vector tweens: only this axis moves.
  Tween& SetAxis(AxisConstraint axis);
  // Text tweens: what stands for characters not typed yet; `chars` for ScrambleMode::Custom.
  Tween& SetScramble(ScrambleMode mode, std::string chars = {});
  Tween& SetRichText(bool richText);
  // Path tweens: which axes the path moves.
  Tween& SetPathMode(PathMode mode);
  // Turns a tweener around before it starts: the target jumps to the end value now and the
  // tween runs back to the value it had.
  Tween& From();
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnUpdate(std::function<void()> callback);

  // Stops it for good; with complete, it first jumps to its end (completion callback included).
  void Kill(bool complete = false);
  // Jumps to the end of its last loop (the end of the current loop when endless) and completes.
  void Complete();
  void Pause();
  void Play();
  // Back to its start (values included) and playing, delay and all.
  void Restart();

  // ---- sequences ----
  Tween& Append(const Tween& tween);
  Tween& Insert(float at, const Tween& tween);
  Tween& AppendInterval(float seconds);
  // Moves everything already in the sequence later by `seconds`.
  Tween& PrependInterval(float seconds);
  Tween& AppendCallback(std::function<void()> callback);
  Tween& InsertCallback(float at, std::function<void()> callback);

  // The same use of the same tween.
  friend bool operator==(const Tween& a, const Tween& b) {
    return a.m_Core == b.m_Core && a.m_Id == b.m_Id;
  }

 private:
  friend class TweenEngine;
  friend tween_detail::TweenCore* tween_detail::CoreOf(const Tween& tween);
  Tween(std::shared_ptr<tween_detail::TweenCore> core, std::uint64_t id)
      : m_Core(std::move(core)), m_Id(id) {}
  tween_detail::TweenCore* Live() const;

  std::shared_ptr<tween_detail::TweenCore> m_Core;
  std::uint64_t m_Id = 0;
};

}  // namespace engine
