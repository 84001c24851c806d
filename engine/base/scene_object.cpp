/*
 * Builds and maintains the tree of scene objects: creation, activation, lookup, messages and
 * destruction. Ownership runs downward, from a scene to its roots, from a parent to its children
 * and from an object to its components, the transform being the first of these. Activation and
 * destroy marks spread through a subtree on an explicit stack, and World does the lifecycle work
 * that follows. Destruction has two stages: ScheduleDestroy marks and queues, and the destructor
 * frees the subtree later, when its owner lets go.
 */
#include "engine/base/scene_object.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "engine/base/reflector.h"
#include "engine/base/scene.h"
#include "engine/base/world.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// Depth-first search of one root's subtree for an active, not destroyed object of that name.
SceneObject* FindActiveByName(SceneObject& object, std::string_view name) {
  if (!object.activeInHierarchy() || object.isDestroyed()) {
    return nullptr;
  }
  if (object.name() == name) {
    return &object;
  }
  for (const auto& child : object.children()) {
    if (SceneObject* hit = FindActiveByName(*child, name)) {
      return hit;
    }
  }
  return nullptr;
}

// The scenes Find searches, in order.
std::vector<Scene*> SearchedScenes() {
  std::vector<Scene*> scenes;
  for (std::size_t i = 0; i < SceneManager::sceneCount(); ++i) {
    scenes.push_back(SceneManager::GetSceneAt(i));
  }
  scenes.push_back(&SceneManager::persistentScene());
  return scenes;
}

}  // namespace

SceneObject::SceneObject(Key, std::string name, Scene& scene)
    : Object(std::move(name)), m_Scene(&scene) {}

namespace {

// Destructors of nested objects run inside each other; below this depth the children of an
// object are handed to the outermost destructor instead, so a chain of any depth is freed
// without running out of stack. (Destructors touch no other object: the lifecycle calls have
// run by then.)
constexpr int kNestedDestroyLimit = 256;
// Counts the destructors running inside each other on this thread; at 0 the next one is the
// outermost and owns the list that t_DeferredChildren points to.
thread_local int t_DestroyDepth = 0;
thread_local std::vector<std::unique_ptr<SceneObject>>* t_DeferredChildren = nullptr;

}  // namespace

SceneObject::~SceneObject() {
  // Children go first, then the components from the last to the Transform.
  if (t_DestroyDepth >= kNestedDestroyLimit && t_DeferredChildren != nullptr) {
    // In a chain of 1000 objects numbered from 0, object 256 finds depth 256 and hands over 257.
    // The outermost loop frees that one at depth 1, so 512 is the next to hand over its child.
    for (auto& child : m_Children) {
      t_DeferredChildren->push_back(std::move(child));
    }
    m_Children.clear();
  } else if (t_DestroyDepth == 0) {
    std::vector<std::unique_ptr<SceneObject>> deferred;
    t_DeferredChildren = &deferred;
    ++t_DestroyDepth;
    m_Children.clear();
    while (!deferred.empty()) {
      std::unique_ptr<SceneObject> next = std::move(deferred.back());
      // Removed from the list before it is freed, because its destructor may push more children
      // onto the same list.
      deferred.pop_back();
      next.reset();
    }
    --t_DestroyDepth;
    t_DeferredChildren = nullptr;
  } else {
    ++t_DestroyDepth;
    m_Children.clear();
    --t_DestroyDepth;
  }
  // std::vector promises no order for destroying its elements, so they are popped one by one.
  while (!m_Components.empty()) {
    m_Components.pop_back();
  }
}

SceneObject& SceneObject::Create(std::string name, Transform* parent) {
  if (parent == nullptr) {
    return CreateIn(SceneManager::activeScene(), std::move(name));
  }
  SceneObject& owner = parent->sceneObject();
  auto object = std::make_unique<SceneObject>(Key{}, std::move(name), owner.scene());
  SceneObject& result = *object;
  result.m_Parent = &owner;
  owner.m_Children.push_back(std::move(object));
  if (owner.isDestroyed()) {
    result.MarkDestroyed();  // it goes with its parent at the end of the frame
  }
  result.m_ActiveInHierarchy = owner.m_ActiveInHierarchy;
  auto transform = std::make_unique<Transform>();
  result.m_Transform = transform.get();
  result.AttachComponent(std::move(transform));
  return result;
}

