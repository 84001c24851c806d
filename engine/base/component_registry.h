// ComponentRegistry: component types by name, so that AddComponent("Button"), clone and the
// scene-file reader can make components they only know by name or by the type of an original.
//
// Registration is explicit, one line per type, inside a module's registration function that
// the program calls at start (no static initialisers, so nothing is lost when a static library
// member is not linked):
//   void RegisterUiComponents() {
//     MORNA_REGISTER_COMPONENT(Image);
//     MORNA_REGISTER_COMPONENT_BASE(Button, Selectable);
//   }
// Types used through AddComponent<T>() are also remembered without a name, so clone works for
// them even when nobody registered them.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class SceneObject;
class Transform;

class ComponentRegistry {
 public:
  struct TypeInfo {
    std::string name;  // empty for types only remembered, not registered
    const std::type_info* type = nullptr;
    const TypeInfo* base = nullptr;  // nullptr when the base is Component itself
    bool isTransform = false;        // derives from Transform (replaces it when added)
    bool (*isInstance)(const Component&) = nullptr;  // the component is this type or derived
    // Adds a new component of this type to the object (a Transform type replaces the plain
    // Transform); nullptr when that is not possible. Null for abstract types.
    Component* (*add)(SceneObject&) = nullptr;

    // True if this type is `other` or derives from it (by the registered base chain).
    bool IsA(const TypeInfo& other) const;
  };

  // Registers T under `name`, with Base as its registered base (Component by default). The same
  // name for the same type again is a no-op; for a different type it is refused with an error
  // line.
  template <class T, class Base = Component>
  static void Register(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "Register<T> needs a Component type");
    static_assert(std::is_base_of_v<Base, T>, "Register<T, Base> needs T derived from Base");
    RememberType<Base>();
    Add(MakeInfo<T>(std::string(name)), typeid(Base));
  }

  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(const std::type_info& type);
  // The type record of a component's dynamic type (registered or remembered), or nullptr.
  static const TypeInfo* Of(const Component& component);
  // The registered name of a component's type: its own if it has one, else that of its nearest
  // registered base; "" if none.
  static std::string NameOf(const Component& component);
  static std::vector<const TypeInfo*> Registered();

  // Makes a type known without a name (AddComponent<T> does this).
  template <class T>
  static void RememberType() {
    if constexpr (!std::is_same_v<T, Component>) {
      static const bool once = (Add(MakeInfo<T>({}), typeid(Component)), true);
      (void)once;
    }
  }

  // Forgets every registration (tests).
  static void Clear();

 private:
  template <class T>
  static TypeInfo MakeInfo(std::string name);
  static void Add(TypeInfo info, const std::type_info& base);
};

// Registers the types of engine/base (Transform). Part of the start-up registration calls.
void RegisterBaseComponents();

#define MORNA_REGISTER_COMPONENT(Type) ::engine::ComponentRegistry::Register<Type>(#Type)
#define MORNA_REGISTER_COMPONENT_BASE(Type, Base) \
  ::engine::ComponentRegistry::Register<Type, Base>(#Type)

}  // namespace engine

// MakeInfo needs the full SceneObject (it calls AddComponent); scene_object.h defines it.
#include "engine/base/scene_object.h"
