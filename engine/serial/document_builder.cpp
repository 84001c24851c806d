/*
 * Turns the parsed array of object entries into live scene objects in two passes. The first runs
 * from Build through BuildObject, creating each object before its children and queueing each
 * component it adds with a pointer to its JSON entry. The second fills the queued components'
 * fields, when m_Roots holds the whole tree and a path can be resolved against it. Bad content is
 * reported through Error and skipped, so one load can list several mistakes. The JSON passed to
 * Build must stay alive and unchanged until it returns.
 */
#include "engine/serial/document_builder.h"

#include <exception>
#include <typeinfo>

#include "engine/base/component_registry.h"
#include "engine/base/reflector.h"
#include "engine/serial/component_keys.h"
#include "engine/serial/object_path.h"

namespace engine::detail {

namespace {

constexpr std::string_view kDefaultName = "New Object";

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// A root has an empty parent path, so its path is just its name; a child "Title" under "UI" gets
// "UI/Title".
std::string JoinPath(std::string_view parent, std::string_view name) {
  return parent.empty() ? std::string(name) : std::string(parent) + "/" + std::string(name);
}

// The base reflector reports `field "NAME": reason`; scene files say `Type.NAME: reason`.
std::string FieldErrorLine(std::string_view typeName, const std::string& error) {
  constexpr std::string_view kPrefix = "field \"";
  if (error.starts_with(kPrefix)) {
    // In the text field "range": too big, the closing quote is at index 12. The seven characters
    // of the prefix are skipped, "range" is cut out, and close + 3 steps over quote, colon and
    // space. For type "Light" the line becomes Light.range: too big.
    std::size_t close = error.find("\": ", kPrefix.size());
    if (close != std::string::npos) {
      return std::string(typeName) + "." + error.substr(kPrefix.size(), close - kPrefix.size()) +
             ": " + error.substr(close + 3);
    }
  }
  return std::string(typeName) + ": " + error;
}

}  // namespace

void DocumentBuilder::Build(const Json& objects) {
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Json& entry = objects[i];
    if (!entry.is_object()) {
      Error({},
            "objects[" + std::to_string(i) + "]: expected an object, got " + JsonSnippet(entry));
      continue;
    }
    BuildObject(entry, nullptr, {});
  }
  // Components are filled in the order they were added, a parent's before its children's.
  for (const PendingComponent& pending : m_Pending) {
    WriteComponentFields(pending);
  }
  for (SceneObject* root : m_KeepRoots) {
    KeepAcrossScenes(*root);
  }
  // The result receives the roots last. If an exception leaves Build earlier, they are missing
  // there and roots() is the way to reach what was created.
  for (SceneObject* root : m_Roots) {
    m_Result.roots.emplace_back(root);
  }
}

void DocumentBuilder::Error(std::string_view path, std::string message) {
  std::string line = std::string(m_Source) + ": ";
  if (!path.empty()) {
    line += std::string(path) + ": ";
  }
  line += message;
  ReportLoadError(m_Result, std::move(line));
}

// Creates one object, applies its keys and then recurses into its children. The path is built from
// names alone, so siblings with the same name share one path in error lines.
SceneObject& DocumentBuilder::BuildObject(const Json& entry, SceneObject* parent,
                                          std::string_view parentPath) {
  std::string name(kDefaultName);
  auto nameValue = entry.find("name");
  const bool badName = nameValue != entry.end() && !nameValue->is_string();
  if (nameValue != entry.end() && !badName) {
    name = nameValue->get<std::string>();
  }
  const std::string path = JoinPath(parentPath, name);
  // Reported only now because the line needs the path: a numeric name under "UI" is reported at
  // "UI/New Object", and the object is still built under the default name.
  if (badName) {
    Error(path, "\"name\": expected a string, got " + JsonSnippet(*nameValue));
  }
  SceneObject* created = nullptr;
  if (parent != nullptr) {
    created = &SceneObject::Create(name, &parent->transform());
  } else {
    created = &SceneObject::CreateIn(m_Scene, name);
    m_Roots.push_back(created);  // at once, so a failure further down can still remove it
  }
  SceneObject& object = *created;

  // Json is an ordered_json, so keys take effect in the order the file lists them; "active" ahead
  // of "components" is applied before the listed components are added.
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = *it;
    if (key == "name" || key == "children") {
      continue;  // the name is taken above, children come last
    }
    if (key == "active" || key == "keepAcrossScenes") {
      if (!value.is_boolean()) {
        Error(path, Quoted(key) + ": expected true or false, got " + JsonSnippet(value));
      } else if (key == "active") {
        object.SetActive(value.get<bool>());
      } else if (value.get<bool>()) {
        // A value of false asks for nothing and is accepted on a child as well; only true reaches
        // the root check in KeepFlag.
        KeepFlag(object, path);
      }
    } else if (key == "layer") {
      ApplyLayer(object, value, path);
    } else if (key == "transform") {
      ApplyTransform(object, value, path);
    } else if (key == "components") {
      AddComponents(object, value, path);
    } else {
      Error(path, "unknown key " + Quoted(key));
    }
  }

  if (auto it = entry.find("children"); it != entry.end()) {
    if (!it->is_array()) {
      Error(path, "\"children\": expected an array, got " + JsonSnippet(*it));
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const Json& child = (*it)[i];
        if (!child.is_object()) {
          Error(path, "children[" + std::to_string(i) + "]: expected an object, got " +
                          JsonSnippet(child));
          continue;
        }
        BuildObject(child, &object, path);
      }
    }
  }
  return object;
}