SceneObject& SceneObject::CreateIn(Scene& scene, std::string name) {
  auto object = std::make_unique<SceneObject>(Key{}, std::move(name), scene);
  SceneObject& result = *object;
  scene.m_Roots.push_back(std::move(object));
  result.m_ActiveInHierarchy = scene.isLive();
  auto transform = std::make_unique<Transform>();
  result.m_Transform = transform.get();
  result.AttachComponent(std::move(transform));
  // Comes last, because ScheduleDestroy marks the components present and the transform has to be
  // among them.
  if (!scene.isLoaded()) {
    result.ScheduleDestroy();  // an unloaded scene's objects are on their way out
  }
  return result;
}

bool SceneObject::keptAcrossScenes() const {
  return m_Scene->kind() == Scene::Kind::Persistent;
}

void SceneObject::SetActive(bool active) {
  if (m_ActiveSelf == active) {
    return;
  }
  m_ActiveSelf = active;
  // Under an inactive parent the result is inactive either way, so the walk ends at this object
  // and only m_ActiveSelf has changed.
  RefreshActivation(false);
}

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::Error(fmt::format("layer {} of '{}' is outside 0..31", layer, name()));
    return;
  }
  m_Layer = layer;
}

namespace {

// Takes a used list out of the pool to reuse its memory. Since it is taken out, a
// RefreshActivation started while another is still running gets a list of its own.
template <class T>
std::vector<T> TakeSpare(std::vector<std::vector<T>>& spares) {
  if (spares.empty()) {
    return {};
  }
  std::vector<T> list = std::move(spares.back());
  spares.pop_back();
  return list;
}

template <class T>
void ReturnSpare(std::vector<std::vector<T>>& spares, std::vector<T>&& list) {
  list.clear();
  spares.push_back(std::move(list));
}

}  // namespace

// Recomputes m_ActiveInHierarchy from this object down, then passes the components of the visited
// objects to World::Sync. Without `force` a branch is left where the flag holds; with it the whole
// subtree is walked and synced, changed or not.
void SceneObject::RefreshActivation(bool force) {
  std::vector<Handle> touched = TakeSpare(World::State().spareHandleLists);
  std::vector<SceneObject*> stack = TakeSpare(World::State().spareObjectLists);
  stack.push_back(this);
  while (!stack.empty()) {
    SceneObject* node = stack.back();
    stack.pop_back();
    // A parent is updated before its children are pushed, so its flag is already the new one here.
    // A root follows its scene instead.
    const bool parentActive =
        node->m_Parent != nullptr ? node->m_Parent->m_ActiveInHierarchy : node->m_Scene->isLive();
    const bool now = node->m_ActiveSelf && parentActive;
    const bool was = node->m_ActiveInHierarchy;
    if (now == was && !force) {
      continue;  // nothing below changes either
    }
    node->m_ActiveInHierarchy = now;
    for (const auto& c : node->m_Components) {
      if (was && !now) {
        World::NoteDeactivated(*c);
      }
      // Handles, not pointers: a component that is gone by the time its turn comes no longer
      // resolves and is skipped.
      touched.push_back(c->handle());
    }
    // Reverse order on the stack keeps the walk in sibling order.
    for (auto it = node->m_Children.rbegin(); it != node->m_Children.rend(); ++it) {
      stack.push_back(it->get());
    }
  }
  // Lifecycle calls only after every flag is right, so they see a consistent hierarchy.
  for (Handle h : touched) {
    if (auto* c = static_cast<Component*>(ResolveHandle(h))) {
      World::Sync(*c);
    }
  }
  ReturnSpare(World::State().spareHandleLists, std::move(touched));
  ReturnSpare(World::State().spareObjectLists, std::move(stack));
}

