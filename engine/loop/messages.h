// Named string messages from outside the frame (the platform side, other threads): queued by
// SendMessage from any thread and delivered on the main thread at the start of the next frame
// to every component of the named object that registered a handler for the method
// (Component::RegisterMessage). The object is found as SceneObject::Find finds it (active,
// not destroyed). An unknown object, or an object none of whose components handles the
// method, gives exactly one warning line naming it.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Thread-safe. Queues the message for the next frame's delivery.
void SendMessage(std::string objectName, std::string method, std::string text);

class MessageQueue {
 public:
  // Delivers every message queued before the call (messages queued during delivery wait for
  // the next call). Main thread; Runtime::Step calls it.
  static void Deliver();
  static std::size_t pending();
  static void Clear();
};

}  // namespace engine
