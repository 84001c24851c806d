// The UI, input and render classes from Lua: a script wires a button, reads and writes
// rectangles, images and scroll views, and holds an event past its button's end.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/lua_assets.h"
#include "engine/bindings/engine_types.h"
#include "engine/input/lua_input.h"
#include "engine/lua/binding.h"
#include "engine/render/camera.h"
#include "engine/render/lua_render.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/lua_ui.h"
#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// Each test starts with a fresh Lua environment holding the engine bindings and a scene of one
// event system and one canvas with a 200x100 button "ok" in the middle of the screen. That places
// the button at x 440..640 and y 910..1010, which the pointer positions in the tests rely on.
class LuaUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    env = std::make_unique<LuaEnv>();
    BindEngineTypes(*env);
    BindAssets(*env);
    BindRender(*env);
    BindInput(*env);
    BindUi(*env);
    // check and V2 are globals, so the later chunks of a test can use them. Level 2 makes a failed
    // check report the script line that called it; the error leaves DoString as a ScriptError and
    // so fails the test.
    env->DoString(R"lua(
      function check(cond, what) if not cond then error(what, 2) end end
      V2 = engine.Vector2.new
    )lua");

    SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    Canvas& canvas = MakeCanvas();
    Image& image = MakeImage(canvas.transform(), "ok", {200, 100});
    image.sceneObject().AddComponent<Button>();
  }
  void TearDown() override {
    // The Lua state goes first, the reverse of SetUp, so whatever the scripts still hold is
    // released before the base fixture tears down.
    env.reset();
    UiTest::TearDown();
  }
  // Returns a fixed text when the script succeeds, so a search for the expected message fails
  // instead of passing by accident.
  std::string ErrorOf(const std::string& code) {
    try {
      env->DoString(code);
    } catch (const ScriptError& e) {
      return e.message();
    }
    return "<no error>";
  }
  std::unique_ptr<LuaEnv> env;
};

TEST_F(LuaUiTest, AScriptWiresAButtonThatAPressClicks) {
  // button and clicks are globals on purpose: the chunks below read them again, while go and id
  // end with this chunk.
  env->DoString(R"lua(
    local go = engine.SceneObject.Find("Canvas/ok")
    button = go:GetComponent("Button")
    clicks = 0
    local id = button.onClick:AddListener(function() clicks = clicks + 1 end)
    check(button.onClick.runtimeListenerCount == 1, "one run-time listener")
    check(button.onClick.persistentListenerCount == 0, "none stored")
    check(button.interactable, "interactable")
    check(button.image.color.r == 1, "the image is the target")
    check(button.transform.sizeDelta.x == 200, "the transform is a UIRect")
    check(engine.EventSystem.current ~= nil, "an event system")
  )lua");
  // Press and release are queued together at the centre of the button, so a single call to Frames
  // sees the complete click.
  Input::Queue(InputEvent::Down({540, 960}));
  Input::Queue(InputEvent::Up({540, 960}));
  Frames();
  EXPECT_EQ(env->DoString<int>("return clicks"), 1);
  // The press also selected the button. With its listeners removed, Invoke has nothing to call and
  // the count must stay at 1.
  env->DoString(R"lua(
    check(engine.EventSystem.current.currentSelectedObject == button.sceneObject, "selected")
    button.onClick:RemoveAllListeners()
    button.onClick:Invoke()
  )lua");
  EXPECT_EQ(env->DoString<int>("return clicks"), 1);

  // A script that keeps the event after the button is gone hears "object destroyed".
  env->DoString("ev = button.onClick; engine.Destroy(button.sceneObject)");
  // A frame runs between the Destroy call and the checks, which expect the object to be gone. The
  // globals ev and button still exist in Lua, so the script is using handles that outlived their
  // object.
  Frames();
  EXPECT_NE(ErrorOf("ev:AddListener(function() end)").find("object destroyed"), std::string::npos);
  EXPECT_TRUE(env->DoString<bool>("return engine.IsNull(button)"));
}

