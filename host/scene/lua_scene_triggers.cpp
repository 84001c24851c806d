/*
 * Lets Lua objects receive trigger events and lets scripts watch doors. Bind wraps the script
 * object in a ScriptCommonCollider and gives it to the CCommonCollider, which forwards each
 * physics event to it; the wrapper then calls the Lua method of the same name.
 */
#include "host/scene/lua_scene_triggers.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "engine/physics/collider.h"
#include "host/scene/common_collider.h"
#include "host/scene/door_controller.h"

namespace host {
namespace {

// The script object: each event calls this:name(other).
class ScriptCommonCollider final : public ICommonCollider {
 public:
  explicit ScriptCommonCollider(engine::LuaTable self) : m_Self(std::move(self)) {}
  void onTriggerEnter(engine::Collider& other) override { Call("onTriggerEnter", other); }
  void onTriggerStay(engine::Collider& other) override { Call("onTriggerStay", other); }
  void onTriggerExit(engine::Collider& other) override { Call("onTriggerExit", other); }

 private:
  // Nothing is caught here, so a script error travels on to the caller of the event.
  void Call(const char* name, engine::Collider& other) const {
    m_Self.CallMethod(name, engine::Ref<engine::Collider>(other));
  }
  // The collider's binding owns this wrapper, so Clear or another Bind lets go of the handle once
  // any call in progress has returned.
  engine::LuaTable m_Self;
};

// Both checks throw before the collider is touched, so a failed Bind leaves the earlier binding in
// place. The argument is a table holding the script object, as in Bind({this = obj}), not the
// object itself.
void BindTable(CCommonCollider& collider, const engine::LuaTable& lt) {
  if (lt.isNil()) {
    throw std::invalid_argument("CCommonCollider.Bind: the table is nil");
  }
  engine::LuaRef self = lt.Get(std::string_view("this"));
  if (self.type() != LUA_TTABLE) {
    throw std::invalid_argument(
        "CCommonCollider.Bind: the table has no script object under \"this\" (got " +
        self.typeName() + ")");
  }
  collider.Bind(std::make_shared<ScriptCommonCollider>(self.As<engine::LuaTable>()));
}

}  // namespace

void BindSceneTriggers(engine::LuaEnv& env) {
  engine::ObjectClass<CCommonCollider, engine::Component>(env, "", "CCommonCollider")
      .Method<&BindTable>("Bind", {"lt"})
      .Method<&CCommonCollider::Clear>("Clear");
  // Read only: the door's state follows its trigger, so scripts watch it but do not set it.
  engine::ObjectClass<CDoorController, engine::Component>(env, "", "CDoorController")
      .Property<&CDoorController::enterNum>("enterNum")
      .Property<&CDoorController::isOpen>("isOpen");
}

}  // namespace host
