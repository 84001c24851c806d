// Clone of a scene-object hierarchy: objects and components are made first, then every
// reflected field is copied with references into the original hierarchy remapped, and only then
// do the clone's components get their lifecycle calls.
#include <fmt/format.h>

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/component_registry.h"
#include "engine/base/reflector.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// State of one clone run. `counterpart` maps the handles of original objects and components to
// those of their copies; `components` pairs each original component with its copy for the field
// copy that follows.
struct CloneContext {
  std::unordered_map<Handle, Handle> counterpart;  // original -> clone
  std::vector<std::pair<Component*, Component*>> components;
};

// Rewrites references in place, descending into lists and records. A handle that is not in the map
// refers to something that was not cloned and is kept: a list holding a child and an outside
// object ends up with the child's clone and the same outside object.
void Remap(FieldValue& value, const CloneContext& ctx) {
  if (ObjectRef* ref = value.As<ObjectRef>()) {
    auto it = ctx.counterpart.find(ref->handle);
    if (it != ctx.counterpart.end()) {
      ref->handle = it->second;
    }
  } else if (FieldList* list = value.As<FieldList>()) {
    for (FieldValue& item : *list) {
      Remap(item, ctx);
    }
  } else if (FieldRecord* record = value.As<FieldRecord>()) {
    for (NamedField& f : record->fields) {
      Remap(f.value, ctx);
    }
  }
}

std::string TypeNameFor(const Component& c) {
  std::string name = ComponentRegistry::NameOf(c);
  return name.empty() ? detail::ReflectedTypeName(typeid(c)) : name;
}

// One object of the clone with its components; its children are the caller's.
SceneObject& CloneOne(const SceneObject& original, Transform* parent, std::string name,
                      CloneContext& ctx) {
  SceneObject& copy = SceneObject::Create(std::move(name), parent);
  copy.setLayer(original.layer());
  // Copies the object's own flag, not its state in the hierarchy, so an inactive parent of the
  // original does not switch the clone off.
  copy.SetActive(original.activeSelf());
  ctx.counterpart.emplace(original.handle(), copy.handle());

  Transform& from = original.transform();
  // Only a derived Transform has to be added, replacing the plain one. This comes before the two
  // entries below, which must record the Transform the copy ends up with.
  if (typeid(from) != typeid(Transform)) {
    const ComponentRegistry::TypeInfo* info = ComponentRegistry::Of(from);
    if (info == nullptr || info->add == nullptr || info->add(copy) == nullptr) {
      log::Error(fmt::format("Instantiate: cannot make a {} for the clone of '{}'",
                             TypeNameFor(from), original.name()));
    }
  }
  ctx.counterpart.emplace(from.handle(), copy.transform().handle());
  ctx.components.emplace_back(&from, &copy.transform());

  for (const auto& c : original.components()) {
    if (c.get() == &from || c->isDestroyed()) {
      continue;
    }
    // Of looks up the exact dynamic type, not a registered base, so a component is cloned as what
    // it is or skipped. A skipped one gets no counterpart, and references to it keep the original
    // handle.
    const ComponentRegistry::TypeInfo* info = ComponentRegistry::Of(*c);
    Component* made = info != nullptr && info->add != nullptr ? info->add(copy) : nullptr;
    if (made == nullptr) {
      log::Error(fmt::format("Instantiate: cannot clone a {} on '{}' (not default-constructible)",
                             TypeNameFor(*c), original.name()));
      continue;
    }
    made->setEnabled(c->enabled());
    ctx.counterpart.emplace(c->handle(), made->handle());
    ctx.components.emplace_back(c.get(), made);
  }
  return copy;
}

// The hierarchy in depth-first order, with a work list instead of recursion: a chain of any
// depth is cloned without running out of stack.
SceneObject& CloneTree(const SceneObject& original, Transform* parent, std::string name,
                       CloneContext& ctx) {
  struct Pending {
    const SceneObject* original;
    Transform* parent;
  };
  std::vector<Pending> pending;
  auto queueChildren = [&pending](const SceneObject& from, SceneObject& copy) {
    const auto children = from.children();
    // Pushed in reverse because the last entry is popped first: children A, B, C go in as C, B, A
    // and are made as A, B, C, each with its whole subtree before the next sibling.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (!(*it)->isDestroyed()) {
        pending.push_back({it->get(), &copy.transform()});
      }
    }
  };
  SceneObject& root = CloneOne(original, parent, std::move(name), ctx);
  queueChildren(original, root);
  while (!pending.empty()) {
    // Taken by value, since pop_back destroys the entry and queueChildren may reallocate the
    // vector.
    const Pending next = pending.back();
    pending.pop_back();
    SceneObject& copy = CloneOne(*next.original, next.parent, next.original->name(), ctx);
    queueChildren(*next.original, copy);
  }
  return root;
}

struct Placement {
  Vector3 position;
  Quaternion rotation;
};

SceneObject& CloneWith(const SceneObject& original, Transform* parent,
                       std::optional<Placement> placement, CloneContext& ctx) {
  // Opened before the first object is made and finished last, so that lifecycle calls find all
  // fields, references and the placement set.
  CreationBatch batch;
  SceneObject& root = CloneTree(original, parent, original.name() + "(Clone)", ctx);
  // Needs the complete tree: a field may refer to an object made later than its own component, and
  // Remap can only replace handles already in the map.
  for (auto& [from, to] : ctx.components) {
    FieldRecord fields = ReadFields(*from);
    for (NamedField& f : fields.fields) {
      Remap(f.value, ctx);
    }
    for (const std::string& error : WriteFields(*to, fields)) {
      log::Error(fmt::format("Instantiate: {} on '{}': {}", TypeNameFor(*to), to->name(), error));
    }
  }
  // Comes after the field copy, which includes the root's Transform and could overwrite a
  // placement made earlier.
  if (placement) {
    root.transform().SetPositionAndRotation(placement->position, placement->rotation);
  }
  batch.Finish();
  return root;
}

}  // namespace

SceneObject& Instantiate(const SceneObject& original, Transform* parent) {
  CloneContext ctx;
  return CloneWith(original, parent, std::nullopt, ctx);
}

SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent) {
  CloneContext ctx;
  return CloneWith(original, parent, Placement{position, rotation}, ctx);
}

// Clones the whole object that owns the component, children included, then finds the copy through
// its handle. The result is null when the component was skipped, either because it was already
// destroyed or because its type could not be made. The cast holds because a component's handle is
// only ever paired with another component's.
Component* InstantiateComponent(const Component& original, Transform* parent) {
  CloneContext ctx;
  CloneWith(original.sceneObject(), parent, std::nullopt, ctx);
  auto it = ctx.counterpart.find(original.handle());
  return it != ctx.counterpart.end() ? static_cast<Component*>(ResolveHandle(it->second)) : nullptr;
}

}  // namespace engine
