#include "engine/loop/messages.h"

#include <fmt/format.h>

#include <mutex>
#include <vector>

#include "engine/base/scene_object.h"
#include "engine/log/log.h"

namespace engine {

namespace {

struct Message {
  std::string object;
  std::string method;
  std::string text;
};

std::mutex s_Mutex;
std::vector<Message> s_Queue;

}  // namespace

void SendMessage(std::string objectName, std::string method, std::string text) {
  std::lock_guard lock(s_Mutex);
  s_Queue.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void MessageQueue::Deliver() {
  std::vector<Message> batch;
  {
    std::lock_guard lock(s_Mutex);
    batch.swap(s_Queue);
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
  std::lock_guard lock(s_Mutex);
  return s_Queue.size();
}

void MessageQueue::Clear() {
  std::lock_guard lock(s_Mutex);
  s_Queue.clear();
}

}  // namespace engine
