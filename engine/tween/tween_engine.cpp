#include "engine/tween/tween_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/base/object.h"
#include "engine/base/transform.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"

namespace engine {

using tween_detail::TweenCore;
using tween_detail::TweenExtras;

namespace {

// The tween engine of one engine context, made on first use. The context's end drops it
// while the frame driver still exists, so its hook goes cleanly.
struct TweenState {
  std::unique_ptr<TweenEngine> engine;
  void Shutdown() { engine.reset(); }
};

std::unique_ptr<TweenEngine>& CurrentSlot() {
  return CurrentState<TweenState>().engine;
}

// Lives inside the frame hook: when the frame driver drops its hooks (Runtime::Reset), the
// next tween created installs the hook again.
struct HookGuard {
  std::shared_ptr<bool> installed;
  HookGuard() = default;
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
  ~HookGuard() {
    if (installed) {
      *installed = false;
    }
  }
};

// Runs the callback in `slot` from a local copy's place (moved, not copied), so that it may
// replace itself or kill its tween while it runs; a failure becomes one exception line.
template <class F, class... A>
void CallSlot(TweenCore& c, F tween_detail::TweenExtras::*slot, A... args) {
  const std::uint64_t id = c.id;
  F fn = std::move(c.x->*slot);
  c.x->*slot = nullptr;
  try {
    fn(args...);
  } catch (...) {
    log::CurrentException("tween callback");
  }
  if (c.id == id && !(c.x->*slot)) {
    c.x->*slot = std::move(fn);
  }
}

}  // namespace

TweenEngine::TweenEngine() : m_HookInstalled(std::make_shared<bool>(false)) {}

TweenEngine::~TweenEngine() {
  if (*m_HookInstalled) {
    Runtime::RemoveHook(m_HookId);
  }
  // Handles that scripts still hold keep their cores; they must read as inactive and must not
  // keep callbacks (and what those captured) alive.
  for (const auto& core : m_All) {
    core->id = 0;
    core->engine = nullptr;
    core->x->onComplete = nullptr;
    core->x->onUpdate = nullptr;
    core->x->onFloat = nullptr;
    core->x->onInt = nullptr;
    core->x->items.clear();
  }
}

TweenEngine& TweenEngine::Current() {
  auto& slot = CurrentSlot();
  if (!slot) {
    slot = std::make_unique<TweenEngine>();
  }
  return *slot;
}

void TweenEngine::ResetCurrent() {
  auto& slot = CurrentSlot();
  slot.reset();
  slot = std::make_unique<TweenEngine>();
}

void TweenEngine::EnsureHook() {
  if (*m_HookInstalled) {
    return;
  }
  *m_HookInstalled = true;
  auto guard = std::make_shared<HookGuard>();
  guard->installed = m_HookInstalled;
  m_HookId = Runtime::AddHook(FramePhase::Tweens, [this, guard] {
    Update(static_cast<float>(Time::deltaTime()), static_cast<float>(Time::unscaledDeltaTime()));
  });
}

void TweenEngine::Grow() {
  // Cores come in blocks, side by side in memory (their extras in a block beside them), so that
  // stepping many tweens walks memory in order; each handle shares ownership of its block.
  struct Block {
    std::unique_ptr<TweenCore[]> cores;
    std::unique_ptr<tween_detail::TweenExtras[]> extras;
  };
  const std::size_t count = m_All.empty() ? kFirstBlock : m_All.size();
  auto block = std::make_shared<Block>();
  block->cores = std::make_unique<TweenCore[]>(count);
  block->extras = std::make_unique<tween_detail::TweenExtras[]>(count);
  m_All.reserve(m_All.size() + count);
  m_Free.reserve(m_Free.size() + count);
  for (std::size_t i = count; i > 0; --i) {
    TweenCore& core = block->cores[i - 1];
    core.engine = this;
    core.x = &block->extras[i - 1];
    core.slot = static_cast<std::uint32_t>(m_All.size() + i - 1);
    m_Free.push_back(&core);
  }
  for (std::size_t i = 0; i < count; ++i) {
    m_All.emplace_back(block, &block->cores[i]);
  }
}

TweenCore& TweenEngine::Acquire(TweenType type) {
  TweenCore* c = nullptr;
  if (m_Free.empty()) {
    Grow();
  }
  {
    c = m_Free.back();
    m_Free.pop_back();
  }
  c->id = m_NextId++;
  c->type = type;
  c->ease = m_DefaultEase;
  c->autoKill = m_DefaultAutoKill;
  c->loopMode = m_DefaultLoopMode;
  const bool isSequence = type == TweenType::Sequence;
  c->playing = m_AutoPlay == AutoPlay::All ||
               (isSequence ? m_AutoPlay == AutoPlay::Sequences : m_AutoPlay == AutoPlay::Tweeners);
  m_Active.push_back(c);
  EnsureHook();
  return *c;
}

Tween TweenEngine::NewTweener(tween_detail::Property property, Handle target, float duration) {
  TweenCore& c = Acquire(TweenType::Tweener);
  c.property = property;
  c.target = target;
  c.duration = std::max(0.0f, duration);
  return HandleOf(c);
}

Tween TweenEngine::NewSequence() {
  TweenCore& c = Acquire(TweenType::Sequence);
  return HandleOf(c);
}

void TweenEngine::Release(TweenCore& c) {
  for (auto& item : c.x->items) {
    if (item.child != nullptr) {
      Release(*item.child);
    }
  }
  c.id = 0;
  c.type = TweenType::Tweener;
  c.property = tween_detail::Property::None;
  c.fast = tween_detail::FastKind::None;
  c.target = {};
  c.floatRef = nullptr;
  c.duration = 0.0f;
  c.delay = 0.0f;
  c.loops = 1;
  c.overshoot = kDefaultOvershoot;
  c.period = 0.0f;
  c.timeScale = 1.0f;
  c.updateType = UpdateType::Normal;
  c.x->axis = AxisConstraint::None;
  c.x->rotateMode = RotateMode::Fast;
  c.x->pathMode = PathMode::Full3D;
  c.x->scramble = ScrambleMode::None;
  c.x->richText = false;
  c.elapsed = 0.0f;
  c.playing = false;
  c.started = false;
  c.complete = false;
  c.killed = false;
  c.reversed = false;
  c.parent = nullptr;
  std::fill(std::begin(c.from), std::end(c.from), 0.0f);
  std::fill(std::begin(c.to), std::end(c.to), 0.0f);
  std::fill(std::begin(c.x->endValue), std::end(c.x->endValue), 0.0f);
  c.x->fromText.clear();
  c.x->toText.clear();
  c.x->textBuffer.clear();
  c.x->scrambleChars.clear();
  c.x->path.Clear();
  c.x->items.clear();
  c.x->seqLoop = 0;
  c.x->seqTime = 0.0f;
  c.x->seqFresh = true;
  c.x->onComplete = nullptr;
  c.x->onUpdate = nullptr;
  c.hasUpdateCallback = false;
  c.x->onFloat = nullptr;
  c.x->onInt = nullptr;
  m_Free.push_back(&c);
}

void TweenEngine::Compact() {
  if (!m_NeedsCompact || m_Updating) {
    return;
  }
  m_NeedsCompact = false;
  std::size_t kept = 0;
  for (TweenCore* c : m_Active) {
    if (c->parent != nullptr) {
      continue;  // a sequence owns it now
    }
    if (c->killed) {
      Release(*c);
      continue;
    }
    m_Active[kept++] = c;
  }
  m_Active.resize(kept);
}

namespace {

// Whether FastStep may step `c` as it stands, and how it writes its value. Only a playing
// top-level tweener in its one loop, past its delay and without an update callback qualifies.
tween_detail::FastKind FastKindOf(const TweenCore& c) {
  using tween_detail::FastKind;
  using tween_detail::Property;
  if (c.killed || !c.playing || c.parent != nullptr || c.type != TweenType::Tweener || !c.started ||
      c.hasUpdateCallback || c.loops != 1) {
    return FastKind::None;
  }
  switch (c.property) {
    case Property::FloatRef:
      return FastKind::FloatRef;
    case Property::Position:
      return FastKind::Position;
    case Property::LocalPosition:
      return FastKind::LocalPosition;
    case Property::LocalScale:
      return FastKind::LocalScale;
    default:
      return FastKind::None;
  }
}

// Asks the memory for the transform a fast tween moves while the tweens before it are stepped:
// with many tweens, the transforms are what the step waits for (the cores come in order, the
// objects they move do not).
inline void PrefetchTarget(const TweenCore& c) {
  using tween_detail::FastKind;
  if (c.fast == FastKind::None || c.fast == FastKind::FloatRef) {
    return;
  }
  if (const Object* o = ResolveHandle(c.target)) {
    const auto* bytes = reinterpret_cast<const char*>(o);
    for (std::size_t at = 0; at < sizeof(Transform); at += 64) {
      __builtin_prefetch(bytes + at, 1);
    }
  }
}

}  // namespace

// Inlined into the step's loop: a call per tween costs about as much as the step itself.
[[gnu::always_inline]] inline bool TweenEngine::FastStep(TweenCore& c, float step) {
  using tween_detail::FastKind;
  const float local = c.elapsed + step - c.delay;
  if (c.fast == FastKind::None || !(local >= 0.0f && local < c.duration)) {
    return false;  // completes (or is still waiting): the general step
  }
  const float e = Ease(c.ease, local / c.duration, c.overshoot, c.period);
  const auto at = [&](int i) { return c.from[i] + (c.to[i] - c.from[i]) * e; };
  if (c.fast == FastKind::FloatRef) {
    *c.floatRef = at(0);
  } else {
    Object* o = ResolveHandle(c.target);
    if (o == nullptr || o->isDestroyed()) {
      return false;  // gone: the general step kills it
    }
    auto* t = static_cast<Transform*>(o);
    const Vector3 v{at(0), at(1), at(2)};
    if (c.fast == FastKind::LocalPosition) {
      t->setLocalPosition(v);
    } else if (c.fast == FastKind::Position) {
      t->setPosition(v);
    } else {
      t->setLocalScale(v);
    }
  }
  c.elapsed += step;
  return true;
}

void TweenEngine::Update(float dt, float unscaledDt) {
  if (m_Updating) {
    return;  // a callback asked for a step inside the step
  }
  Compact();
  m_Updating = true;
  // Read once: a float tween writes through a float pointer, which the compiler must assume
  // could be any float, these included.
  const float scaled = dt * m_TimeScale;
  const float unscaled = unscaledDt * m_TimeScale;
  const std::size_t count = m_Active.size();  // tweens started meanwhile move next frame
  constexpr std::size_t kPrefetchAhead = 16;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kPrefetchAhead < count) {
      PrefetchTarget(*m_Active[i + kPrefetchAhead]);
    }
    TweenCore& c = *m_Active[i];
    const float step = (c.updateType == UpdateType::Unscaled ? unscaled : scaled) * c.timeScale;
    // A tween the step found fit for the fast path last time is playing and top-level (see
    // FastKindOf): only its clock and its target are left to check.
    if (c.fast != tween_detail::FastKind::None && FastStep(c, step)) {
      continue;
    }
    if (c.killed || !c.playing || c.parent != nullptr) {
      continue;
    }
    c.fast = FastKindOf(c);
    if (!FastStep(c, step)) {
      Goto(c, c.elapsed + step);
      c.fast = FastKindOf(c);  // as the step and its callbacks left it
    }
  }
  m_Updating = false;
  Compact();
}

