// StateSlots: a store of per-run state objects, one per state type, made on first use and torn
// down with the store. engine::Context and host::HostContext are the two kinds of store; each
// module keeps its process-wide state in a slot instead of a static, so a fresh store is a
// fresh run.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

namespace engine {

class StateSlots {
 public:
  // More state types than any build has (about 30 today, engine and host together); a slot
  // index past it is a programming error.
  static constexpr std::size_t kMaxSlots = 128;

  StateSlots() = default;
  StateSlots(const StateSlots&) = delete;
  StateSlots& operator=(const StateSlots&) = delete;

  // The state of type T in this store, made (default-constructed) on first use. A type that
  // has `void Shutdown()` gets it called at teardown while every other state still exists.
  // Safe to call from any thread; the fast path is one index and one load.
  template <class T>
  T& Get() {
    const std::size_t index = IndexOf<T>();
    if (void* state = m_States[index].load(std::memory_order_acquire)) {
      return *static_cast<T*>(state);
    }
    return *static_cast<T*>(Make(index, &New<T>, &ShutdownOf<T>, &Delete<T>));
  }

  // True while the store tears down (its states must not be cached then).
  bool tearingDown() const { return m_TearingDown; }

 protected:
  ~StateSlots();
  // Shuts every state down and frees it, the youngest first, so a state that needs another
  // during its teardown makes that one (Get) in its constructor. States made during teardown
  // are torn down too.
  void TearDown();

 private:
  using NewFn = void* (*)();
  using StateFn = void (*)(void*);

  static constexpr std::size_t kNoSlot = kMaxSlots;
  // Each state type's slot index, given out on first use (constant-initialised, so reading it
  // is one load at any time, static initialisation included).
  template <class T>
  static inline std::atomic<std::size_t> s_Index{kNoSlot};
  static std::size_t AssignIndex(std::atomic<std::size_t>& index);
  template <class T>
  static std::size_t IndexOf() {
    const std::size_t index = s_Index<T>.load(std::memory_order_acquire);
    return index != kNoSlot ? index : AssignIndex(s_Index<T>);
  }
  template <class T>
  static void* New() {
    return new T();
  }
  template <class T>
  static void Delete(void* state) {
    delete static_cast<T*>(state);
  }
  template <class T>
  static void ShutdownOf(void* state) {
    if constexpr (requires(T& t) { t.Shutdown(); }) {
      static_cast<T*>(state)->Shutdown();
    }
  }

  void* Make(std::size_t index, NewFn make, StateFn shutdown, StateFn destroy);

  struct Entry {
    std::size_t index;
    StateFn shutdown;
    StateFn destroy;
  };

  std::array<std::atomic<void*>, kMaxSlots> m_States{};
  std::recursive_mutex m_MakeMutex;       // a state's constructor may Get another
  std::array<Entry, kMaxSlots> m_Made{};  // in the order made
  std::size_t m_MadeCount = 0;
  bool m_TearingDown = false;
};

// The caches of HotState: each registers how to drop its cached pointer, and every switch of
// the current context drops them all (they bind again on their next read).
void RegisterHotStateCache(void (*drop)());
void DropHotStateCaches();

}  // namespace engine
