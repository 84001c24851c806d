// UI events: the click of a button, the value change of a slider or scroll view. An event has
// two kinds of listener:
//   persistent listeners  stored with the scene: a target scene object and a method name (and
//                         an optional text argument), called as a message to that object
//                         (SceneObject::DeliverMessage), so they can be saved and cloned;
//   run-time listeners    functions added by code (AddListener), never saved.
// Both counts are readable apart; RemoveAllListeners removes only the run-time ones. Invoke
// calls the persistent listeners first, then the run-time ones in the order added; changes
// made by a listener take effect from the next Invoke. A listener that throws is logged and
// the others still run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"

namespace engine {

struct PersistentListener {
  Ref<SceneObject> target;
  std::string method;
  std::string argument;
  void Reflect(Reflector& r) {
    r.Field("target", target);
    r.Field("method", method);
    r.Field("argument", argument);
  }
};

namespace detail {
// Delivers one persistent call; a target that is gone or has no handler gives a warning.
void CallPersistent(const PersistentListener& listener, const std::string& argument);
// Runs one listener, logging what it throws.
void GuardedCall(const std::function<void()>& call);
std::string EventArgumentText(float v);
std::string EventArgumentText(Vector2 v);
}  // namespace detail

template <class... Args>
class BasicUIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    const int id = ++m_NextId;
    m_Listeners.push_back(std::make_shared<Entry>(Entry{id, std::move(listener)}));
    return id;
  }
  bool RemoveListener(int id) {
    return std::erase_if(m_Listeners, [id](const auto& e) { return e->id == id; }) > 0;
  }
  // Removes the run-time listeners; persistent ones stay.
  void RemoveAllListeners() { m_Listeners.clear(); }
  int runtimeListenerCount() const { return static_cast<int>(m_Listeners.size()); }

  void AddPersistentListener(SceneObject* target, std::string method, std::string argument = {}) {
    m_Persistent.push_back({Ref<SceneObject>(target), std::move(method), std::move(argument)});
  }
  void RemovePersistentListeners() { m_Persistent.clear(); }
  int persistentListenerCount() const { return static_cast<int>(m_Persistent.size()); }
  const std::vector<PersistentListener>& persistentListeners() const { return m_Persistent; }

  // With a value, persistent listeners without an argument of their own get the value's text.
  void Invoke(Args... args) {
    const auto persistent = m_Persistent;
    for (const PersistentListener& p : persistent) {
      std::string argument = p.argument;
      if constexpr (sizeof...(Args) == 1) {
        if (argument.empty()) {
          argument = detail::EventArgumentText(args...);
        }
      }
      detail::CallPersistent(p, argument);
    }
    const auto listeners = m_Listeners;
    for (const auto& entry : listeners) {
      detail::GuardedCall([&] { entry->call(args...); });
    }
  }

  void Reflect(Reflector& r) { r.Field("persistentListeners", m_Persistent); }

 private:
  struct Entry {
    int id;
    Listener call;
  };
  std::vector<PersistentListener> m_Persistent;
  std::vector<std::shared_ptr<Entry>> m_Listeners;
  int m_NextId = 0;
};

// A parameterless event (a button's click).
using UIEvent = BasicUIEvent<>;
// An event with a number (a slider's value).
using FloatUIEvent = BasicUIEvent<float>;
// An event with a 2D value (a scroll view's normalised position).
using Vector2UIEvent = BasicUIEvent<Vector2>;

}  // namespace engine