float TweenEngine::FullDuration(const TweenCore& c) const {
  return c.delay + c.duration * static_cast<float>(c.loops < 0 ? 1 : std::max(1, c.loops));
}

bool TweenEngine::Begin(TweenCore& c) {
  c.started = true;
  if (c.type == TweenType::Tweener && !CaptureStart(c)) {
    KillLostTarget(c);
    return false;
  }
  return true;
}

void TweenEngine::Goto(TweenCore& c, float elapsed, bool toEnd) {
  if (c.killed) {
    return;
  }
  c.fast = tween_detail::FastKind::None;  // it may complete, stop or start a loop
  const std::uint64_t id = c.id;
  c.elapsed = std::max(0.0f, elapsed);
  if (!toEnd && !c.started && c.elapsed < c.delay) {
    return;
  }
  if (!c.started && !Begin(c)) {
    return;
  }
  const float local = std::max(0.0f, c.elapsed - c.delay);
  const float d = c.duration;
  const int total = c.loops < 0 ? INT_MAX : std::max(1, c.loops);
  int loop = 0;
  float time = 0.0f;
  bool done = false;
  if (toEnd) {
    loop = c.loops < 0 ? (d > 0.0f ? static_cast<int>(local / d) : 0) : total - 1;
    time = d;
    done = true;
    c.elapsed = c.delay + d * static_cast<float>(loop + 1);
  } else if (d <= 0.0f) {
    loop = c.loops < 0 ? 0 : total - 1;
    done = c.loops >= 0;
  } else {
    const float loopsDone = std::floor(local / d);
    if (loopsDone >= static_cast<float>(total)) {
      loop = total - 1;
      time = d;
      done = true;
    } else {
      loop = static_cast<int>(loopsDone);
      time = local - loopsDone * d;
    }
  }
  if (!done) {
    c.complete = false;
  }
  if (c.type == TweenType::Sequence) {
    StepSequence(c, loop, time);
  } else {
    float t = d > 0.0f ? time / d : 1.0f;
    if (c.loopMode == LoopMode::Yoyo && (loop & 1) != 0) {
      t = 1.0f - t;
    }
    if (!Apply(c, Ease(c.ease, t, c.overshoot, c.period), loop)) {
      KillLostTarget(c);
      return;
    }
  }
  if (!Alive(c, id)) {
    return;
  }
  if (c.x->onUpdate && !Run(c, &TweenExtras::onUpdate)) {
    return;
  }
  if (!done || c.complete) {
    return;  // still running, or completed meanwhile (a callback completed it)
  }
  c.complete = true;
  c.playing = false;
  if (c.x->onComplete && !Run(c, &TweenExtras::onComplete)) {
    return;
  }
  if (c.complete && c.autoKill && c.parent == nullptr) {
    Kill(c, false);
  }
}

