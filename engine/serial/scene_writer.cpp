/*
 * Converts live scene objects into a JSON document and writes such documents to disk.
 * DocumentWriter first records the path of every object to be saved, then walks the same trees
 * again to write them, so a reference can point to an object that is written later. Several values
 * are left out when they are at their defaults, and objects already marked as destroyed are
 * skipped. What cannot be expressed becomes a warning, and the save goes on.
 */
#include "engine/serial/scene_writer.h"
#include "engine/files/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "engine/base/component_registry.h"
#include "engine/base/reflector.h"
#include "engine/log/log.h"
#include "engine/serial/component_keys.h"
#include "engine/serial/json_format.h"
#include "engine/serial/object_path.h"

namespace engine {

namespace {

// Serves one save: the constructor collects roots and paths, and Write must see the same unchanged
// trees, because it looks references up in those paths.
class DocumentWriter {
 public:
  DocumentWriter(std::span<const SceneObject* const> roots, const SaveOptions& options)
      : m_Options(options) {
    for (const SceneObject* root : roots) {
      if (root != nullptr && !root->isDestroyed()) {
        // The cast is needed because ResolveObjectPath takes pointers to non-const objects.
        m_Roots.push_back(const_cast<SceneObject*>(root));
        MapPaths(*root, root->name());
      }
    }
  }

  Json Write() {
    Json objects = Json::array();
    for (SceneObject* root : m_Roots) {
      objects.push_back(WriteObject(*root, root->name(), true));
    }
    Json document = Json::object();
    document["objects"] = std::move(objects);
    return document;
  }

 private:
  void MapPaths(const SceneObject& object, const std::string& path) {
    // emplace keeps the first path: if both A and its child B are given as roots in that order, B
    // stays "A/B".
    m_Paths.emplace(&object, path);
    for (const auto& child : object.children()) {
      if (!child->isDestroyed()) {
        MapPaths(*child, path + "/" + child->name());
      }
    }
  }

  void Warn(std::string line) {
    log::Warning(line);
    if (m_Options.warnings != nullptr) {
      m_Options.warnings->push_back(std::move(line));
    }
  }

  Json WriteObject(const SceneObject& object, const std::string& path, bool isRoot) {
    Json out = Json::object();
    out["name"] = object.name();
    if (!object.activeSelf()) {
      out["active"] = false;
    }
    if (object.layer() != 0) {
      const auto index = static_cast<std::size_t>(object.layer());
      const auto& names = m_Options.layerNames;
      // A layer without a name, including an index past the end of the list, is written as its
      // number.
      if (index < names.size() && !names[index].empty()) {
        out["layer"] = names[index];
      } else {
        out["layer"] = object.layer();
      }
    }
    // An object that has a parent in the live scene is saved without this flag, even as the root
    // of the document.
    if (isRoot && object.parentObject() == nullptr && object.keptAcrossScenes()) {
      out["keepAcrossScenes"] = true;
    }
    Json transform = WriteTransform(object.transform());
    if (!transform.empty()) {
      out["transform"] = std::move(transform);
    }
    Json components = Json::array();
    for (const auto& component : object.components()) {
      if (!component->isDestroyed()) {
        Json entry = WriteComponent(*component, path);
        if (!entry.is_null()) {
          components.push_back(std::move(entry));
        }
      }
    }
    if (!components.empty()) {
      out["components"] = std::move(components);
    }
    Json children = Json::array();
    for (const auto& child : object.children()) {
      if (!child->isDestroyed()) {
        children.push_back(WriteObject(*child, path + "/" + child->name(), false));
      }
    }
    if (!children.empty()) {
      out["children"] = std::move(children);
    }
    return out;
  }

  static Json WriteTransform(const Transform& t) {
    Json out = Json::object();
    auto value = [](FieldValue v) { return detail::FieldToJson(v, nullptr); };
    if (t.localPosition() != Vector3::Zero()) {
      out["position"] = value(t.localPosition());
    }
    if (t.localRotation() != Quaternion::Identity()) {
      // Euler angles come out of a quaternion with float noise (9.999998); a ten-thousandth of
      // a degree is far below anything visible, and files keep the angles people typed.
      Vector3 e = t.localEulerAngles();
      // 1e4 is a double, so the scaling runs in double precision: 9.999998 becomes 99999.98,
      // rounds to 100000 and comes back as 10.
      auto round = [](float a) { return static_cast<float>(std::round(a * 1e4) / 1e4); };
      out["rotation"] = value(Vector3(round(e.x), round(e.y), round(e.z)));
    }
    if (t.localScale() != Vector3::One()) {
      out["scale"] = value(t.localScale());
    }
    return out;
  }

