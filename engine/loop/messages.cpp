#include "engine/loop/messages.h"

#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/log/log.h"

namespace engine {

namespace {

struct Message {
  std::string object;
  std::string method;
  std::string text;
};

// Sent from any thread, delivered on the main thread.
struct MessageState {
  std::mutex mutex;
  std::vector<Message> queue;
  // queue.size(), written under the lock: the frame looks at it without taking the lock, so a
  // frame with no messages costs one load (a message sent meanwhile waits for the next frame).
  std::atomic<std::size_t> queued{0};
  void Shutdown() {
    std::lock_guard lock(mutex);
    queue.clear();
    queued.store(0, std::memory_order_release);
  }
};

MessageState& State() {
  return CurrentState<MessageState>();
}

}  // namespace

void SendMessage(std::string objectName, std::string method, std::string text) {
  MessageState& s = State();
  std::lock_guard lock(s.mutex);
  s.queue.push_back({std::move(objectName), std::move(method), std::move(text)});
  s.queued.store(s.queue.size(), std::memory_order_release);
}

void MessageQueue::Deliver() {
  // The frame's own read, on the main thread: the cached pointer (senders on other threads
  // look the state up).
  MessageState& s = HotState<MessageState>::Get();
  if (s.queued.load(std::memory_order_acquire) == 0) {
    return;
  }
  std::vector<Message> batch;
  {
    std::lock_guard lock(s.mutex);
    batch.swap(s.queue);
    s.queued.store(0, std::memory_order_release);
  }
  for (const Message& m : batch) {
    SceneObject* target = SceneObject::Find(m.object);
    if (target == nullptr) {
      log::Warning(
          fmt::format("message {} dropped: no active object named '{}'", m.method, m.object));
      continue;
    }
    if (target->DeliverMessage(m.method, m.text) == 0) {
      log::Warning(
          fmt::format("message {} dropped: no component of '{}' handles it", m.method, m.object));
    }
  }
}

std::size_t MessageQueue::pending() {
  MessageState& s = State();
  std::lock_guard lock(s.mutex);
  return s.queue.size();
}

void MessageQueue::Clear() {
  MessageState& s = State();
  std::lock_guard lock(s.mutex);
  s.queue.clear();
  s.queued.store(0, std::memory_order_release);
}

}  // namespace engine
