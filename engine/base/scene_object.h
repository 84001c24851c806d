// SceneObject: a named node of a scene. It owns its components (the first one is always its
// Transform) and its child objects; everything else refers to it through Ref<SceneObject>.
// It has an active flag of its own (activeSelf) and is active in the hierarchy when it and all
// its ancestors are active and its scene is live. Destroy is deferred to the end of the frame
// and takes the children and components with it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/base/component.h"
#include "engine/base/component_registry.h"
#include "engine/base/object.h"
#include "engine/base/ref.h"
#include "engine/base/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
  struct Key {};  // only the scene graph constructs scene objects

 public:
  // Creates an active object with a Transform, as a child of `parent` (keeping its local
  // placement at zero) or as a root of the active scene.
  static SceneObject& Create(std::string name = "New Object", Transform* parent = nullptr);
  // Creates a root object in a given scene (the storage scene, for templates).
  static SceneObject& CreateIn(Scene& scene, std::string name = "New Object");

  SceneObject(Key, std::string name, Scene& scene);
  ~SceneObject() override;

  // ---- hierarchy and scene ----
  Transform& transform() const { return *m_Transform; }
  Scene& scene() const { return *m_Scene; }
  // The parent object, or nullptr for a root (Transform has the full hierarchy interface).
  SceneObject* parentObject() const { return m_Parent; }
  std::span<const std::unique_ptr<SceneObject>> children() const { return m_Children; }
  // True when this object's root lives in the persistent scene.
  bool keptAcrossScenes() const;

  // ---- activation ----
  bool activeSelf() const { return m_ActiveSelf; }
  bool activeInHierarchy() const { return m_ActiveInHierarchy; }
  // Sets the object's own flag; components whose active-and-enabled state changes get
  // OnEnable/OnDisable, and routines of components that become inactive stop.
  void SetActive(bool active);

  // 0..31; values outside are refused with an error line.
  int layer() const { return m_Layer; }
  void setLayer(int layer);

  // ---- components ----
  // Adds a new T (constructed from args) and runs its OnCreate and, if it is active, OnEnable.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  // Adds a component by its registered type name; nullptr and an error line when the name is
  // unknown. A registered Transform type replaces the Transform (see SetTransformType).
  Component* AddComponent(std::string_view typeName);
  // Replaces a plain Transform by a T derived from Transform (a UI rectangle, say), keeping
  // the local placement, children and sibling position. Returns the existing transform if it is
  // a T already; nullptr and an error line if it is some other derived type.
  template <class T>
  T* SetTransformType();

  // The first component that is a T (nullptr if none). Components waiting for their destroy
  // are skipped by every lookup.
  template <class T>
  T* GetComponent() const;
  // The same by registered type name (a base type name matches derived components).
  Component* GetComponent(std::string_view typeName) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth first; inactive ones only if asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  // All components, the Transform first.
  std::span<const std::unique_ptr<Component>> components() const { return m_Components; }

  // ---- lookup, messages, destroy ----
  // An active, not destroyed object with that name in the loaded scenes (in load order) and
  // then the persistent scene, depth first; a name with "/" is a path from a root ("a/b/c").
  static SceneObject* Find(std::string_view nameOrPath);
  // Calls the handler of `method` on every component of this object that registered one.
  // Returns how many did.
  int DeliverMessage(std::string_view method, const std::string& text);
  // Queues this object, its children and all their components for destruction at the end of
  // the frame; isDestroyed() is true for all of them at once.
  void ScheduleDestroy() override;

 private:
  friend class Transform;
  friend class World;
  friend class SceneManager;
  friend void KeepAcrossScenes(SceneObject& object);

  void AttachComponent(std::unique_ptr<Component> component);
  void ReplaceTransform(std::unique_ptr<Transform> replacement);
  // Recomputes activeInHierarchy for this subtree and brings every component's state in line
  // with it. Without `force` a subtree whose flag did not change is skipped (right for
  // SetActive; moves between scenes force the full walk).
  void RefreshActivation(bool force);
  void SetSceneRecursive(Scene& scene);
  template <class T, class Out>
  void CollectInChildren(bool includeInactive, Out& out, bool firstOnly) const;

  std::vector<std::unique_ptr<Component>> m_Components;
  std::vector<std::unique_ptr<SceneObject>> m_Children;
  Transform* m_Transform = nullptr;
  SceneObject* m_Parent = nullptr;
  Scene* m_Scene = nullptr;
  int m_Layer = 0;
  bool m_ActiveSelf = true;
  bool m_ActiveInHierarchy = false;
};

