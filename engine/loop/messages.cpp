#include "engine/loop/messages.h"

#include <fmt/format.h>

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
  void Shutdown() {
    std::lock_guard lock(mutex);
    queue.clear();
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
}

void MessageQueue::Deliver() {
  MessageState& s = State();
  std::vector<Message> batch;
  {
    std::lock_guard lock(s.mutex);
    batch.swap(s.queue);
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
}

}  // namespace engine
