// Lua bindings of the UI, in the global table `engine`: engine.UIRect, Canvas, CanvasScaler,
// CanvasGroup, Graphic, Image, Text, Selectable, Button, Slider, ScrollRect, LayoutElement,
// the layout groups, LayoutRebuilder, EventSystem, the UI events (button.onClick:AddListener(fn)),
// a pointer's event data (PointerEvent) and the enumerations the properties take
// (engine.ImageType.Filled, ...).
//
// The scene graph (BindBase), the math types and the assets (BindAssets) must be bound in the
// same environment first; BindRender too, for cameras and materials.
#pragma once

#include <functional>
#include <stdexcept>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/lua/script_error.h"
#include "engine/ui/ui_event.h"

namespace engine {

class LuaEnv;

void BindUi(LuaEnv& env);

// A UI event as scripts hold it: the component that owns the event and how to reach the event
// on it, so that a script keeping button.onClick after the button is gone gets "object
// destroyed" instead of a dangling event. Components of other folders (the host's buttons)
// expose their own events the same way.
template <class E>
struct UIEventRef {
  Ref<Component> owner;
  E* (*access)(Component&) = nullptr;

  E& get() const {
    Component* c = owner.get();
    if (c == nullptr || access == nullptr) {
      throw ObjectDestroyedError();
    }
    return *access(*c);
  }
};

// The event `Member` of component type T as a UIEventRef (T::Member is a member function
// returning E&).
template <class T, class E, E& (T::*Member)()>
UIEventRef<E> MakeUIEventRef(T& owner) {
  return {Ref<Component>(&owner), [](Component& c) { return &(static_cast<T&>(c).*Member)(); }};
}

}  // namespace engine
