#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_element.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    image = &MakeImage(MakeCanvas().transform(), "button", {200, 100});
    button = &image->sceneObject().AddComponent<Button>();
    ColorBlock colors;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
    colors.highlightedColor = Color::White();
    colors.selectedColor = Color::White();
    colors.disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
    colors.fadeDuration = 0.1f;
    button->setColors(colors);
    Frames();
  }
  static constexpr Vector2 kAt{540, 960};
  Image* image = nullptr;
  Button* button = nullptr;
};

TEST_F(ButtonTest, ColourTintFadesOverTheFadeDurationInUnscaledTime) {
  EXPECT_EQ(button->targetGraphic(), image);
  Time::setTimeScale(0.0);  // the fade runs on unscaled time
  Input::Queue(InputEvent::Down(kAt));
  Frames();  // the press frame already counts one frame of the fade
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
  EXPECT_NEAR(image->tintColor().r, 1.0f - 0.5f / 6.0f, 1e-4f);
  EXPECT_TRUE(image->isFading());
  Frames(2);
  EXPECT_NEAR(image->tintColor().r, 0.75f, 1e-4f);
  Frames(3);  // 6 frames of 1/60 s = the fade duration
  EXPECT_NEAR(image->tintColor().r, 0.5f, 1e-4f);
  EXPECT_FALSE(image->isFading());
  EXPECT_EQ(image->color(), Color::White());  // the colour itself is untouched
  EXPECT_NEAR(image->drawColor().g, 0.5f, 1e-4f);

  // Releasing fades back to the state it is in now (selected, white).
  Input::Queue(InputEvent::Up(kAt));
  Frames(3);
  EXPECT_NEAR(image->tintColor().r, 0.75f, 1e-4f);
  Frames(3);
  EXPECT_NEAR(image->tintColor().r, 1.0f, 1e-4f);
}

TEST_F(ButtonTest, DisabledButtonsShowTheDisabledColourAndDoNotClick) {
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  button->setInteractable(false);
  Frames(10);
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
  EXPECT_NEAR(image->tintColor().a, 0.5f, 1e-4f);
  Input::Queue(InputEvent::Down(kAt));
  Input::Queue(InputEvent::Up(kAt));
  Frames();
  EXPECT_EQ(clicks, 0);

  // A canvas group above can take the interaction away too.
  button->setInteractable(true);
  CanvasGroup& group = image->sceneObject().parentObject()->AddComponent<CanvasGroup>();
  group.setInteractable(false);
  EXPECT_FALSE(button->IsInteractable());
  EXPECT_EQ(button->currentSelectionState(), SelectionState::Disabled);
  group.setInteractable(true);
  EXPECT_TRUE(button->IsInteractable());
}

TEST_F(ButtonTest, ClickEventCountsStoredAndRunTimeListenersApart) {
  SceneObject& target = SceneObject::Create("Target");
  int messages = 0;
  std::string argument;
  target.AddComponent<LayoutElement>().RegisterMessage("OnOk", [&](const std::string& text) {
    ++messages;
    argument = text;
  });
  UIEvent& onClick = button->onClick();
  onClick.AddPersistentListener(&target, "OnOk", "yes");
  int calls = 0;
  const int id = onClick.AddListener([&] { ++calls; });
  onClick.AddListener([&] { ++calls; });
  EXPECT_EQ(onClick.persistentListenerCount(), 1);
  EXPECT_EQ(onClick.runtimeListenerCount(), 2);

  button->Press();
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(argument, "yes");
  EXPECT_EQ(calls, 2);

  EXPECT_TRUE(onClick.RemoveListener(id));
  onClick.RemoveAllListeners();  // run-time ones only
  EXPECT_EQ(onClick.runtimeListenerCount(), 0);
  EXPECT_EQ(onClick.persistentListenerCount(), 1);

  // A listener that adds another during the click runs alone this time; both run next time.
  onClick.AddListener([&] {
    ++calls;
    onClick.AddListener([&] { calls += 10; });
  });
  calls = 0;
  button->Press();
  EXPECT_EQ(calls, 1);

  // A listener that throws is logged and the others still run.
  onClick.RemoveAllListeners();
  onClick.AddListener([] { throw std::runtime_error("boom"); });
  onClick.AddListener([&] { ++calls; });
  calls = 0;
  button->Press();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "boom"));
}

TEST_F(ButtonTest, SubmitShowsThePressedStateForTheFadeDuration) {
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  button->Select();
  Frames(10);
  Input::Queue(InputEvent::KeyDown("return"));
  Frames();
  EXPECT_EQ(clicks, 1);
  EXPECT_LT(image->tintColor().r, 1.0f);  // fading towards pressed
  Frames(12);
  EXPECT_NEAR(image->tintColor().r, 1.0f, 1e-4f);  // and back to selected (white)
}

}  // namespace
}  // namespace engine::testing
