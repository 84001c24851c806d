// The sequence half of the engine: a sequence moves its children to their own times and runs
// its callbacks as its time passes them, loop by loop, and ends once its tweens have all lost
// their targets.
#include <algorithm>

#include "engine/log/log.h"
#include "engine/tween/tween_engine.h"

namespace engine {

using tween_detail::TweenCore;

void TweenEngine::StepSequence(TweenCore& seq, int loop, float time) {
  const float d = seq.duration;
  const bool yoyo = seq.loopMode == LoopMode::Yoyo;
  const auto inLoop = [&](int k, float t) { return yoyo && (k & 1) != 0 ? d - t : t; };
  const std::uint64_t id = seq.id;
  if (loop != seq.x->seqLoop) {
    // Finish the loop it was in, then start the new one afresh.
    SequenceSpan(seq, inLoop(seq.x->seqLoop, seq.x->seqTime), inLoop(seq.x->seqLoop, d),
                 seq.x->seqFresh);
    if (!Alive(seq, id)) {
      return;
    }
    if (!yoyo) {
      for (auto it = seq.x->items.rbegin(); it != seq.x->items.rend(); ++it) {
        if (it->child != nullptr) {
          Rewind(*it->child);
        }
      }
    }
    seq.x->seqFresh = true;
    seq.x->seqLoop = loop;
    seq.x->seqTime = 0.0f;
  }
  SequenceSpan(seq, inLoop(loop, seq.x->seqTime), inLoop(loop, time), seq.x->seqFresh);
  seq.x->seqFresh = false;
  seq.x->seqTime = time;
}

void TweenEngine::SequenceSpan(TweenCore& seq, float from, float to, bool includeFrom) {
  const std::uint64_t id = seq.id;
  if (to >= from) {
    // Items are visited by index: a callback may add nothing (the sequence has started), but
    // it may kill the sequence, which ends the walk.
    for (std::size_t i = 0; i < seq.x->items.size() && Alive(seq, id); ++i) {
      auto& item = seq.x->items[i];
      if (item.child == nullptr) {
        const bool passed = (item.at > from || (includeFrom && item.at >= from)) && item.at <= to;
        if (passed && item.callback) {
          RunItem(item);
        }
        continue;
      }
      TweenCore& child = *item.child;
      if (child.killed || (to < item.at && !child.started)) {
        continue;
      }
      const float target = std::clamp(to - item.at, 0.0f, FullDuration(child));
      if (!child.started || target != child.elapsed ||
          (target >= FullDuration(child) && !child.complete)) {
        Goto(child, target);
      }
    }
    return;
  }
  for (std::size_t n = seq.x->items.size(); n > 0 && Alive(seq, id); --n) {
    auto& item = seq.x->items[n - 1];
    if (item.child == nullptr) {
      if (item.at < from && item.at >= to && item.callback) {
        RunItem(item);
      }
      continue;
    }
    TweenCore& child = *item.child;
    if (child.killed || !child.started) {
      continue;
    }
    Goto(child, std::clamp(to - item.at, 0.0f, FullDuration(child)));
  }
}

void TweenEngine::Rewind(TweenCore& c) {
  if (c.killed || !c.started) {
    return;
  }
  c.elapsed = 0.0f;
  c.complete = false;
  if (c.type == TweenType::Sequence) {
    for (auto it = c.x->items.rbegin(); it != c.x->items.rend(); ++it) {
      if (it->child != nullptr) {
        Rewind(*it->child);
      }
    }
    c.x->seqLoop = 0;
    c.x->seqTime = 0.0f;
    c.x->seqFresh = true;
    return;
  }
  if (!Apply(c, 0.0f, 0)) {
    KillLostTarget(c);
  }
}

bool TweenEngine::TargetsGone(const TweenCore& c) const {
  if (c.type != TweenType::Sequence) {
    return c.type == TweenType::Tweener && TargetLost(c);
  }
  bool anyTween = false;
  for (const auto& item : c.x->items) {
    if (item.child != nullptr) {
      if (!TargetsGone(*item.child)) {
        return false;
      }
      anyTween = true;
    }
  }
  return anyTween;
}

void TweenEngine::KillLostTarget(TweenCore& c) {
  // Killing the outermost sequence left with nothing to drive kills everything inside it, the
  // tween that lost its target included; a sequence that still drives something keeps going.
  TweenCore* gone = &c;
  for (TweenCore* p = c.parent; p != nullptr && !p->killed && TargetsGone(*p); p = p->parent) {
    gone = p;
  }
  if (m_LogBehaviour == LogBehaviour::Verbose) {
    log::Info(gone == &c ? "tween killed: its target was destroyed"
                         : "tween sequence killed: the targets of its tweens were destroyed");
  }
  Kill(*gone, false);
}

}  // namespace engine
