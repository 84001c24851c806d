/*
 * Ties named callbacks to moments of animation clips, with the callback held per component and the
 * event held by the shared clip. One path adds the clip event immediately, the other queues it for
 * the per-frame step. When the event fires, its string parameter travels through the registered
 * message to the callback map of the component that receives it. Names attached by the queued path
 * are kept in state shared across components, which stops a second attachment to the same clip.
 */
#include "host/scene/animation_event.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/context/context.h"
#include "engine/log/log.h"

namespace host {
namespace {

// Names attached by the deferred path, per clip. Weak keys: a clip that is gone keeps its
// entry, never lends it to a new clip at the same address.
struct AttachedNamesState {
  // Ordering by owner compares control blocks, which stays stable after a clip expires, so the
  // map's order holds.
  std::map<std::weak_ptr<engine::AnimationClip>, std::vector<std::string>, std::owner_less<>>
      byClip;
};

// Without create, an unknown clip gives nullptr and no entry is made, so plain queries leave the
// state unchanged.
std::vector<std::string>* NamesOf(const std::shared_ptr<engine::AnimationClip>& clip, bool create) {
  auto& byClip = engine::CurrentState<AttachedNamesState>().byClip;
  auto it = byClip.find(clip);
  if (it == byClip.end()) {
    if (!create) {
      return nullptr;
    }
    it = byClip.emplace(clip, std::vector<std::string>()).first;
  }
  return &it->second;
}

bool Holds(const std::vector<std::string>* names, std::string_view name) {
  return names != nullptr && std::find(names->begin(), names->end(), name) != names->end();
}

}  // namespace

AddAnimationEvent& AddAnimationEvent::AddScript(engine::SceneObject& obj) {
  if (AddAnimationEvent* existing = obj.GetComponent<AddAnimationEvent>()) {
    return *existing;
  }
  return obj.AddComponent<AddAnimationEvent>();
}

bool AddAnimationEvent::AddEvent(engine::Animator* atr,
                                 const std::shared_ptr<engine::AnimationClip>& clip,
                                 const std::string& funcName, Callback func, float time) {
  if (atr == nullptr || atr->isDestroyed() || !clip) {
    engine::log::Error(
        fmt::format("AddAnimationEvent Error : AddEvent({}) needs an animator and "
                    "a clip",
                    funcName));
    return false;
  }
  AddAnimationEvent& events = AddScript(atr->sceneObject());
  if (events.HasEvent(funcName)) {
    engine::log::Error(
        fmt::format("AddAnimationEvent Error : the event '{}' is registered on "
                    "'{}' already",
                    funcName, atr->name()));
    return false;
  }
  events.m_EventDic.emplace(funcName, std::move(func));
  // Only the name is compared, not the time. If two objects share a clip and register "hit" at 0.5
  // and then at 0.8, both callbacks are stored but the clip keeps the single event at 0.5.
  const auto& existing = clip->events();
  const bool known = std::any_of(existing.begin(), existing.end(),
                                 [&](const auto& e) { return e.stringParameter == funcName; });
  if (!known) {
    clip->AddEvent({time, std::string(kInvokeFunc), funcName});
  }
  return true;
}

bool AddAnimationEvent::AddEventDelay(engine::Animator* atr,
                                      const std::shared_ptr<engine::AnimationClip>& clip,
                                      const std::string& funcName, Callback func, float time) {
  (void)atr;
  if (!clip) {
    engine::log::Error(
        fmt::format("AddAnimationEvent Error : AddEventDelay({}) needs a clip", funcName));
    return false;
  }
  if (!HasEvent(funcName)) {
    m_EventDic.emplace(funcName, std::move(func));
  }
  // This looks at attached names only, not at queued ones, so a name can be queued twice;
  // ProcessDeferred drops the surplus entry.
  if (Holds(NamesOf(clip, false), funcName)) {
    return true;
  }
  auto queue = std::find_if(m_clipAddEvent.begin(), m_clipAddEvent.end(),
                            [&](const auto& entry) { return entry.first == clip; });
  if (queue == m_clipAddEvent.end()) {
    m_clipAddEvent.emplace_back(clip, std::vector<engine::AnimationEvent>());
    // The iterator is taken afresh because emplace_back may reallocate the vector.
    queue = m_clipAddEvent.end() - 1;
  }
  queue->second.push_back({time, std::string(kInvokeFunc), funcName});
  ++m_indexNum;
  return true;
}

// Only the callback goes; the clip keeps its event, which InvokeFunc then ignores. The name can be
// registered again afterwards.
void AddAnimationEvent::RemoveEvent(std::string_view name) {
  if (auto it = m_EventDic.find(name); it != m_EventDic.end()) {
    m_EventDic.erase(it);
  }
}

void AddAnimationEvent::InvokeFunc(const std::string& name) {
  auto it = m_EventDic.find(name);
  if (it == m_EventDic.end() || !it->second) {
    return;
  }
  // A copy: the callback may remove or replace itself.
  Callback callback = it->second;
  callback();
}

std::vector<std::string> AddAnimationEvent::AttachedNames(
    const std::shared_ptr<engine::AnimationClip>& clip) {
  const std::vector<std::string>* names = NamesOf(clip, false);
  return names != nullptr ? *names : std::vector<std::string>();
}

void AddAnimationEvent::OnCreate() {
  // Without this registration the clip events would not reach InvokeFunc.
  RegisterMessage(std::string(kInvokeFunc), [this](const std::string& name) { InvokeFunc(name); });
}

void AddAnimationEvent::Update() {
  if (m_indexNum > 0) {
    ProcessDeferred();
  }
}

// Takes one entry from the back of each queue. With a, b queued for one clip and x for another,
// the first pass attaches b and x and the count falls from 3 to 1; the next pass attaches a.
void AddAnimationEvent::ProcessDeferred() {
  // A snapshot of the clips that have a queue: the walk below may not see the list change.
  std::vector<std::shared_ptr<engine::AnimationClip>> clips;
  clips.reserve(m_clipAddEvent.size());
  for (const auto& [clip, queue] : m_clipAddEvent) {
    clips.push_back(clip);
  }
  for (const std::shared_ptr<engine::AnimationClip>& clip : clips) {
    auto entry = std::find_if(m_clipAddEvent.begin(), m_clipAddEvent.end(),
                              [&](const auto& e) { return e.first == clip; });
    if (entry == m_clipAddEvent.end() || entry->second.empty()) {
      continue;
    }
    // Counted down before the duplicate test, so a dropped entry also leaves the pending count.
    --m_indexNum;
    std::vector<engine::AnimationEvent>& queue = entry->second;
    engine::AnimationEvent event = std::move(queue.back());
    queue.pop_back();
    std::vector<std::string>* names = NamesOf(clip, true);
    if (Holds(names, event.stringParameter)) {
      return;  // the rest waits for the next frame
    }
    // The name is recorded before the event is moved into the clip, since the move may leave its
    // string empty.
    names->push_back(event.stringParameter);
    clip->AddEvent(std::move(event));
    if (m_indexNum == 0) {
      return;
    }
  }
}

}  // namespace host