// Only queues the root; Build calls KeepAcrossScenes after the fields are written. The template
// test comes first, so in a template the flag is passed over even on a child, without an error.
void DocumentBuilder::KeepFlag(SceneObject& object, std::string_view path) {
  if (m_Kind == DocumentKind::Template) {
    return;  // templates live in storage; only their clones could be kept
  }
  if (object.parentObject() != nullptr) {
    Error(path, "\"keepAcrossScenes\": only root objects can be kept across scenes");
    return;
  }
  m_KeepRoots.push_back(&object);
}

void DocumentBuilder::ApplyLayer(SceneObject& object, const Json& value, std::string_view path) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    // Held in 64 bits so that the range test sees the whole number before it is narrowed to int;
    // 4294967296 would narrow to 0 and pass as a layer.
    auto layer = value.get<std::int64_t>();
    if (layer < 0 || layer > 31) {
      Error(path, "\"layer\": " + std::to_string(layer) + " is outside 0..31");
      return;
    }
    object.setLayer(static_cast<int>(layer));
    return;
  }
  if (value.is_string()) {
    const std::string& name = value.get_ref<const std::string&>();
    const auto& names = m_Options.layerNames;
    // The index of the first matching name is the layer number; names from index 32 on are passed
    // over, since layers end at 31.
    for (std::size_t i = 0; i < names.size() && i < 32; ++i) {
      if (names[i] == name) {
        object.setLayer(static_cast<int>(i));
        return;
      }
    }
    Error(path, "\"layer\": no layer named " + Quoted(name));
    return;
  }
  Error(path, "\"layer\": expected a layer number or name, got " + JsonSnippet(value));
}

void DocumentBuilder::ApplyTransform(SceneObject& object, const Json& value,
                                     std::string_view path) {
  if (!value.is_object()) {
    Error(path, "\"transform\": expected an object, got " + JsonSnippet(value));
    return;
  }
  Transform& t = object.transform();
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    FieldKind kind = key == "rotation" ? FieldKind::Quaternion : FieldKind::Vector3;
    if (key != "position" && key != "rotation" && key != "scale") {
      Error(path, "transform: unknown key " + Quoted(key));
      continue;
    }
    FieldValue v;
    std::string error;
    // The empty reference reader is enough here: Vector3 and Quaternion are handled by MathValue,
    // which takes no reader.
    if (!JsonToField(*it, FieldType{kind}, nullptr, v, error)) {
      Error(path, "transform." + key + ": " + error);
    } else if (key == "position") {
      t.setLocalPosition(*v.As<Vector3>());
    } else if (key == "rotation") {
      t.setLocalRotation(*v.As<Quaternion>());
    } else {
      t.setLocalScale(*v.As<Vector3>());
    }
  }
}

void DocumentBuilder::AddComponents(SceneObject& object, const Json& list, std::string_view path) {
  if (!list.is_array()) {
    Error(path, "\"components\": expected an array, got " + JsonSnippet(list));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    const std::string where = "components[" + std::to_string(i) + "]";
    // A non-object gets end() as a filler; the next test checks is_object first, so type is read
    // only when it points at a real key.
    auto type = entry.is_object() ? entry.find("type") : entry.end();
    if (!entry.is_object() || type == entry.end() || !type->is_string()) {
      Error(path, where + ": expected an object with a \"type\" name, got " + JsonSnippet(entry));
      continue;
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    if (Component* component = AddComponent(object, typeName, path)) {
      if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
        if (enabled->is_boolean() && dynamic_cast<Transform*>(component) != nullptr) {
          if (!enabled->get<bool>()) {
            Error(path, typeName + ".enabled: a transform cannot be disabled");
          }
        } else if (enabled->is_boolean()) {
          component->setEnabled(enabled->get<bool>());
        } else {
          Error(path, typeName + ".enabled: expected true or false, got " + JsonSnippet(*enabled));
        }
      }
      // Queued even when "enabled" was wrong, so the fields are still filled in. An entry that
      // yielded the object's existing transform is queued like the others.
      m_Pending.push_back({Ref<Component>(component), &entry, std::string(path), typeName});
    }
  }
}