  // The entry of one component, or null when it is not written (the plain Transform, which the
  // "transform" block covers, or a type that files cannot name).
  Json WriteComponent(Component& component, const std::string& path) {
    const bool isTransform = dynamic_cast<Transform*>(&component) != nullptr;
    // The cast also accepts classes derived from Transform, so the exact type is compared to skip
    // only the plain one.
    if (isTransform && typeid(component) == typeid(Transform)) {
      return nullptr;
    }
    const ComponentRegistry::TypeInfo* info = ComponentRegistry::Of(component);
    if (info == nullptr || info->name.empty()) {
      Warn("save: " + path + ": component of unregistered type " +
           detail::ReflectedTypeName(typeid(component)) + " not written");
      return nullptr;
    }
    Json out = Json::object();
    out["type"] = info->name;
    // A derived transform never gets an "enabled" key, even when it is disabled.
    if (!component.enabled() && !isTransform) {
      out["enabled"] = false;
    }
    FieldRecord fields = ReadFields(component);
    std::vector<std::string> placementFields;
    if (isTransform) {
      // A derived transform: its placement is in the "transform" block already.
      std::vector<FieldInfo> base;
      Reflector describer = Reflector::Describer(base);
      // The qualified call runs Transform's own Reflect even if the derived class overrides it, so
      // only the base fields are listed and the derived ones are still written below.
      static_cast<Transform&>(component).Transform::Reflect(describer);
      for (const FieldInfo& f : base) {
        placementFields.push_back(f.name);
      }
    }
    for (const NamedField& field : fields.fields) {
      if (std::find(placementFields.begin(), placementFields.end(), field.name) !=
          placementFields.end()) {
        continue;
      }
      // Set before the conversion because WriteRef, called back from it, receives only the
      // reference and takes its warning prefix from here.
      m_Context = path + ": " + info->name + "." + field.name;
      out[detail::FieldKeyFor(field.name)] =
          detail::FieldToJson(field.value, [this](const ObjectRef& ref) { return WriteRef(ref); });
    }
    return out;
  }

  Json WriteRef(const ObjectRef& ref) {
    Object* target = ResolveHandle(ref.handle);
    if (target == nullptr) {
      return nullptr;  // already gone: reads as none either way
    }
    const SceneObject* object = dynamic_cast<const SceneObject*>(target);
    const auto* component = dynamic_cast<const Component*>(target);
    if (component != nullptr) {
      object = &component->sceneObject();
    }
    // A target that is neither a scene object nor a component leaves object null and is treated
    // like one outside the saved trees.
    auto found = object != nullptr ? m_Paths.find(object) : m_Paths.end();
    if (found == m_Paths.end()) {
      Warn("save: " + m_Context + ": refers to \"" + target->name() +
           "\" outside the saved objects; written as null");
      return nullptr;
    }
    const std::string& path = found->second;
    Json out = Json::object();
    out["ref"] = path;
    // Resolves the path again as a check: with two siblings named "Item", "Panel/Item" finds the
    // first, so a reference to the second gets a warning but is still written.
    if (detail::ResolveObjectPath(m_Roots, path) != object) {
      Warn("save: " + m_Context + ": path \"" + path +
           "\" also names an earlier sibling of the same name; the reference will read back "
           "to that one");
    }
    if (component != nullptr) {
      const ComponentRegistry::TypeInfo* info = ComponentRegistry::Of(*component);
      std::string typeName = info != nullptr && !info->name.empty()
                                 ? info->name
                                 : ComponentRegistry::NameOf(*component);
      // Without a type name the whole reference is dropped, since the path alone would name the
      // object instead of its component.
      if (typeName.empty()) {
        Warn("save: " + m_Context +
             ": refers to a component of unregistered type; written "
             "as null");
        return nullptr;
      }
      out["component"] = typeName;
      // The same check for components: the file holds only the type name, so of two components of
      // one type just the first can be found again.
      if (object->GetComponent(typeName) != component) {
        Warn("save: " + m_Context + ": \"" + path + "\" has more than one " + typeName +
             "; the reference will read back to the first");
      }
    }
    return out;
  }

  // Held by reference, so the options must outlive the writer.
  const SaveOptions& m_Options;
  std::vector<SceneObject*> m_Roots;
  std::unordered_map<const SceneObject*, std::string> m_Paths;
  std::string m_Context;
};

}  // namespace

Json SaveSceneObject(const SceneObject& object, const SaveOptions& options) {
  const SceneObject* roots[] = {&object};
  return SaveSceneObjects(roots, options);
}

Json SaveSceneObjects(std::span<const SceneObject* const> roots, const SaveOptions& options) {
  return DocumentWriter(roots, options).Write();
}

Json SaveScene(const Scene& scene, const SaveOptions& options) {
  std::vector<const SceneObject*> roots;
  for (const auto& root : scene.roots()) {
    if (!root->isDestroyed()) {
      roots.push_back(root.get());
    }
  }
  return SaveSceneObjects(roots, options);
}

Status WriteSceneFile(const std::filesystem::path& path, const Json& document) {
  // The full text is formatted in memory before the file is touched.
  if (const Status written = WriteFileAtomically(path, FormatSceneDocument(document)); !written) {
    return Fail(path.string() + ": " + written.error());
  }
  return Ok();
}

}  // namespace engine