void TweenEngine::Kill(TweenCore& c, bool complete) {
  if (c.killed) {
    return;
  }
  if (complete && !c.complete) {
    const std::uint64_t id = c.id;
    Goto(c, c.elapsed, true);
    if (!Alive(c, id)) {
      return;
    }
  }
  c.killed = true;
  c.playing = false;
  c.fast = tween_detail::FastKind::None;
  for (auto& item : c.x->items) {
    if (item.child != nullptr) {
      Kill(*item.child, false);
    }
  }
  m_NeedsCompact = true;
}

void TweenEngine::Complete(TweenCore& c) {
  if (c.killed || c.complete) {
    return;
  }
  Goto(c, c.elapsed, true);
}

void TweenEngine::Restart(TweenCore& c) {
  if (c.killed) {
    return;
  }
  Rewind(c);
  c.fast = tween_detail::FastKind::None;
  c.elapsed = 0.0f;
  c.complete = false;
  c.playing = true;
}

int TweenEngine::KillAll(bool complete) {
  int count = 0;
  for (std::size_t i = 0; i < m_Active.size(); ++i) {
    TweenCore& c = *m_Active[i];
    if (!c.killed && c.parent == nullptr) {
      Kill(c, complete);
      ++count;
    }
  }
  return count;
}

int TweenEngine::CompleteAll() {
  int count = 0;
  for (std::size_t i = 0; i < m_Active.size(); ++i) {
    TweenCore& c = *m_Active[i];
    if (!c.killed && !c.complete && c.parent == nullptr) {
      Complete(c);
      ++count;
    }
  }
  return count;
}

