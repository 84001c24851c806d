/*
 * Plays one named state at a time: each frame it advances the state's time, samples its clip, and
 * sends the events passed on the way. The states are built on demand from the controller and
 * merged with those added in code. Step stores the new time and pose before it sends events, so
 * handlers see the result of the step. A handler may change what plays; m_PlayCount rises whenever
 * the current state is set, replaced or dropped, and that tells a running Step to stop sending.
 */
#include "engine/animation/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_field.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"

namespace engine {
namespace {

// Whole passes of a looping clip whose events one step sends at most; a huge frame time over a
// tiny clip must not send events without end.
constexpr int kMaxPassesPerStep = 3;

// Clip time of `t` within one pass of a looping clip of length `len` (> 0).
double Wrap(double t, double len) {
  // fmod keeps the sign of t, so a negative time is shifted up by one length: for a length of 2,
  // -0.5 becomes 1.5 and 5 becomes 1.
  double r = std::fmod(t, len);
  return r < 0 ? r + len : r;
}

}  // namespace

void Animator::setController(std::shared_ptr<AnimatorController> controller) {
  m_Controller = std::move(controller);
  // The states are rebuilt at the next lookup. Nothing plays after this until Play is called, by
  // Start or by other code.
  m_StatesBuilt = false;
  m_Current.reset();
  m_Playing = false;
  ++m_PlayCount;
}

void Animator::setSpeed(float speed) {
  if (std::isfinite(speed)) {
    m_Speed = speed;
  }
}

void Animator::BuildStates() {
  if (m_StatesBuilt) {
    return;
  }
  m_StatesBuilt = true;
  // States added in code stay; the controller's come first, unless code replaced them.
  std::vector<std::shared_ptr<AnimationState>> added;
  for (auto& s : m_States) {
    if (s->m_Added) {
      // Moving leaves an empty pointer in m_States, which is harmless only because the list is
      // cleared right after the loop.
      added.push_back(std::move(s));
    }
  }
  m_States.clear();
  if (m_Controller) {
    for (const AnimatorControllerState& s : m_Controller->states()) {
      const bool replaced = std::any_of(added.begin(), added.end(),
                                        [&](const auto& a) { return a->name() == s.name; });
      if (!replaced) {
        m_States.push_back(std::make_shared<AnimationState>(s.name, s.clip, s.speed));
      }
    }
  }
  for (auto& a : added) {
    m_States.push_back(std::move(a));
  }
}

std::shared_ptr<AnimationState> Animator::GetState(std::string_view name) const {
  // The list is built lazily, so even this const lookup may have to fill it.
  const_cast<Animator*>(this)->BuildStates();
  for (const auto& s : m_States) {
    if (s->name() == name) {
      return s;
    }
  }
  return nullptr;
}

std::vector<std::string> Animator::stateNames() const {
  const_cast<Animator*>(this)->BuildStates();
  std::vector<std::string> names;
  for (const auto& s : m_States) {
    names.push_back(s->name());
  }
  return names;
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
  std::shared_ptr<AnimationState> state = GetState(stateName);
  // An unknown name changes nothing: the state that was playing goes on.
  if (!state) {
    log::Warning(fmt::format("Animator '{}': no state named '{}'", name(), stateName));
    return false;
  }
  m_Current = std::move(state);
  // Zeroed first because setNormalizedTime ignores a result that is not finite, which would leave
  // the old time in place. With 0.5 and a clip of 2 s, play starts at 1 s.
  m_Current->m_Time = 0.0;
  m_Current->setNormalizedTime(std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
  m_Playing = true;
  ++m_PlayCount;
  return true;
}

void Animator::Stop() {
  m_Current.reset();
  m_Playing = false;
  ++m_PlayCount;
}

void Animator::AddClip(std::shared_ptr<AnimationClip> clip, std::string stateName) {
  BuildStates();
  auto state = std::make_shared<AnimationState>(std::move(stateName), std::move(clip), 1.0f);
  state->m_Added = true;
  for (auto& s : m_States) {
    if (s->name() == state->name()) {
      // Replacing the current state makes the new one current at time 0, without changing whether
      // the animator is playing. The check has to come before the slot is overwritten.
      if (m_Current == s) {
        m_Current = state;
        ++m_PlayCount;
      }
      s = std::move(state);
      return;
    }
  }
  m_States.push_back(std::move(state));
}

bool Animator::IsPlaying(std::string_view stateName) const {
  return isPlaying() && m_Current->name() == stateName;
}

void Animator::Start() {
  BuildStates();
  // A state chosen by Play before Start is kept instead of the default one.
  if (!m_Current && m_Controller && !m_Controller->defaultState().empty()) {
    Play(m_Controller->defaultState());
  }
}

void Animator::Update() {
  Step(static_cast<float>(Time::deltaTime()));
}

void Animator::Step(float dt) {
  if (!m_Current || !m_Playing) {
    return;
  }
  // Held here: an event's handler may replace the states.
  const std::shared_ptr<AnimationState> hold = m_Current;
  AnimationState& s = *hold;
  const std::shared_ptr<AnimationClip> clip = s.m_Clip;
  // A negative product plays backwards: 0.02 s at speeds 2 and -1.5 moves the time by -0.06 s.
  double step = static_cast<double>(dt) * m_Speed * s.m_Speed;
  if (!std::isfinite(step)) {
    step = 0.0;
  }
  const double from = s.m_Time;
  const double to = from + step;
  // Without a clip the time still advances, but nothing is sampled or sent and the state does not
  // end by itself.
  if (!clip) {
    s.m_Time = to;
    return;
  }
  // Sampling with channels from an older curve list would follow stale pointers, so the version is
  // compared on every step.
  if (!s.m_Bound || s.m_BoundVersion != clip->curvesVersion()) {
    s.Bind(transform());
  }
  const double len = clip->length();
  const std::uint32_t play = m_PlayCount;

  if (s.loop()) {
    // Stored before any event goes out, so a time set by a handler is not overwritten.
    s.m_Time = to;
    s.Sample(static_cast<float>(Wrap(to, len)));
    double at = Wrap(from, len);
    double left = std::abs(step);
    // Walks the step in windows that end at the clip's ends. With length 1, a start at 0.75 and a
    // step of 0.5, it sends 0.75 to 1, then 0 to 0.25. At most four windows run, the first often
    // partial; events beyond them are dropped, though the pose is still that of the full step.
    for (int pass = 0; left > 0 && pass <= kMaxPassesPerStep; ++pass) {
      if (step > 0) {
        const double room = len - at;
        if (left < room) {
          SendEvents(*clip, static_cast<float>(at), static_cast<float>(at + left), false);
          break;
        }
        // The end of a pass is inclusive: an event at the clip's length is sent before it
        // starts over.
        if (!SendEvents(*clip, static_cast<float>(at), static_cast<float>(len), true)) {
          break;
        }
        left -= room;
        at = 0.0;
      } else {
        // Going backwards from 0 means starting at the clip's end, a full length away.
        const double room = at > 0 ? at : len;
        const double top = at > 0 ? at : len;
        if (left < room) {
          SendBackwards(*clip, static_cast<float>(top), static_cast<float>(top - left));
          break;
        }
        // The lower bound is exclusive, so -1 lets an event at time 0 through.
        if (!SendBackwards(*clip, static_cast<float>(top), -1.0f)) {
          break;
        }
        left -= room;
        at = len;
      }
    }
    return;
  }

  double clamped = std::clamp(to, 0.0, len);
  // A clip of length 0 ends on its first step, as the clamped time is already at the limit.
  const bool ended = step >= 0 ? clamped >= len : clamped <= 0.0;
  s.m_Time = clamped;
  s.Sample(static_cast<float>(clamped));
  bool still = true;
  if (step >= 0) {
    // The last step includes its upper bound, so an event placed exactly at the clip's length is
    // still sent.
    still = SendEvents(*clip, static_cast<float>(from), static_cast<float>(clamped), ended);
  } else {
    still =
        SendBackwards(*clip, static_cast<float>(from), ended ? -1.0f : static_cast<float>(clamped));
  }
  // If a handler started something, the count has moved and the new play must not be switched off
  // here. The ended state stays current, with its time at the limit.
  if (still && ended && m_PlayCount == play) {
    m_Playing = false;
  }
}

// Sends events with from <= time < to, or up to and including `to` when inclusive. The open end
// keeps an event on the border of two steps from being sent twice. The binary searches need the
// events sorted by time. Returns false when the caller must stop sending.
bool Animator::SendEvents(const AnimationClip& clip, float from, float to, bool inclusive) {
  const std::vector<AnimationEvent>& events = clip.events();
  std::uint32_t version = clip.eventsVersion();
  // With `after` false this finds the first event at or after t, with true the first one strictly
  // later.
  auto first = [&](float t, bool after) {
    auto it = after ? std::upper_bound(events.begin(), events.end(), t,
                                       [](float v, const AnimationEvent& e) { return v < e.time; })
                    : std::lower_bound(events.begin(), events.end(), t,
                                       [](const AnimationEvent& e, float v) { return e.time < v; });
    return static_cast<std::size_t>(it - events.begin());
  };
  std::size_t i = first(from, false);
  while (i < events.size()) {
    // Copied before sending, since the handler may change the list and the search below needs the
    // time.
    const float time = events[i].time;
    if (inclusive ? time > to : time >= to) {
      break;
    }
    if (!Send(clip, events[i])) {
      return false;
    }
    if (clip.eventsVersion() != version) {
      // A handler changed the list: go on after the time just sent.
      version = clip.eventsVersion();
      i = first(time, true);
      continue;
    }
    ++i;
  }
  return true;
}

bool Animator::SendBackwards(const AnimationClip& clip, float from, float to) {
  // Events with to < time <= from, latest first.
  const std::vector<AnimationEvent>& events = clip.events();
  std::uint32_t version = clip.eventsVersion();
  // Counts the events at or before t, so index end - 1 is the latest of them.
  auto last = [&](float t) {
    return static_cast<std::size_t>(
        std::upper_bound(events.begin(), events.end(), t,
                         [](float v, const AnimationEvent& e) { return v < e.time; }) -
        events.begin());
  };
  std::size_t end = last(from);
  while (end > 0) {
    const float time = events[end - 1].time;
    if (time <= to) {
      break;
    }
    if (!Send(clip, events[end - 1])) {
      return false;
    }
    if (clip.eventsVersion() != version) {
      version = clip.eventsVersion();
      end = last(time);
      // last(time) still counts the event just sent, so step below every event of that time to
      // avoid sending it again.
      while (end > 0 && events[end - 1].time >= time) {
        --end;
      }
      continue;
    }
    --end;
  }
  return true;
}

bool Animator::Send(const AnimationClip& clip, const AnimationEvent& event) {
  // The caller may go on only if no handler changed what plays or destroyed the animator, which is
  // what the return value tells.
  const std::uint32_t play = m_PlayCount;
  // Copies (reusing their storage): a handler may change the clip's events under us.
  m_SendFunction.assign(event.functionName);
  m_SendText.assign(event.stringParameter);
  if (m_SendFunction.empty()) {
    WarnOnce(clip, event.time, "");
  } else if (sceneObject().DeliverMessage(m_SendFunction, m_SendText) == 0) {
    WarnOnce(clip, event.time, m_SendFunction);
  }
  return m_PlayCount == play && !isDestroyed();
}

void Animator::WarnOnce(const AnimationClip& clip, float time, const std::string& function) {
  // One warning per function name for each animator. The clip is not part of the key, so a name
  // missing in two clips is reported once, and the empty name counts as one entry.
  if (std::find(m_Warned.begin(), m_Warned.end(), function) != m_Warned.end()) {
    return;
  }
  m_Warned.push_back(function);
  if (function.empty()) {
    log::Warning(fmt::format("Animator '{}': the event at {} s of clip '{}' names no function",
                             name(), time, clip.name()));
  } else {
    log::Warning(fmt::format(
        "Animator '{}': the event {} at {} s of clip '{}' reaches no component (none handles {})",
        name(), function, time, clip.name(), function));
  }
}

void Animator::Reflect(Reflector& r) {
  // Both properties write through their setters, so a new controller also drops the built states
  // and a speed that is not finite is refused.
  r.Property(
      "controller", [this] { return m_Controller; },
      [this](std::shared_ptr<AnimatorController> c) { setController(std::move(c)); });
  r.Property(
      "speed", [this] { return m_Speed; }, [this](float v) { setSpeed(v); });
}

}  // namespace engine