void SceneObject::SetSceneRecursive(Scene& scene) {
  m_Scene = &scene;
  for (const auto& child : m_Children) {
    child->SetSceneRecursive(scene);
  }
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  component->m_SceneObject = this;
  Component& ref = *component;
  m_Components.push_back(std::move(component));
  World::Register(ref);
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> replacement) {
  ++World::State().hierarchyGeneration;
  Transform& old = *m_Transform;
  replacement->m_LocalPosition = old.m_LocalPosition;
  replacement->m_LocalRotation = old.m_LocalRotation;
  replacement->m_LocalScale = old.m_LocalScale;
  replacement->m_SceneObject = this;
  // The old transform is kept alive until m_Transform and the front slot name the new one, so its
  // destructor does not run while the object still points to it. Pointers held elsewhere to the
  // old transform are invalid afterwards.
  std::unique_ptr<Component> previous = std::move(m_Components.front());
  m_Transform = replacement.get();
  m_Components.front() = std::move(replacement);
  previous.reset();
  // Start clean so that MarkDirty reaches the children (their caches named the old transform).
  m_Transform->m_Dirty = false;
  m_Transform->MarkDirty();
  World::Register(*m_Transform);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
  const ComponentRegistry::TypeInfo* info = ComponentRegistry::Find(typeName);
  if (info == nullptr) {
    log::Error(
        fmt::format("AddComponent: no component type named '{}' (on '{}')", typeName, name()));
    return nullptr;
  }
  if (info->add == nullptr) {
    log::Error(fmt::format("AddComponent: component type '{}' cannot be created (on '{}')",
                           typeName, name()));
    return nullptr;
  }
  return info->add(*this);
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  const ComponentRegistry::TypeInfo* info = ComponentRegistry::Find(typeName);
  if (info == nullptr) {
    return nullptr;
  }
  for (const auto& c : m_Components) {
    if (!c->isDestroyed() && info->isInstance(*c)) {
      return c.get();
    }
  }
  return nullptr;
}

SceneObject* SceneObject::Find(std::string_view nameOrPath) {
  std::string_view path = nameOrPath;
  // A plain name matches at any depth; with a slash the first part has to name a root. So "arm"
  // can find a nested object, while "/arm" finds only a root.
  const bool isPath = path.find('/') != std::string_view::npos;
  if (!isPath) {
    for (Scene* scene : SearchedScenes()) {
      for (const auto& root : scene->roots()) {
        if (SceneObject* hit = FindActiveByName(*root, path)) {
          return hit;
        }
      }
    }
    return nullptr;
  }
  while (!path.empty() && path.front() == '/') {
    path.remove_prefix(1);  // "/a/b" names a root as well
  }
  const std::size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  // "a/b/c" splits into root "a" and rest "b/c"; "/a" and "a/" both leave the rest empty and mean
  // the root itself.
  const std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Scene* scene : SearchedScenes()) {
    for (const auto& root : scene->roots()) {
      if (root->name() != rootName || !root->activeInHierarchy() || root->isDestroyed()) {
        continue;
      }
      Transform* hit = rest.empty() ? &root->transform() : root->transform().Find(rest);
      // An active root can hold inactive objects, so the hit is tested itself. If it fails, the
      // search goes on with the next root of that name.
      if (hit != nullptr && hit->sceneObject().activeInHierarchy()) {
        return &hit->sceneObject();
      }
    }
  }
  return nullptr;
}

int SceneObject::DeliverMessage(std::string_view method, const std::string& text) {
  int handled = 0;
  // Goes by index and reads the size again each time, since a handler may add components and so
  // move the vector's storage; one added during delivery is offered the message too.
  for (std::size_t i = 0; i < m_Components.size(); ++i) {
    Component* c = m_Components[i].get();
    if (c->isDestroyed() || !c->HandlesMessage(method)) {
      continue;
    }
    ++handled;
    World::Guarded(*c, method, [&] { c->ReceiveMessage(method, text); });
  }
  return handled;
}

void SceneObject::ScheduleDestroy() {
  if (isDestroyed()) {
    return;
  }
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* node = stack.back();
    stack.pop_back();
    node->MarkDestroyed();
    for (const auto& c : node->m_Components) {
      c->MarkDestroyed();
    }
    for (const auto& child : node->m_Children) {
      stack.push_back(child.get());
    }
  }
  // Only the top object is queued: it owns the marked descendants, which are freed with it.
  World::QueueDestroy(*this);
}

namespace detail {

void ReportTransformClash(const SceneObject& object, const std::type_info& wanted) {
  // typeid on a polymorphic reference gives the dynamic type, so the message names the transform
  // actually in place.
  log::Error(fmt::format("'{}' already has a {} as its transform; cannot make it a {}",
                         object.name(), ReflectedTypeName(typeid(object.transform())),
                         ReflectedTypeName(wanted)));
}

}  // namespace detail

}  // namespace engine
