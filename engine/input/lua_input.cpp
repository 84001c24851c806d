/*
 * Exposes the input state to Lua as a reading interface: the bound calls query Input, while
 * queueing events, managing sources and resetting stay on the C++ side. The key queries go through
 * small forwarding functions, and the rest bind Input's members directly.
 */
#include "engine/input/lua_input.h"

#include "engine/input/input.h"
#include "engine/lua/binding.h"

namespace engine {
namespace {

bool GetKey(std::string_view key) {
  return Input::GetKey(key);
}
bool GetKeyDown(std::string_view key) {
  return Input::GetKeyDown(key);
}
bool GetKeyUp(std::string_view key) {
  return Input::GetKeyUp(key);
}

}  // namespace

void BindInput(LuaEnv& env) {
  BindEnumNames<TouchPhase>(env, "engine", "TouchPhase");
  Class<Touch>(env, "engine", "Touch")
      .Value()
      .Field<&Touch::fingerId>("fingerId")
      .Field<&Touch::position>("position")
      .Field<&Touch::deltaPosition>("deltaPosition")
      .Field<&Touch::phase>("phase");
  // The properties here are given a getter and no setter. GetTouch is bound straight to
  // Input::GetTouch, whose indices start at 0.
  Class<Input>(env, "engine", "Input")
      .Static<&Input::GetMouseButton>("GetMouseButton", {"button"})
      .Static<&Input::GetMouseButtonDown>("GetMouseButtonDown", {"button"})
      .Static<&Input::GetMouseButtonUp>("GetMouseButtonUp", {"button"})
      .StaticProperty<&Input::mousePosition>("mousePosition")
      .StaticProperty<&Input::touchCount>("touchCount")
      .Static<&Input::GetTouch>("GetTouch", {"index"})
      .Static<&GetKey>("GetKey", {"name"})
      .Static<&GetKeyDown>("GetKeyDown", {"name"})
      .Static<&GetKeyUp>("GetKeyUp", {"name"})
      .StaticProperty<&Input::anyKey>("anyKey");
}

}  // namespace engine
