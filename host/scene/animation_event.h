// AddAnimationEvent: named callbacks at moments of animation clips. It sits on the object that
// carries the animator; a clip event made here has the function name "InvokeFunc" and the
// callback's name as its string, so the animator's message InvokeFunc(name) reaches
// InvokeFunc here, which calls the callback registered under that name.
//
// AddEvent attaches the clip event at once; AddEventDelay queues it and the per-frame pass
// attaches at most one queued event per clip per frame, newest first. Clips are shared assets,
// so the names the deferred path has attached to a clip are remembered per clip for the whole
// run (per engine context), shared by every AddAnimationEvent.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/animation_clip.h"
#include "engine/base/component.h"
#include "engine/base/scene_object.h"

namespace host {

class AddAnimationEvent : public engine::Component {
 public:
  using Callback = std::function<void()>;

  // The function name of every clip event made here.
  static constexpr std::string_view kInvokeFunc = "InvokeFunc";

  // The AddAnimationEvent of `obj`, added if it has none.
  static AddAnimationEvent& AddScript(engine::SceneObject& obj);
  // Registers `func` under `funcName` on the animator's object and adds the clip event unless
  // the clip has one for that name already. A name registered on that object already (or a
  // missing animator or clip) fails with one error line, the clip untouched; false then.
  static bool AddEvent(engine::Animator* atr, const std::shared_ptr<engine::AnimationClip>& clip,
                       const std::string& funcName, Callback func, float time);
  // Registers `func` unless the name is registered (the earlier callback stays) and queues the
  // clip event unless the deferred path attached that name to the clip already. `atr` is not
  // used. False (one error line) without a clip.
  bool AddEventDelay(engine::Animator* atr, const std::shared_ptr<engine::AnimationClip>& clip,
                     const std::string& funcName, Callback func, float time);
  void RemoveEvent(std::string_view name);
  // Calls the callback registered under `name`; nothing when there is none.
  void InvokeFunc(const std::string& name);

  bool HasEvent(std::string_view name) const { return m_EventDic.find(name) != m_EventDic.end(); }
  // Deferred events not attached yet.
  int pendingCount() const { return m_indexNum; }
  // The names the deferred path has attached to `clip` so far.
  static std::vector<std::string> AttachedNames(const std::shared_ptr<engine::AnimationClip>& clip);

  void OnCreate() override;
  void Update() override;

 private:
  void ProcessDeferred();

  std::map<std::string, Callback, std::less<>> m_EventDic;
  // Queues per clip, in the order the clips were first queued.
  std::vector<
      std::pair<std::shared_ptr<engine::AnimationClip>, std::vector<engine::AnimationEvent>>>
      m_clipAddEvent;
  int m_indexNum = 0;
};

}  // namespace host
