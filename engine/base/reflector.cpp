/*
 * Supports reflection of named fields: finding input values, collecting errors and adapting object
 * references. Taking a field by name marks it as used, so after a write pass the fields nobody
 * asked for can be listed. The helpers in `detail` word type errors and turn a scene object into a
 * matching component or back.
 */
#include "engine/base/reflector.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/base/component.h"
#include "engine/base/component_registry.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"

namespace engine {

// Only the first field of a given name is found and marked, so a duplicate stays unused and is
// reported by UnusedInputs.
const FieldValue* Reflector::TakeInput(std::string_view name) {
  const auto& fields = m_Record->fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == name) {
      m_Used[i] = true;
      return &fields[i].value;
    }
  }
  return nullptr;
}

void Reflector::AddError(std::string_view name, std::string_view reason) {
  // Collecting errors is optional; without a list the message is dropped.
  if (m_Errors != nullptr) {
    m_Errors->push_back("field \"" + std::string(name) + "\": " + std::string(reason));
  }
}

std::vector<std::string> Reflector::UnusedInputs() const {
  std::vector<std::string> out;
  if (m_Mode != ReflectMode::Write) {
    return out;
  }
  for (std::size_t i = 0; i < m_Used.size(); ++i) {
    if (!m_Used[i]) {
      out.push_back(m_Record->fields[i].name);
    }
  }
  return out;
}

namespace detail {

std::string KindMismatch(std::string_view expected, const FieldValue& got) {
  return "expected " + std::string(expected) + ", got " + std::string(FieldKindName(got.kind()));
}

std::string ReflectedTypeName(const std::type_info& type) {
  if (const ComponentRegistry::TypeInfo* info = ComponentRegistry::Find(type)) {
    if (!info->name.empty()) {
      return info->name;
    }
  }
  if (type == typeid(SceneObject)) {
    return "SceneObject";
  }
  if (type == typeid(Component)) {
    return "Component";
  }
  if (type == typeid(Transform)) {
    return "Transform";
  }
  if (type == typeid(Object)) {
    return "Object";
  }
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it must be released with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

// A scene object yields its first live component that `accepts` approves; a component yields only
// its owner, never a sibling component.
Object* AdaptReference(Object* given, bool (*accepts)(Object*)) {
  if (auto* object = dynamic_cast<SceneObject*>(given)) {
    for (const auto& c : object->components()) {
      if (!c->isDestroyed() && accepts(c.get())) {
        return c.get();
      }
    }
    return nullptr;
  }
  if (auto* component = dynamic_cast<Component*>(given)) {
    SceneObject* owner = &component->sceneObject();
    return accepts(owner) ? owner : nullptr;
  }
  return nullptr;
}

}  // namespace detail

}  // namespace engine
