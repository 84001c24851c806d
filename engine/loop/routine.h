// Resumable routines: work spread over frames, owned by a component and resumed by the frame
// driver once per frame after the updates.
//
//   Routine Blink(int times) {
//     for (int i = 0; i < times; ++i) {
//       co_await WaitSeconds{0.5};
//       Toggle();
//     }
//     co_await NextFrame{};
//   }
//   ...
//   RoutineHandle h = StartRoutine(Blink(3));
//
// A routine can wait for the next frame, game seconds, unscaled seconds, the end of the frame,
// a condition, or another routine: `co_await Other()` runs Other inline (it starts at once and
// the caller continues when it ends; its exceptions surface at the co_await), and
// `co_await handle` waits for a routine started separately to end.
//
// The body is pluggable: a RoutineBody returns the next wait each time it is resumed, so a
// script routine (a Lua coroutine, or a table with MoveNext/Current) can be driven the same
// way as a C++ coroutine, which is just one kind of body.
//
// Compiler trap (GCC 12): a wait written inline with a capturing lambda,
//   co_await WaitUntil{[request] { return request->isDone(); }};   // don't
// destroys the lambda's captures twice. Make the wait in a function
// (`co_await WaitForRequest(request)`) or a named variable (`co_await std::move(wait)`).
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

// Identifies a started routine. Cheap to copy; stays valid (and reports not running) after the
// routine ends.
class RoutineHandle {
 public:
  constexpr RoutineHandle() = default;
  bool empty() const { return m_Slot == 0; }
  // True until the routine finishes, is stopped, or its owner stops it.
  bool running() const;
  std::uint32_t slot() const { return m_Slot; }
  std::uint32_t generation() const { return m_Generation; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;

 private:
  friend class RoutineScheduler;
  constexpr RoutineHandle(std::uint32_t slot, std::uint32_t generation)
      : m_Slot(slot), m_Generation(generation) {}
  std::uint32_t m_Slot = 0;
  std::uint32_t m_Generation = 0;
};

// ---- wait instructions ----
// Every wait but EndOfFrame resumes in a later frame than the one it was given in.
struct NextFrame {};
struct WaitSeconds {  // game time (scaled)
  double seconds = 0.0;
};
struct WaitUnscaledSeconds {  // real frame time, ignoring timeScale
  double seconds = 0.0;
};
struct EndOfFrame {};  // after this frame's GUI pass (the same frame)
struct WaitUntil {     // checked once per frame, from the next frame on
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};
struct WaitForRoutine {  // until that routine has ended (at once if it has already)
  RoutineHandle routine;
};
struct RoutineFinished {};

using RoutineWait = std::variant<RoutineFinished, NextFrame, WaitSeconds, WaitUnscaledSeconds,
                                 EndOfFrame, WaitUntil, WaitWhile, WaitForRoutine>;

inline bool IsFinished(const RoutineWait& wait) {
  return std::holds_alternative<RoutineFinished>(wait);
}

// One routine's code. Resume runs it up to its next wait and returns that wait, or
// RoutineFinished once it has ended. An exception ends the routine (the scheduler logs it).
// Destroying a body that has not finished abandons it (a C++ coroutine frame is destroyed).
class RoutineBody {
 public:
  virtual ~RoutineBody() = default;
  virtual RoutineWait Resume() = 0;
};

// A routine that has not been started: the return type of routine coroutines, and the wrapper
// for any other body. Move-only; destroying it unstarted abandons the body.
class Routine {
 public:
  struct promise_type;

  Routine() = default;
  explicit Routine(std::unique_ptr<RoutineBody> body) : m_Body(std::move(body)) {}
  // A routine whose every resume calls `step` (which returns the next wait).
  static Routine FromFunction(std::function<RoutineWait()> step);

  bool empty() const { return m_Body == nullptr; }
  RoutineBody* body() const { return m_Body.get(); }
  std::unique_ptr<RoutineBody> TakeBody() { return std::move(m_Body); }

 private:
  std::unique_ptr<RoutineBody> m_Body;
};

template <class W>
concept RoutineWaitType = std::is_same_v<W, NextFrame> || std::is_same_v<W, WaitSeconds> ||
                          std::is_same_v<W, WaitUnscaledSeconds> || std::is_same_v<W, EndOfFrame> ||
                          std::is_same_v<W, WaitUntil> || std::is_same_v<W, WaitWhile> ||
                          std::is_same_v<W, WaitForRoutine>;

struct Routine::promise_type {
  RoutineWait wait;               // where the coroutine stopped last
  RoutineBody* child = nullptr;   // a routine awaited inline (owned by the awaiter)
  std::exception_ptr childError;  // what that child threw; rethrown at its co_await
  std::exception_ptr error;       // what escaped the coroutine

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }

  template <RoutineWaitType W>
  std::suspend_always await_transform(W w) {
    wait = std::move(w);
    return {};
  }
  // Waiting for a routine that has ended already goes on at once.
  struct HandleAwaiter {
    RoutineHandle other;
    promise_type* promise;
    bool await_ready() const { return !other.running(); }
    void await_suspend(std::coroutine_handle<>) noexcept { promise->wait = WaitForRoutine{other}; }
    void await_resume() const noexcept {}
  };
  HandleAwaiter await_transform(RoutineHandle other) { return HandleAwaiter{other, this}; }

  struct ChildAwaiter {
    Routine child;
    promise_type* promise;
    bool await_ready() const noexcept { return child.empty(); }
    void await_suspend(std::coroutine_handle<>) noexcept { promise->child = child.body(); }
    void await_resume() {
      if (promise->childError) {
        std::rethrow_exception(std::exchange(promise->childError, nullptr));
      }
    }
  };
  ChildAwaiter await_transform(Routine child) { return ChildAwaiter{std::move(child), this}; }
};

namespace detail {

// The body of a C++ coroutine routine.
class CoroutineBody final : public RoutineBody {
 public:
  using Handle = std::coroutine_handle<Routine::promise_type>;
  explicit CoroutineBody(Handle h) : m_Handle(h) {}
  CoroutineBody(const CoroutineBody&) = delete;
  CoroutineBody& operator=(const CoroutineBody&) = delete;
  ~CoroutineBody() override { m_Handle.destroy(); }
  RoutineWait Resume() override;

 private:
  // Runs the inline child one step; true when it is still waiting (its wait in `out`).
  bool StepChild(RoutineWait& out);
  Handle m_Handle;
};

}  // namespace detail

inline Routine Routine::promise_type::get_return_object() {
  return Routine(
      std::make_unique<detail::CoroutineBody>(detail::CoroutineBody::Handle::from_promise(*this)));
}

}  // namespace engine
