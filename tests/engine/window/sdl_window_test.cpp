/*
 * Feeds made-up SDL events to a window and checks what the engine makes of them. Push puts an
 * event into SDL's queue and Poll lets the window drain it: pointer and key events come back as a
 * list in queue order, while focus and close events act on Runtime and Application. The last test
 * does not use the window class directly; it checks through a screenshot where the main camera
 * places a sprite.
 */
#include "engine/window/sdl_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/application.h"
#include "engine/loop/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "tests/engine/window/window_fixture.h"

namespace engine::testing {
namespace {

// The window on SDL's display-less "dummy" video driver, fed with SDL events made here.
class SdlWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Has to be set before the window opens, because SDL picks its video driver when video starts.
    // The 1 overrides a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto opened = SdlWindow::Open(kWidth, kHeight);
    ASSERT_TRUE(opened) << opened.error();
    m_Window = *opened;
  }

  std::vector<InputEvent> Poll() {
    std::vector<InputEvent> events;
    m_Window->Poll(events);
    return events;
  }

  // Taken by value because SDL_PushEvent wants a non-const pointer; SDL copies the event, so the
  // local may go away. It returns 1 when the event was queued, 0 when a filter dropped it.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

  // A member of the derived fixture, so this reference is dropped before the base's engine context
  // is torn down.
  std::shared_ptr<SdlWindow> m_Window;
};

TEST_F(SdlWindowTest, MouseTouchAndKeysBecomeInputEventsInScreenPixels) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  down.button.y = 50;
  Push(down);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  Push(finger);
  // The same struct is reused so that the release carries the same SDL finger id, 77, as the
  // press; both must map to engine finger 1.
  finger.type = SDL_FINGERUP;
  Push(finger);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);

  const auto events = Poll();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
  EXPECT_EQ(events[0].fingerId, 0);
  EXPECT_FLOAT_EQ(events[0].position.x, 100.0f);
  // SDL counts y from the top: 300 - 50 = 250. Touches come as fractions of the window, so (0.5,
  // 0.25) becomes x = 200 and y = 300 - 75 = 225.
  EXPECT_FLOAT_EQ(events[0].position.y, 250.0f);  // from the bottom of the screen
  EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerDown);
  EXPECT_EQ(events[1].fingerId, 1);  // touches count from 1; finger 0 is the mouse
  EXPECT_FLOAT_EQ(events[1].position.x, 200.0f);
  EXPECT_FLOAT_EQ(events[1].position.y, 225.0f);
  EXPECT_EQ(events[2].kind, InputEvent::Kind::PointerUp);
  EXPECT_EQ(events[2].fingerId, 1);
  EXPECT_EQ(events[3].kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(events[3].key, "escape");  // the back key
}

TEST_F(SdlWindowTest, FocusChangesReachTheRuntimeAndClosingQuits) {
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  // The returned list is not needed; polling is what passes the focus change on.
  Poll();
  EXPECT_FALSE(Runtime::focused());
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  Push(focus);
  Poll();
  EXPECT_TRUE(Runtime::focused());
  EXPECT_FALSE(Application::quitRequested());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(close);
  Poll();
  EXPECT_TRUE(Application::quitRequested());
}

using SpriteDrawingTest = WindowTest;

TEST_F(SpriteDrawingTest, SpriteRenderersAreDrawnWhereTheMainCameraSeesThem) {
  // Half the view is 1.5 units high: 100 pixels per unit on a 300-pixel screen.
  Camera& camera = SceneObject::Create("Camera").AddComponent<Camera>();
  camera.setOrthographicSize(1.5f);
  camera.setBackgroundColor(Color::Black());
  camera.transform().setPosition({0, 0, -10});
  auto texture =
      std::make_shared<Texture>("px", 1, 1, std::vector<std::uint8_t>{0, 0, 255, 255}, false);
  auto sprite = std::make_shared<Sprite>("px", texture, Rect{0, 0, 1, 1}, Vector2{0.5f, 0.5f});
  // A 1 × 1 pixel sprite scaled to 100 × 100 pixels (1 unit), one unit right of the centre.
  SceneObject& object = SceneObject::Create("Sprite");
  object.transform().setPosition({1, 0, 0});
  object.transform().setLocalScale({100, 100, 1});
  SpriteRenderer& renderer = object.AddComponent<SpriteRenderer>();
  renderer.setSprite(sprite);
  const Picture p = Shot();
  // One unit right of the centre is x = 200 + 100 = 300, so the sprite covers x 250..350 and rows
  // 100..200. The second sample is near its top-left corner, the last one 5 pixels above it.
  EXPECT_TRUE(Near(p.At(300, 150), {0, 0, 255, 255})) << p.At(300, 150);
  EXPECT_TRUE(Near(p.At(260, 110), {0, 0, 255, 255})) << p.At(260, 110);
  EXPECT_TRUE(Near(p.At(200, 150), {0, 0, 0, 255})) << p.At(200, 150);
  EXPECT_TRUE(Near(p.At(300, 95), {0, 0, 0, 255})) << p.At(300, 95);
}

}  // namespace
}  // namespace engine::testing