TEST_F(LuaUiTest, RectanglesImagesAndInputFromLua) {
  // With anchors and pivot at the lower-left corner, the rectangle covers x 10..210 and y 20..120
  // of the 1080 wide canvas. Its local position is measured from the canvas centre, hence 10 - 540
  // = -530. Lua counts from 1, so corners[3] is the upper-right one at (10 + 200, 20 + 100), and
  // screen point (20, 30) lies (10, 10) from the pivot.
  env->DoString(R"lua(
    local rect = engine.SceneObject.Find("Canvas/ok").transform
    rect.anchorMin = V2(0, 0); rect.anchorMax = V2(0, 0); rect.pivot = V2(0, 0)
    rect.anchoredPosition = V2(10, 20)
    check(rect.localPosition.x == -530, "placed from the canvas's lower-left corner")
    local corners = rect:GetWorldCorners()
    check(#corners == 4 and corners[3].x == 210 and corners[3].y == 120, "world corners")
    local hit = rect:ScreenPointToLocalPoint(V2(20, 30), nil)
    check(hit.x == 10 and hit.y == 10, "screen to local")
    check(rect:ContainsScreenPoint(V2(20, 30), nil), "contains")

    local image = rect.sceneObject:GetComponent("Image")
    image.type = engine.ImageType.Filled
    image.fillMethod = engine.FillMethod.Horizontal
    image.fillAmount = 2
    check(image.fillAmount == 1, "fill amount is clamped")
    check(image.raycastTarget, "raycast target")
    check(image.material.shaderName == "UI/Default", "default material")

    check(engine.Input.touchCount == 0, "no touches")
    check(not engine.Input.GetMouseButton(0), "not pressed")
  )lua");
  // The point lies inside the rectangle where the script has just put it. No release is queued, so
  // the press is still held when the next script looks.
  Input::Queue(InputEvent::Down({20, 30}));
  Input::Queue(InputEvent::KeyDown("escape"));
  Frames();
  // One queued press shows up both as mouse button 0 and as touch 0. These are the states of the
  // frame just run; another frame before this chunk would end "pressed this frame".
  env->DoString(R"lua(
    check(engine.Input.GetMouseButtonDown(0), "pressed this frame")
    check(engine.Input.touchCount == 1, "one touch")
    local t = engine.Input.GetTouch(0)
    check(t.fingerId == 0 and t.phase == engine.TouchPhase.Began, "the touch began")
    check(t.position.x == 20, "at the press")
    check(engine.Input.GetKeyDown("escape"), "escape")
    check(engine.EventSystem.current:IsPointerOverUI(0), "over the image")
    check(engine.EventSystem.current:IsPointerOverUI(), "over UI")
  )lua");
  // One touch exists, so index 3 is out of range and must raise a script error.
  EXPECT_NE(ErrorOf("engine.Input.GetTouch(3)").find("outside"), std::string::npos);
}

TEST_F(LuaUiTest, ScrollViewsCamerasAndMaterials) {
  Canvas& canvas = *SceneObject::Find("Canvas")->GetComponent<Canvas>();
  UIRect& view = MakeRect(*canvas.rectTransform(), "view", {100, 100});
  // Anchored and pivoted at the view's top edge, the content can travel 500 - 100 = 400 units. A
  // normalised position of 0.5 therefore puts it at y = 200.
  UIRect& content = MakeRect(view, "content", {100, 500}, {}, {0.5f, 1}, {0.5f, 1}, {0.5f, 1});
  view.sceneObject().AddComponent<ScrollRect>().setContent(&content);
  SceneObject& cam = SceneObject::Create("Main Camera");
  cam.AddComponent<Camera>().setIsMain(true);
  // The test keeps its own reference to the shared material so that it can look at it after the
  // script has run.
  auto shared = std::make_shared<Material>("leaf", "Custom/Leaf");
  cam.AddComponent<MeshRenderer>().setSharedMaterial(shared);
  // No frame runs inside this chunk, so the listener must be called during the assignment itself
  // for seen to hold one entry. Reading renderer.material gives the renderer its own copy, and
  // reading it again must return that copy with the 0.25 still in it.
  env->DoString(R"lua(
    local scroll = engine.SceneObject.Find("Canvas/view"):GetComponent("ScrollRect")
    seen = {}
    scroll.onValueChanged:AddListener(function(p) seen[#seen + 1] = p.y end)
    scroll.verticalNormalizedPosition = 0.5
    check(#seen == 1 and math.abs(seen[1] - 0.5) < 1e-5, "value changed once, with the position")
    check(scroll.content.anchoredPosition.y == 200, "content moved")
    scroll.velocity = V2(0, 50)
    check(scroll.velocity.y == 50, "velocity written")
    check(scroll.movementType == engine.MovementType.Elastic, "elastic by default")

    local camera = engine.Camera.main
    check(camera ~= nil and camera.orthographic and camera.orthographicSize == 5, "main camera")
    local p = camera:WorldToScreenPoint(engine.Vector3.new(0, 0, 10))
    check(p.x == 540 and p.y == 960, "world to screen")
    local renderer = camera.sceneObject:GetComponent("MeshRenderer")
    check(renderer.sharedMaterial.name == "leaf", "shared")
    local own = renderer.material
    own:SetFloat("_Blend", 0.25)
    check(renderer.material:GetFloat("_Blend") == 0.25, "the same own copy")
  )lua");
  // The script wrote to the renderer's own copy, so the shared material must not have changed.
  EXPECT_FLOAT_EQ(shared->GetFloat("_Blend"), 0.0f);
}

}  // namespace
}  // namespace engine::testing