// ---- clone ----
// Clones `original` and its whole hierarchy: names (the clone's root gets "(Clone)" appended),
// active flags, layers, components with their enabled state and reflected fields. Every
// reference (object or component) that pointed inside the original hierarchy points to its
// counterpart in the clone; references to outside objects stay. The clone is a child of
// `parent` with the original's local placement, or a root of the active scene. Components of
// the clone get OnCreate (all of them, after all fields are copied) and then OnEnable.
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
// The same, then placed at a world position and rotation.
SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);
// Clones the component's object and returns the clone's counterpart of that component
// (nullptr, with an error line, if that component could not be cloned).
Component* InstantiateComponent(const Component& original, Transform* parent = nullptr);
template <class T>
  requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Transform* parent = nullptr) {
  return static_cast<T*>(InstantiateComponent(original, parent));
}

namespace detail {
// Error line for SetTransformType on an object whose transform is another derived type.
void ReportTransformClash(const SceneObject& object, const std::type_info& wanted);
}  // namespace detail

// ---- template definitions ----

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component type");
  static_assert(!std::is_base_of_v<Transform, T>,
                "every object has one Transform; use SetTransformType<T>() to change its type");
  ComponentRegistry::RememberType<T>();
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& result = *component;
  AttachComponent(std::move(component));
  return result;
}

template <class T>
T* SceneObject::SetTransformType() {
  static_assert(std::is_base_of_v<Transform, T>, "SetTransformType<T> needs a Transform type");
  if (T* existing = dynamic_cast<T*>(m_Transform)) {
    return existing;
  }
  if (typeid(*m_Transform) != typeid(Transform)) {
    detail::ReportTransformClash(*this, typeid(T));
    return nullptr;
  }
  ComponentRegistry::RememberType<T>();
  auto replacement = std::make_unique<T>();
  T* result = replacement.get();
  ReplaceTransform(std::move(replacement));
  return result;
}

template <class T>
T* SceneObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Transform>) {
    return m_Transform;
  } else {
    for (const auto& c : m_Components) {
      if (!c->isDestroyed()) {
        if (T* t = dynamic_cast<T*>(c.get())) {
          return t;
        }
      }
    }
    return nullptr;
  }
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : m_Components) {
    if (!c->isDestroyed()) {
      if (T* t = dynamic_cast<T*>(c.get())) {
        out.push_back(t);
      }
    }
  }
  return out;
}

template <class T, class Out>
void SceneObject::CollectInChildren(bool includeInactive, Out& out, bool firstOnly) const {
  if (!includeInactive && !m_ActiveInHierarchy) {
    return;
  }
  for (const auto& c : m_Components) {
    if (!c->isDestroyed()) {
      if (T* t = dynamic_cast<T*>(c.get())) {
        out.push_back(t);
        if (firstOnly) {
          return;
        }
      }
    }
  }
  for (const auto& child : m_Children) {
    if (child->isDestroyed()) {
      continue;
    }
    child->CollectInChildren<T>(includeInactive, out, firstOnly);
    if (firstOnly && !out.empty()) {
      return;
    }
  }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren<T>(includeInactive, out, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren<T>(includeInactive, out, false);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o != nullptr; o = o->m_Parent) {
    if (T* t = o->GetComponent<T>()) {
      return t;
    }
  }
  return nullptr;
}

template <class T>
ComponentRegistry::TypeInfo ComponentRegistry::MakeInfo(std::string name) {
  TypeInfo info;
  info.name = std::move(name);
  info.type = &typeid(T);
  info.isTransform = std::is_base_of_v<Transform, T>;
  info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    if constexpr (std::is_base_of_v<Transform, T>) {
      info.add = [](SceneObject& o) -> Component* { return o.SetTransformType<T>(); };
    } else {
      info.add = [](SceneObject& o) -> Component* { return &o.AddComponent<T>(); };
    }
  }
  return info;
}

}  // namespace engine
