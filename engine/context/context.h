// Context: the state of one engine run (scene graph bookkeeping, frame driver, time, routines,
// messages, application settings, input, stored preferences, the Java simulator). Making one
// makes it current; destroying it tears its state down (every object destroyed, routines and
// hooks dropped) and makes the previous one current again. Code that runs with no context made
// uses the process root context, which is never torn down.
//   engine::Context context;   // `morna run`, or a test fixture member
// Modules read their state through Context::current().Get<State>() (one pointer read and one
// slot load); the host keeps its own state in a context of its own kind (ContextOf<HostTag>),
// so the engine never sees a host type.
#pragma once

#include <atomic>

#include "engine/context/state_slots.h"

namespace engine {

template <class Tag>
class ContextOf final : public StateSlots {
 public:
  ContextOf() : m_Previous(s_Current.load(std::memory_order_acquire)) {
    s_Current.store(this, std::memory_order_release);
    DropHotStateCaches();
  }
  // Contexts end in the reverse order they were made (a fixture member, a scope in main).
  ~ContextOf() {
    s_Current.store(this, std::memory_order_release);  // its states tear down against itself
    DropHotStateCaches();
    TearDown();
    s_Current.store(m_Previous, std::memory_order_release);
    DropHotStateCaches();
  }
  ContextOf(const ContextOf&) = delete;
  ContextOf& operator=(const ContextOf&) = delete;

  static ContextOf& current() {
    ContextOf* context = s_Current.load(std::memory_order_acquire);
    return context != nullptr ? *context : Root();
  }

 private:
  struct RootTag {};
  explicit ContextOf(RootTag) {}

  // Never destroyed: objects may outlive static destruction order.
  static ContextOf& Root() {
    static ContextOf* root = new ContextOf(RootTag{});
    return *root;
  }

  ContextOf* m_Previous = nullptr;
  static inline std::atomic<ContextOf*> s_Current{nullptr};
};

struct EngineContextTag;
using Context = ContextOf<EngineContextTag>;

// The state of type T in the current engine context.
template <class T>
T& CurrentState() {
  return Context::current().Get<T>();
}

// The same for a state read on every frame's hot path (main thread only): reading it is one
// pointer load, because the pointer is cached until the current context changes.
template <class T>
class HotState {
 public:
  static T& Get() {
    T* state = s_Cached;
    return state != nullptr ? *state : Bind();
  }

 private:
  static T& Bind() {
    static const bool registered = (RegisterHotStateCache([] { s_Cached = nullptr; }), true);
    (void)registered;
    Context& context = Context::current();
    T& state = context.Get<T>();
    if (!context.tearingDown()) {
      s_Cached = &state;
    }
    return state;
  }

  static inline T* s_Cached = nullptr;
};

}  // namespace engine
