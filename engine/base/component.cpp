/*
 * Implements the parts of a component that reach beyond it: changes to its enabled state, idle
 * calls and destruction are recorded in its own flags and then passed on to World. The name and
 * the transform come from the owning scene object. Named messages sit in a small list with at most
 * one handler per name.
 */
#include "engine/base/component.h"

#include <algorithm>

#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/base/world.h"
#include "engine/log/log.h"

namespace engine {

void Component::SetFrameCallWanted(FrameCall call, bool wanted) {
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(call));
  // A set bit means idle, so wanting a call clears it: LateUpdate has value 2 and thus bit 4, and
  // wanting it turns m_IdleCalls 5 into 1.
  const auto idle = static_cast<std::uint8_t>(wanted ? m_IdleCalls & ~bit : m_IdleCalls | bit);
  if (idle != m_IdleCalls) {
    m_IdleCalls = idle;
    World::NoteReady(*this);
  }
}

Component::~Component() {
  World::Unregister(*this);
}

void Component::setEnabled(bool enabled) {
  if (dynamic_cast<Transform*>(this) != nullptr) {
    if (!enabled) {
      log::Warning("the Transform of '" + name() + "' cannot be disabled");
    }
    return;
  }
  if (m_Enabled == enabled) {
    return;
  }
  m_Enabled = enabled;
  // Without an owner only the flag is stored, as there is no hierarchy to be active in.
  if (m_SceneObject != nullptr) {
    World::Sync(*this);
  }
}

bool Component::isActiveAndEnabled() const {
  return m_Enabled && m_SceneObject != nullptr && m_SceneObject->activeInHierarchy();
}

Transform& Component::transform() const {
  // Needs an owner, unlike name(), which falls back to the Object's own name.
  return m_SceneObject->transform();
}

const std::string& Component::name() const {
  return m_SceneObject != nullptr ? m_SceneObject->name() : Object::name();
}

void Component::setName(std::string name) {
  if (m_SceneObject != nullptr) {
    m_SceneObject->setName(std::move(name));
  } else {
    Object::setName(std::move(name));
  }
}

void Component::ScheduleDestroy() {
  if (isDestroyed()) {
    return;
  }
  if (m_SceneObject != nullptr && &m_SceneObject->transform() == this) {
    log::Error("the Transform of '" + name() +
               "' cannot be destroyed on its own; destroy the object instead");
    return;
  }
  MarkDestroyed();
  if (m_SceneObject != nullptr) {
    World::QueueDestroy(*this);
  }
}

void Component::RegisterMessage(std::string method,
                                std::function<void(const std::string& text)> handler) {
  for (auto& entry : m_Messages) {
    if (entry.first == method) {
      entry.second = std::move(handler);
      return;
    }
  }
  m_Messages.emplace_back(std::move(method), std::move(handler));
}

void Component::UnregisterMessage(std::string_view method) {
  std::erase_if(m_Messages, [&](const auto& entry) { return entry.first == method; });
}

bool Component::HandlesMessage(std::string_view method) const {
  return std::any_of(m_Messages.begin(), m_Messages.end(),
                     [&](const auto& entry) { return entry.first == method; });
}

bool Component::ReceiveMessage(std::string_view method, const std::string& text) {
  for (const auto& entry : m_Messages) {
    if (entry.first == method) {
      // A copy: the handler may replace or remove itself.
      auto handler = entry.second;
      // An empty handler still counts as handled. The return right after the call matters, because
      // the handler may have changed m_Messages and left `entry` dangling.
      if (handler) {
        handler(text);
      }
      return true;
    }
  }
  return false;
}

}  // namespace engine
