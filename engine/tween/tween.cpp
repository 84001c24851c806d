/*
 * Implements the tween handle, plus the two engine operations that join a tween to a sequence and
 * turn one around. Handle calls first resolve their core through Live(); for a stale handle,
 * setters change nothing but still return *this, and getters give a fixed fallback. Plain settings
 * are written straight into the core or its extras, while kills, completions, restarts, reversals
 * and joins go to the engine that owns the core. Sequences can be edited only until they start.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <utility>

#include "engine/base/transform.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/text.h"

namespace engine {

using tween_detail::Property;
using tween_detail::TweenCore;

tween_detail::TweenCore* tween_detail::CoreOf(const Tween& tween) {
  return tween.Live();
}

// The shared pointer keeps the memory readable, and the id tells whether it still holds the same
// tween: a handle made for use 7 gets nullptr once the core is on use 8. Although const, this
// writes to the core, so even a getter drops the fast path.
TweenCore* Tween::Live() const {
  TweenCore* c = m_Core.get();
  if (c == nullptr || m_Id == 0 || c->id != m_Id || c->killed) {
    return nullptr;
  }
  // The caller may change the tween: the step works out again whether its fast path fits.
  c->fast = tween_detail::FastKind::None;
  return c;
}

bool Tween::IsPlaying() const {
  const TweenCore* c = Live();
  return c != nullptr && c->playing;
}
bool Tween::IsComplete() const {
  const TweenCore* c = Live();
  return c != nullptr && c->complete;
}
// An inactive handle reads as a Tweener, so check IsActive() before relying on the type.
TweenType Tween::type() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->type : TweenType::Tweener;
}
float Tween::elapsed() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->elapsed : 0.0f;
}
float Tween::duration() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->duration : 0.0f;
}
float Tween::delay() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->delay : 0.0f;
}
int Tween::loops() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->loops : 0;
}
LoopMode Tween::loopMode() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->loopMode : LoopMode::Restart;
}
EaseType Tween::ease() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->ease : EaseType::Unset;
}
float Tween::timeScale() const {
  const TweenCore* c = Live();
  return c != nullptr ? c->timeScale : 0.0f;
}
bool Tween::autoKill() const {
  const TweenCore* c = Live();
  return c != nullptr && c->autoKill;
}

Tween& Tween::SetEase(EaseType ease, float overshootOrAmplitude, float period) {
  if (TweenCore* c = Live()) {
    // Unset is resolved now, so a later change of the engine default does not reach this tween.
    c->ease = ease == EaseType::Unset ? c->engine->defaultEase() : ease;
    c->overshoot = overshootOrAmplitude;
    c->period = period;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (TweenCore* c = Live()) {
    c->delay = std::max(0.0f, seconds);
  }
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopMode mode) {
  if (TweenCore* c = Live()) {
    // For example, -5 becomes -1 (endless), 0 becomes 1 and 3 stays 3.
    c->loops = loops < 0 ? -1 : std::max(1, loops);
    c->loopMode = mode;
  }
  return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
  if (TweenCore* c = Live()) {
    c->autoKill = autoKill;
  }
  return *this;
}
Tween& Tween::SetUpdate(UpdateType type) {
  if (TweenCore* c = Live()) {
    c->updateType = type;
  }
  return *this;
}
Tween& Tween::SetTimeScale(float scale) {
  if (TweenCore* c = Live()) {
    c->timeScale = std::max(0.0f, scale);
  }
  return *this;
}
Tween& Tween::SetAxis(AxisConstraint axis) {
  if (TweenCore* c = Live()) {
    // From() reads the axis when it swaps the values, so the axis must be set before it.
    c->x->axis = axis;
  }
  return *this;
}
Tween& Tween::SetScramble(ScrambleMode mode, std::string chars) {
  if (TweenCore* c = Live()) {
    c->x->scramble = mode;
    c->x->scrambleChars = std::move(chars);
  }
  return *this;
}
Tween& Tween::SetRichText(bool richText) {
  if (TweenCore* c = Live()) {
    c->x->richText = richText;
  }
  return *this;
}
Tween& Tween::SetPathMode(PathMode mode) {
  if (TweenCore* c = Live()) {
    c->x->pathMode = mode;
  }
  return *this;
}
Tween& Tween::From() {
  if (TweenCore* c = Live()) {
    c->engine->From(*c);
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (TweenCore* c = Live()) {
    c->x->onComplete = std::move(callback);
  }
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (TweenCore* c = Live()) {
    // Set before the move, because a moved-from std::function has an unspecified state.
    c->hasUpdateCallback = static_cast<bool>(callback);
    c->x->onUpdate = std::move(callback);
  }
  return *this;
}

void Tween::Kill(bool complete) {
  if (TweenCore* c = Live()) {
    c->engine->Kill(*c, complete);
  }
}
void Tween::Complete() {
  if (TweenCore* c = Live()) {
    c->engine->Complete(*c);
  }
}
void Tween::Pause() {
  if (TweenCore* c = Live()) {
    c->playing = false;
  }
}
void Tween::Play() {
  // A completed tween stays stopped here; Restart() runs it again.
  if (TweenCore* c = Live(); c != nullptr && !c->complete) {
    c->playing = true;
  }
}
void Tween::Restart() {
  if (TweenCore* c = Live()) {
    c->engine->Restart(*c);
  }
}

Tween& Tween::Append(const Tween& tween) {
  if (TweenCore* c = Live()) {
    if (TweenCore* child = tween.Live()) {
      // The current duration is the sequence's end: a child of full length 2 appended to a
      // sequence of 3 starts at 3 and extends it to 5.
      c->engine->Add(*c, *child, c->duration);
    }
  }
  return *this;
}
Tween& Tween::Insert(float at, const Tween& tween) {
  if (TweenCore* c = Live()) {
    if (TweenCore* child = tween.Live()) {
      c->engine->Add(*c, *child, std::max(0.0f, at));
    }
  }
  return *this;
}
Tween& Tween::AppendInterval(float seconds) {
  if (TweenCore* c = Live(); c != nullptr && c->type == TweenType::Sequence && !c->started) {
    // No item is stored; only the end moves, and that is where the next Append lands.
    c->duration += std::max(0.0f, seconds);
  }
  return *this;
}
Tween& Tween::PrependInterval(float seconds) {
  if (TweenCore* c = Live(); c != nullptr && c->type == TweenType::Sequence && !c->started) {
    const float shift = std::max(0.0f, seconds);
    // Prepending 2 moves items at 0 and 1.5 to 2 and 3.5, and a duration of 3 becomes 5.
    for (auto& item : c->x->items) {
      item.at += shift;
    }
    c->duration += shift;
  }
  return *this;
}
Tween& Tween::AppendCallback(std::function<void()> callback) {
  if (TweenCore* c = Live(); c != nullptr && c->type == TweenType::Sequence && !c->started) {
    // A null child marks a callback entry. It adds no length, so a tween appended next starts at
    // the same time.
    c->x->items.push_back({c->duration, nullptr, std::move(callback)});
  }
  return *this;
}
Tween& Tween::InsertCallback(float at, std::function<void()> callback) {
  if (TweenCore* c = Live(); c != nullptr && c->type == TweenType::Sequence && !c->started) {
    const float when = std::max(0.0f, at);
    c->x->items.push_back({when, nullptr, std::move(callback)});
    // A callback past the end extends the sequence to reach it: at 4, a duration of 3 becomes 4.
    c->duration = std::max(c->duration, when);
  }
  return *this;
}

bool TweenEngine::Add(TweenCore& seq, TweenCore& child, float at) {
  // Walks up from seq to refuse a child that already contains it. If A holds B, adding A to B
  // finds A as B's parent; accepting it would close a loop of owners.
  bool cycle = &seq == &child;
  for (const TweenCore* p = seq.parent; p != nullptr && !cycle; p = p->parent) {
    cycle = p == &child;
  }
  if (seq.type != TweenType::Sequence || seq.started || child.started || child.parent != nullptr ||
      cycle) {
    Warn(
        "tween: only a sequence that has not started takes a tween, and only one that has not "
        "started and belongs to no other sequence");
    return false;
  }
  child.parent = &seq;
  child.playing = false;
  child.fast = tween_detail::FastKind::None;
  seq.x->items.push_back({at, &child, nullptr});
  // The child is measured once, here, so settle its length before adding it. The sequence grows
  // only if the child ends later than everything else.
  seq.duration = std::max(seq.duration, at + FullDuration(child));
  m_NeedsCompact = true;  // the sequence owns it now; the frame no longer steps it
  return true;
}

// The reversed flag makes a second call do nothing; another swap would lose the value the target
// had. Sequences and path tweens are left alone.
void TweenEngine::From(TweenCore& c) {
  if (c.type != TweenType::Tweener || c.started || c.reversed || c.property == Property::None ||
      c.property == Property::PathPosition || c.property == Property::PathLocalPosition) {
    return;
  }
  c.reversed = true;
  switch (c.property) {
    case Property::VirtualFloat:
    case Property::VirtualInt:
      // Value tweens carry their own start: 0 to 10 becomes 10 to 0, and the callback gets 10 at
      // once.
      std::swap(c.from, c.x->endValue);
      std::copy(std::begin(c.x->endValue), std::end(c.x->endValue), c.to);
      RunValue(c, c.from[0]);
      return;
    case Property::Text: {
      // The given text shows now and the tween types the current one back in.
      Object* o = ResolveHandle(c.target);
      if (o != nullptr && !o->isDestroyed()) {
        auto* text = static_cast<Text*>(o);
        // The swap must come first, or the given text would be overwritten by the one now shown.
        c.x->fromText.swap(c.x->toText);
        c.x->toText = text->text();
        text->setText(c.x->fromText);
      }
      return;
    }
    default:
      break;
  }
  float current[4] = {};
  if (!ReadCurrent(c, current)) {
    return;  // the target is gone; the first step kills the tween
  }
  if (c.property == Property::Rotation || c.property == Property::LocalRotation) {
    const Quaternion now{current[0], current[1], current[2], current[3]};
    if (c.x->rotateMode == RotateMode::Beyond360) {
      const Vector3 e = now.EulerAngles();
      // Kept as angles, since a quaternion cannot hold more than a full turn: 720 stays 720.
      std::copy(std::begin(c.x->endValue), std::end(c.x->endValue), c.from);
      c.to[0] = e.x;
      c.to[1] = e.y;
      c.to[2] = e.z;
    } else {
      c.x->rotateMode = RotateMode::Fast;
      Quaternion start = Quaternion::Euler({c.x->endValue[0], c.x->endValue[1], c.x->endValue[2]});
      Quaternion end = now;
      // q and -q are the same rotation, but a negative dot product would send the interpolation
      // the long way round.
      if (Quaternion::Dot(start, end) < 0.0f) {
        end = {-end.x, -end.y, -end.z, -end.w};
      }
      c.from[0] = start.x;
      c.from[1] = start.y;
      c.from[2] = start.z;
      c.from[3] = start.w;
      c.to[0] = end.x;
      c.to[1] = end.y;
      c.to[2] = end.z;
      c.to[3] = end.w;
    }
    Apply(c, 0.0f, 0);
    return;
  }
  std::copy(std::begin(c.x->endValue), std::end(c.x->endValue), c.from);
  std::copy(std::begin(current), std::end(current), c.to);
  if (c.x->axis != AxisConstraint::None) {
    const int keep = c.x->axis == AxisConstraint::X ? 0 : c.x->axis == AxisConstraint::Y ? 1 : 2;
    // The other axes start at their end values and so stand still: from (9, 9, 9) to (1, 2, 3)
    // with axis Y starts at (1, 9, 3).
    for (int i = 0; i < 3; ++i) {
      if (i != keep) {
        c.from[i] = c.to[i];
      }
    }
  }
  WriteValue(c, c.from);
}

}  // namespace engine
