/*
 * Carries out the single calls that BasicUIEvent::Invoke makes and turns event values into text
 * for persistent listeners. What a listener throws ends in the log here, so Invoke can go on to
 * the next one.
 */
#include "engine/ui/ui_event.h"

#include <fmt/format.h>

#include <exception>

#include "engine/log/log.h"

namespace engine::detail {

void CallPersistent(const PersistentListener& listener, const std::string& argument) {
  SceneObject* target = listener.target.get();
  if (target == nullptr || target->isDestroyed()) {
    log::Warning(fmt::format("UI event: the target of \"{}\" is gone", listener.method));
    return;
  }
  int handled = 0;
  GuardedCall([&] { handled = target->DeliverMessage(listener.method, argument); });
  if (handled == 0) {
    log::Warning(
        fmt::format("UI event: no handler for \"{}\" on '{}'", listener.method, target->name()));
  }
}

void GuardedCall(const std::function<void()>& call) {
  try {
    call();
  } catch (...) {
    log::CurrentException("UI event listener");
  }
}

std::string EventArgumentText(float v) {
  return fmt::format("{}", v);
}

// Two numbers with a comma and no space: (0.5, 1) gives "0.5,1".
std::string EventArgumentText(Vector2 v) {
  return fmt::format("{},{}", v.x, v.y);
}

}  // namespace engine::detail