int TweenEngine::PauseAll() {
  int count = 0;
  for (TweenCore* c : m_Active) {
    if (!c->killed && c->playing && c->parent == nullptr) {
      c->playing = false;
      c->fast = tween_detail::FastKind::None;
      ++count;
    }
  }
  return count;
}

int TweenEngine::PlayAll() {
  int count = 0;
  for (TweenCore* c : m_Active) {
    if (!c->killed && !c->playing && !c->complete && c->parent == nullptr) {
      c->playing = true;
      ++count;
    }
  }
  return count;
}

int TweenEngine::activeCount() const {
  int count = 0;
  for (const TweenCore* c : m_Active) {
    count += (!c->killed && c->parent == nullptr) ? 1 : 0;
  }
  return count;
}

void TweenEngine::Warn(const char* text) const {
  if (m_LogBehaviour != LogBehaviour::ErrorsOnly) {
    log::Warning(text);
  }
}

bool TweenEngine::Run(TweenCore& c, std::function<void()> tween_detail::TweenExtras::*slot) {
  const std::uint64_t id = c.id;
  CallSlot(c, slot);
  return Alive(c, id);
}

void TweenEngine::RunItem(tween_detail::SequenceItem& item) {
  std::function<void()> fn = std::move(item.callback);
  item.callback = nullptr;
  try {
    fn();
  } catch (...) {
    log::CurrentException("tween callback");
  }
  if (!item.callback) {
    item.callback = std::move(fn);
  }
}

void TweenEngine::RunValue(TweenCore& c, float value) {
  if (c.property == tween_detail::Property::VirtualInt) {
    CallSlot(c, &TweenExtras::onInt, static_cast<int>(std::lround(value)));
  } else {
    CallSlot(c, &TweenExtras::onFloat, value);
  }
}

}  // namespace engine
