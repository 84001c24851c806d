// CCommonCollider hands trigger events to the script object bound under "this": enter, stay
// and exit with the other collider, Clear and rebinding, no binding, a bad table and a script
// object that lacks a function.
#include "host/scene/common_collider.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/bindings/engine_types.h"
#include "engine/lua/binding.h"
#include "engine/physics/lua_physics.h"
#include "host/scene/lua_scene_triggers.h"
#include "tests/support/physics_fixture.h"

namespace host {
namespace {

using engine::SceneObject;

class CommonColliderTest : public morna_test::PhysicsTest {
 protected:
  // The zone is a trigger box reaching 1 to each side of the origin, and the visitor crosses it
  // from the left along x. The script functions append to the heard table, and the exit line also
  // reads the radius, which shows that the argument is the visitor's own collider.
  void SetUp() override {
    env = std::make_unique<engine::LuaEnv>();
    engine::BindEngineTypes(*env);
    engine::BindPhysics(*env);
    BindSceneTriggers(*env);
    SceneObject& zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    common = &zone.AddComponent<CCommonCollider>();
    env->SetGlobal("zone", engine::Ref<CCommonCollider>(common));
    Mover("visitor", {-2, 0, 0}, {4, 0, 0});
    env->DoString(R"lua(
      heard = {}
      listener = {}
      function listener:onTriggerEnter(other) heard[#heard + 1] = "enter " .. other.sceneObject.name end
      function listener:onTriggerStay(other) heard[#heard + 1] = "stay " .. other.sceneObject.name end
      function listener:onTriggerExit(other)
        heard[#heard + 1] = "exit " .. other.sceneObject.name .. " r=" .. other.radius
      end
    )lua");
  }
  // The Lua environment is destroyed here, ahead of the members of the base fixture.
  void TearDown() override { env.reset(); }
  std::string Heard() { return env->DoString<std::string>("return table.concat(heard, ',')"); }
  std::unique_ptr<engine::LuaEnv> env;
  CCommonCollider* common = nullptr;
};

TEST_F(CommonColliderTest, TheBoundScriptObjectHearsEnterStayAndExitWithTheOtherCollider) {
  env->DoString("zone:Bind({this = listener})");
  // Seven steps give six events: nothing in step 1, enter in step 2, stay in steps 3 to 6 and exit
  // in step 7.
  Steps(7);
  EXPECT_EQ(Heard(),
            "enter visitor,stay visitor,stay visitor,stay visitor,stay visitor,"
            "exit visitor r=0.25");
}

TEST_F(CommonColliderTest, WithoutABindingOrAfterClearEventsAreDropped) {
  // The enter and the first stay happen here and are not kept for later, so a binding made
  // afterwards starts with the next stay.
  Steps(3);  // entered without a binding
  EXPECT_EQ(Heard(), "");
  // Binding again replaces the earlier object.
  env->DoString("other = {onTriggerStay = function() end}");
  // The step that follows calls the empty function of the second object. If the first were still
  // bound, a stay would be heard.
  env->DoString("zone:Bind({this = listener}); zone:Bind({this = other})");
  Steps(1);
  EXPECT_EQ(Heard(), "");
  env->DoString("zone:Bind({this = listener})");
  Steps(1);
  EXPECT_EQ(Heard(), "stay visitor");
  env->DoString("zone:Clear()");
  EXPECT_FALSE(common->isBound());
  Steps(3);  // stays and leaves unheard
  EXPECT_EQ(Heard(), "stay visitor");
}

// A rejected table leaves the collider unbound. A table that merely lacks a function is accepted
// by Bind, and the lack shows only when that event arrives: enter is handled in step 2, and the
// stay in step 3 writes the log line.
TEST_F(CommonColliderTest, ABadTableIsAScriptErrorAndAMissingFunctionIsLogged) {
  EXPECT_THROW(env->DoString("zone:Bind(nil)"), engine::ScriptError);
  EXPECT_THROW(env->DoString("zone:Bind({this = 3})"), engine::ScriptError);
  EXPECT_FALSE(common->isBound());
  env->DoString("zone:Bind({this = {onTriggerEnter = function() end}})");
  Steps(3);
  EXPECT_TRUE(m_Log.Contains("no such function onTriggerStay"));
}

}  // namespace
}  // namespace host