Component* DocumentBuilder::AddComponent(SceneObject& object, const std::string& typeName,
                                         std::string_view path) {
  const ComponentRegistry::TypeInfo* info = ComponentRegistry::Find(typeName);
  if (info == nullptr) {
    Error(path, "unknown component type " + Quoted(typeName));
    return nullptr;
  }
  if (info->add == nullptr) {
    Error(path, "component type " + Quoted(typeName) + " cannot be created");
    return nullptr;
  }
  if (info->isTransform) {
    Transform& current = object.transform();
    if (info->isInstance(current)) {
      return &current;  // the object has that kind of transform already
    }
    // typeid compares the exact run-time type: a plain Transform goes on to add below, while an
    // object whose transform is already of a derived type, and not the one asked for, is refused.
    if (typeid(current) != typeid(Transform)) {
      Error(path, typeName + ": the object already has a transform of type " +
                      Quoted(ComponentRegistry::NameOf(current)));
      return nullptr;
    }
  }
  // An exception derived from std::exception ends only this component; the rest of the list is
  // still processed.
  try {
    Component* added = info->add(object);
    if (added == nullptr) {
      Error(path, typeName + ": could not be added");
    }
    return added;
  } catch (const std::exception& e) {
    Error(path, typeName + ": " + e.what());
    return nullptr;
  }
}

// Converts the entry's keys into one record and hands it to WriteFields in a single call. A key
// that is unknown or does not convert is reported and left out, while the others are still
// written.
void DocumentBuilder::WriteComponentFields(const PendingComponent& pending) {
  Component* component = pending.component.get();
  if (component == nullptr) {
    return;
  }
  std::vector<FieldInfo> infos = DescribeFields(*component);
  FieldRecord record;
  const RefReader refs = [this](const Json& ref, ObjectRef& out, std::string& error) {
    return ResolveReference(ref, out, error);
  };
  for (auto it = pending.entry->begin(); it != pending.entry->end(); ++it) {
    const std::string& key = it.key();
    // Tested on the raw key, before the prefix is removed: "type" is passed over here, while
    // "field.type" goes on and is looked up as the field "type".
    if (IsEntryKey(key)) {
      continue;
    }
    const std::string_view fieldName = FieldNameForKey(key);
    const FieldInfo* info = nullptr;
    for (const FieldInfo& f : infos) {
      if (f.name == fieldName) {
        info = &f;
        break;
      }
    }
    if (info == nullptr) {
      Error(pending.objectPath, pending.typeName + "." + key + ": no such field");
      continue;
    }
    FieldValue value;
    std::string error;
    if (!JsonToField(*it, info->type, refs, value, error)) {
      Error(pending.objectPath, pending.typeName + "." + key + ": " + error);
      continue;
    }
    record.Set(std::string(fieldName), std::move(value));
  }
  if (record.empty()) {
    return;
  }
  try {
    for (const std::string& error : WriteFields(*component, record)) {
      Error(pending.objectPath, FieldErrorLine(pending.typeName, error));
    }
  } catch (const std::exception& e) {
    Error(pending.objectPath, pending.typeName + ": " + e.what());
  }
}

// Serves as the RefReader for this document. The "ref" key must exist, since indexing a const
// object cannot add it; ObjectValue checks that before it calls. The handle is set only on
// success: to the object itself or, with "component", to that component on it.
bool DocumentBuilder::ResolveReference(const Json& ref, ObjectRef& out, std::string& error) {
  const Json& pathValue = ref["ref"];
  if (!pathValue.is_string()) {
    error = "\"ref\" must be a path string, got " + JsonSnippet(pathValue);
    return false;
  }
  const std::string& path = pathValue.get_ref<const std::string&>();
  SceneObject* target = ResolveObjectPath(m_Roots, path);
  if (target == nullptr) {
    error = "no object at path " + Quoted(path);
    return false;
  }
  auto component = ref.find("component");
  if (component == ref.end()) {
    out.handle = target->handle();
    return true;
  }
  if (!component->is_string()) {
    error = "\"component\" must be a type name, got " + JsonSnippet(*component);
    return false;
  }
  const std::string& typeName = component->get_ref<const std::string&>();
  // Checked apart from GetComponent, so that a misspelled type is told from a known type the
  // object lacks.
  if (ComponentRegistry::Find(typeName) == nullptr) {
    error = "unknown component type " + Quoted(typeName);
    return false;
  }
  Component* c = target->GetComponent(typeName);
  if (c == nullptr) {
    error = Quoted(path) + " has no " + typeName;
    return false;
  }
  out.handle = c->handle();
  return true;
}

}  // namespace engine::detail
