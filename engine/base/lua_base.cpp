// Scripts see scene objects and components as handles: a destroyed object raises "object
// destroyed" when used, engine.IsNull tells it apart, and every object reaches scripts as its
// most-derived bound class. Component types are named as the component registry names them
// (go:AddComponent("Transform"), go:GetComponent("Button")).
#include "engine/base/lua_base.h"

#include <lua.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/base.h"
#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"

namespace engine {

namespace {

using TypeInfo = ComponentRegistry::TypeInfo;

// ---- component lookups by type name ------------------------------------------------------------

// What a type-name argument selects. An unknown name selects nothing (the lookups come back
// empty, as they would for a type no object has); no name selects every component.
struct TypeFilter {
  // Null in two cases, when no name was given and when the name was not found, so it can't be read
  // without `unknown`.
  const TypeInfo* type = nullptr;
  bool unknown = false;

  // `unknown` has to be tested first: for an unknown name `type` is null as well, and the last
  // test alone would then accept every component. Components whose destroy has been asked for are
  // left out although they still resolve until the end of the frame.
  bool Accepts(const Component& c) const {
    return !unknown && !c.isDestroyed() && (type == nullptr || type->isInstance(c));
  }
};

// With no name both members keep their defaults and the filter accepts any live component. With a
// name the registry doesn't have, Find gives null, `unknown` becomes true and nothing passes.
TypeFilter FilterFor(std::optional<std::string_view> name) {
  TypeFilter f;
  if (name) {
    f.type = ComponentRegistry::Find(*name);
    f.unknown = f.type == nullptr;
  }
  return f;
}

// This object first, then its descendants depth first; inactive objects only if asked.
void CollectInChildren(const SceneObject& o, const TypeFilter& f, bool includeInactive,
                       bool firstOnly, std::vector<Component*>& out) {
  // Returning before the child loop drops the whole subtree. With includeInactive false, starting
  // on an inactive object therefore finds nothing, not even that object's own components.
  if (!includeInactive && !o.activeInHierarchy()) {
    return;
  }
  for (const auto& c : o.components()) {
    if (f.Accepts(*c)) {
      out.push_back(c.get());
      if (firstOnly) {
        return;
      }
    }
  }
  for (const auto& child : o.children()) {
    // A child on its way out is skipped together with everything below it, whatever
    // includeInactive says.
    if (child->isDestroyed()) {
      continue;
    }
    CollectInChildren(*child, f, includeInactive, firstOnly, out);
    // `out` is shared by the whole recursion, so a non-empty vector here means that the child or
    // something below it matched. This holds only if the first caller passes an empty vector, as
    // both callers do.
    if (firstOnly && !out.empty()) {
      return;
    }
  }
}

// Goes through the scene object's own lookup by name rather than through TypeFilter, unlike the
// other lookups here.
Component* GetComponentNamed(const SceneObject& o, std::string_view type) {
  return o.GetComponent(type);
}

// Looks at this object alone and ignores whether it is active. The pointers come back in component
// order and own nothing: the scene object owns its components.
std::vector<Component*> GetComponentsNamed(const SceneObject& o,
                                           std::optional<std::string_view> type) {
  TypeFilter f = FilterFor(type);
  std::vector<Component*> out;
  for (const auto& c : o.components()) {
    if (f.Accepts(*c)) {
      out.push_back(c.get());
    }
  }
  return out;
}

// Shares the walk with the plural form but stops at the first match, so `out` holds at most one
// entry. Leaving out includeInactive means false.
Component* GetComponentInChildrenNamed(const SceneObject& o, std::string_view type,
                                       std::optional<bool> includeInactive) {
  std::vector<Component*> out;
  CollectInChildren(o, FilterFor(type), includeInactive.value_or(false), true, out);
  return out.empty() ? nullptr : out.front();
}

std::vector<Component*> GetComponentsInChildrenNamed(const SceneObject& o,
                                                     std::optional<std::string_view> type,
                                                     std::optional<bool> includeInactive) {
  std::vector<Component*> out;
  CollectInChildren(o, FilterFor(type), includeInactive.value_or(false), false, out);
  return out;
}

// The walk begins at the object itself, so its own component wins over one on an ancestor.
// Inactive ancestors are searched too, as nothing here tests activity. The filter is built once,
// which keeps the registry search out of the loop.
Component* GetComponentInParentNamed(const SceneObject& o, std::string_view type) {
  TypeFilter f = FilterFor(type);
  for (const SceneObject* p = &o; p != nullptr; p = p->parentObject()) {
    for (const auto& c : p->components()) {
      if (f.Accepts(*c)) {
        return c.get();
      }
    }
  }
  return nullptr;
}

// The same lookups on a component ask its scene object.
Component* OwnerGetComponent(const Component& c, std::string_view type) {
  return GetComponentNamed(c.sceneObject(), type);
}
std::vector<Component*> OwnerGetComponents(const Component& c,
                                           std::optional<std::string_view> type) {
  return GetComponentsNamed(c.sceneObject(), type);
}
Component* OwnerGetComponentInChildren(const Component& c, std::string_view type,
                                       std::optional<bool> includeInactive) {
  return GetComponentInChildrenNamed(c.sceneObject(), type, includeInactive);
}
std::vector<Component*> OwnerGetComponentsInChildren(const Component& c,
                                                     std::optional<std::string_view> type,
                                                     std::optional<bool> includeInactive) {
  return GetComponentsInChildrenNamed(c.sceneObject(), type, includeInactive);
}
Component* OwnerGetComponentInParent(const Component& c, std::string_view type) {
  return GetComponentInParentNamed(c.sceneObject(), type);
}

// ---- scene objects ------------------------------------------------------------------------------

SceneObject& NewSceneObject(std::optional<std::string> name, Transform* parent) {
  // A script may leave out the name, and the object is then called "New Object".
  return SceneObject::Create(name.value_or("New Object"), parent);
}

Component* AddComponentNamed(SceneObject& o, std::string_view type) {
  return o.AddComponent(type);
}

const std::string& SceneNameOf(const SceneObject& o) {
  return o.scene().name();
}

SceneObject* FindSceneObject(std::string_view nameOrPath) {
  return SceneObject::Find(nameOrPath);
}

// ---- object statics -------------------------------------------------------------------------

SceneObject& InstantiateObject(const SceneObject& original, Transform* parent) {
  // Instantiate is overloaded in C++, so its bare address would be ambiguous as a template
  // argument. Each wrapper here settles on one form, and BindBase registers all of them under the
  // one script name.
  return Instantiate(original, parent);
}
SceneObject& InstantiatePlaced(const SceneObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
  return Instantiate(original, position, rotation, parent);
}
Component* InstantiateOfComponent(const Component& original, Transform* parent) {
  return InstantiateComponent(original, parent);
}

// Destroying nothing, or an object that is gone already, does nothing.
void DestroyObject(Ref<Object> object) {
  // The parameter is a Ref and not an Object& so that a stale handle arrives as an empty Ref
  // instead of an error. get() then gives null, which Destroy ignores.
  Destroy(object.get());
}

void KeepObjectAcrossScenes(Object& object) {
  // Scripts may pass either kind of object. A component stands for its scene object, so keeping
  // one component keeps the object with all its other components.
  if (auto* o = dynamic_cast<SceneObject*>(&object)) {
    KeepAcrossScenes(*o);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    KeepAcrossScenes(c->sceneObject());
  } else {
    // Reached by an Object that is neither a scene object nor a component, which has no scene
    // object to keep.
    throw std::runtime_error("KeepAcrossScenes needs a scene object or a component");
  }
}

// ---- scenes ---------------------------------------------------------------------------------

bool LoadSceneNamed(const std::string& name, std::optional<LoadSceneMode> mode) {
  // Leaving out the mode means Single. Scripts get only whether a scene came back, not the scene
  // itself.
  return SceneManager::LoadScene(name, mode.value_or(LoadSceneMode::Single)) != nullptr;
}
bool UnloadSceneNamed(std::string_view name) {
  return SceneManager::UnloadScene(name);
}
const std::string& ActiveSceneName() {
  return SceneManager::activeScene().name();
}
bool SetActiveSceneNamed(std::string_view name) {
  Scene* scene = SceneManager::GetScene(name);
  // An unknown name gives false before SetActiveScene is reached, since the null pointer must not
  // be dereferenced.
  return scene != nullptr && SceneManager::SetActiveScene(*scene);
}
std::size_t SceneCount() {
  return SceneManager::sceneCount();
}
std::optional<std::string> SceneNameAt(std::size_t index) {
  Scene* scene = SceneManager::GetSceneAt(index);
  // The name is copied into the optional, so the result does not depend on the scene staying
  // loaded. No scene at the index gives an empty optional.
  return scene != nullptr ? std::optional<std::string>(scene->name()) : std::nullopt;
}

// ---- engine.IsNull --------------------------------------------------------------------------

// True for nil, for objects that are gone, and for engine objects whose destroy has been asked
// for (they are still usable until the end of the frame, but they are on their way out).
int IsNull(lua_State* L) {
  // The answer for values that are not boxes: nil or a missing argument is null, while a number, a
  // string or a plain table is not. A box overrides it below.
  bool null = lua_isnoneornil(L, 1);
  if (lua_detail::Box* box = lua_detail::ToBox(L, 1)) {
    void* p = box->ptr;
    // A handle box must be resolved again at each call, as its object may have gone since. For
    // example, a handle with slot 5 and generation 1 no longer matches once the object's
    // destructor has raised the slot's generation to 2, even if a new object now sits in slot 5.
    if (box->kind == lua_detail::BoxKind::Handle) {
      p = box->type->resolve(box->handleValue());
    }
    null = p == nullptr;
    const lua_detail::TypeRecord* objectRecord = lua_detail::RecordOf<Object>();
    // Only types derived from Object have a destroyed state. Any other box is judged by its
    // pointer alone.
    if (!null && lua_detail::IsA(box->type, objectRecord)) {
      // `p` is an untyped pointer to the box's own class, so CastTo has to convert it to the
      // Object base before the static_cast is valid.
      auto* object = static_cast<Object*>(lua_detail::CastTo(box->type, objectRecord, p));
      null = object == nullptr || object->isDestroyed();
    }
  }
  lua_pushboolean(L, null ? 1 : 0);
  // The return value tells Lua how many results were pushed.
  return 1;
}

// The signature takes functions that return type names, not strings, so even these fixed names
// need a function each.
std::string AnyTypeName() {
  return "any";
}
std::string BooleanTypeName() {
  return "boolean";
}

// IsNull works on the raw Lua stack because it must accept any value, including a destroyed
// object, which the usual argument conversion would reject. Its documentation and signature are
// therefore filled in by hand.
void InstallIsNull(LuaEnv& env) {
  MemberInfo doc;
  doc.name = "IsNull";
  doc.params = {{"value", ""}};
  BindingRegistry::Signature signature;
  signature.params = {&AnyTypeName};
  signature.result = &BooleanTypeName;
  env.bindings().AddNamespaceFunction("engine", std::move(doc), std::move(signature));
  lua_State* L = env.state();
  StackGuard guard(L);
  env.Namespace("engine").Push(L);
  lua_pushcfunction(L, &IsNull);
  // The function is on top and the table just below it, hence index -2. lua_setfield pops the
  // function and the next line pops the table, which brings the stack back to its starting height.
  lua_setfield(L, -2, "IsNull");
  lua_pop(L, 1);
}

}  // namespace

void BindBase(LuaEnv& env) {
  // Object comes first because Component and SceneObject name it as their base. Its three
  // Instantiate forms take a scene object, a scene object with a placement, or a component.
  ObjectClass<Object>(env, "Object")
      .Property<&Object::name, &Object::setName>("name")
      .Property<&Object::instanceId>("instanceId")
      .Static<&InstantiateObject>("Instantiate", {"original", "parent"})
      .Static<&InstantiatePlaced>("Instantiate", {"original", "position", "rotation", "parent"})
      .Static<&InstantiateOfComponent>("Instantiate", {"original", "parent"})
      .Static<&DestroyObject>("Destroy", {"object"})
      .Static<&KeepObjectAcrossScenes>("KeepAcrossScenes", {"object"});

  ObjectClass<Component, Object>(env, "Component")
      .Property<&Component::sceneObject>("sceneObject")
      .Property<&Component::transform>("transform")
      .Property<&Component::enabled, &Component::setEnabled>("enabled")
      .Property<&Component::isActiveAndEnabled>("isActiveAndEnabled")
      .Method<&OwnerGetComponent>("GetComponent", {"type"})
      .Method<&OwnerGetComponents>("GetComponents", {"type"})
      .Method<&OwnerGetComponentInChildren>("GetComponentInChildren", {"type", "includeInactive"})
      .Method<&OwnerGetComponentsInChildren>("GetComponentsInChildren", {"type", "includeInactive"})
      .Method<&OwnerGetComponentInParent>("GetComponentInParent", {"type"});

  // activeSelf is bound with a getter alone; scripts change it through SetActive. The free
  // functions take the scene object as their first parameter, which is the `self` of the script
  // call.
  ObjectClass<SceneObject, Object>(env, "SceneObject")
      .Factory<&NewSceneObject>({"name", "parent"})
      .Property<&SceneObject::transform>("transform")
      .Property<&SceneObject::activeSelf>("activeSelf")
      .Property<&SceneObject::activeInHierarchy>("activeInHierarchy")
      .Method<&SceneObject::SetActive>("SetActive", {"active"})
      .Property<&SceneObject::layer, &SceneObject::setLayer>("layer")
      .Property<&SceneNameOf>("sceneName")
      .Property<&SceneObject::keptAcrossScenes>("keptAcrossScenes")
      .Method<&AddComponentNamed>("AddComponent", {"type"})
      .Method<&GetComponentNamed>("GetComponent", {"type"})
      .Method<&GetComponentsNamed>("GetComponents", {"type"})
      .Method<&GetComponentInChildrenNamed>("GetComponentInChildren", {"type", "includeInactive"})
      .Method<&GetComponentsInChildrenNamed>("GetComponentsInChildren", {"type", "includeInactive"})
      .Method<&GetComponentInParentNamed>("GetComponentInParent", {"type"})
      .Static<&FindSceneObject>("Find", {"nameOrPath"});

  // Has to follow the Component registration, since Transform names Component as its base.
  BindTransform(env);

  BindEnumNames<LoadSceneMode>(env, "engine", "LoadSceneMode");
  Class<SceneManager>(env, "engine", "SceneManager")
      .Static<&LoadSceneNamed>("LoadScene", {"name", "mode"})
      .Static<&UnloadSceneNamed>("UnloadScene", {"name"})
      .Static<&SetActiveSceneNamed>("SetActiveScene", {"name"})
      .Static<&SceneNameAt>("GetSceneNameAt", {"index"})
      .StaticProperty<&ActiveSceneName>("activeSceneName")
      .StaticProperty<&SceneCount>("sceneCount");

  // The object statics are also plain functions of the engine table.
  LuaTable engineTable = env.Namespace("engine");
  // The class table must already hold its statics here, so this step can't move above the Object
  // registration.
  LuaTable objectClass = engineTable.Get<LuaTable>("Object");
  for (const char* name : {"Instantiate", "Destroy", "KeepAcrossScenes"}) {
    // Copies the function value itself, so engine.Destroy and engine.Object.Destroy are the same
    // Lua function, overloads included. The alias below records that link in the binding registry.
    engineTable.Set(name, objectClass.Get<LuaRef>(name));
    env.bindings().AddNamespaceAlias("engine", name, lua_detail::RecordOf<Object>(), name);
  }
  InstallIsNull(env);
}

}  // namespace engine
